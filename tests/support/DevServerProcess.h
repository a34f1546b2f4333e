#pragma once
// The devserver as a process of its own on loopback, as whole runs of the application meet it, and
// the settings file that points such a run at it, with the run's cache and data in a folder of the
// test's own.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace testsupport {

namespace fs = std::filesystem;

// A new empty folder under the temporary folder for one run, named for what it holds.
inline fs::path RunFolder(const std::string& what) {
  const fs::path dir = fs::temp_directory_path() / ("vellmora-" + what + "-" + std::to_string(::getpid()) + "-" +
                                                    std::to_string(std::random_device{}()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

class DevServerProcess {
 public:
  DevServerProcess() = default;
  DevServerProcess(const DevServerProcess&) = delete;
  DevServerProcess& operator=(const DevServerProcess&) = delete;
  ~DevServerProcess() { Stop(); }

  // Starts the devserver at `exe` on `content` on a free port, with further arguments (--fault,
  // --passcodes, --log, ...); false when it did not say its address within ten seconds.
  bool Start(const std::string& exe, const fs::path& content, const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {exe, "--content", content.string(), "--port", "0"};
    args.insert(args.end(), more.begin(), more.end());
    process_ = std::make_unique<Child>(args, STDOUT_FILENO);
    std::string line;
    if (!process_->ReadUntil("http://", 10, &line)) return false;
    base_ = line.substr(line.find("http://"));
    if (size_t end = base_.find_first_of(" \t"); end != std::string::npos) base_.resize(end);
    if (base_.back() != '/') base_ += '/';
    return true;
  }
  // The server's address, "http://127.0.0.1:PORT/".
  const std::string& Base() const { return base_; }
  // Every line the server printed so far.
  const Child& Output() const { return *process_; }
  // Stops the server; its exit status (0 when it was not running).
  int Stop() {
    const int status = process_ ? process_->Stop() : 0;
    process_.reset();
    return status;
  }

 private:
  std::unique_ptr<Child> process_;
  std::string base_;
};

// Writes `root`/settings.json for a run against the server at `base`: the remote configuration there,
// the cache and data folders under `root`, and the members of `more` (the pump's period, shortcuts,
// AR pictures, ...) over those. Returns the file.
inline fs::path WriteRunSettings(const fs::path& root, const std::string& base,
                                 const nlohmann::json& more = nlohmann::json::object()) {
  nlohmann::json settings = {{"remoteConfigAddress", base + "remote-config"},
                             {"cacheFolder", (root / "cache").string()},
                             {"dataFolder", (root / "data").string()}};
  settings.update(more);
  const fs::path file = root / "settings.json";
  std::ofstream(file) << settings.dump(2);
  return file;
}

}  // namespace testsupport
