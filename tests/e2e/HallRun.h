#pragma once
// A headless run of the application against a devserver process serving the demo content (or a
// copy of it), driven by a script. The visitor enters with the start control once the language is
// in; a link given on the command line decides which showroom that control enters.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/DemoContent.h"
#include "tests/support/DevServerProcess.h"

namespace e2e {

namespace fs = std::filesystem;

// The script lines that tap the start control (in the middle, at 30 % of the height; a headless run
// is 1080 x 1920) once the start-up cover is down.
inline std::string Enter(int width = 1080, int height = 1920) {
  return "wait seen [TRANS] switching language\nwait 0.6\ntap " + std::to_string(width / 2) + " " +
         std::to_string(height * 3 / 10) + "\n";
}

// A camera pose as the script's camera step logs it.
struct CameraPose {
  float x = 0, y = 0, z = 0, fx = 0, fy = 0, fz = 0;
  // The orbit's distance and its limits (negative when no orbit was logged).
  float distance = -1, nearest = -1, farthest = -1;
};

// Every camera pose logged, in order.
inline std::vector<CameraPose> CameraPoses(const std::vector<std::string>& lines) {
  std::vector<CameraPose> poses;
  const std::regex re(R"(camera at \(([-\d.]+), ([-\d.]+), ([-\d.]+)\) looking \(([-\d.]+), ([-\d.]+), ([-\d.]+)\))");
  const std::regex orbit(R"(orbiting at ([-\d.]+) \(limits ([-\d.]+) to ([-\d.]+)\))");
  for (const auto& l : lines) {
    std::smatch m;
    if (!std::regex_search(l, m, re)) continue;
    CameraPose p{std::stof(m[1]), std::stof(m[2]), std::stof(m[3]), std::stof(m[4]), std::stof(m[5]), std::stof(m[6])};
    if (std::regex_search(l, m, orbit)) {
      p.distance = std::stof(m[1]);
      p.nearest = std::stof(m[2]);
      p.farthest = std::stof(m[3]);
    }
    poses.push_back(p);
  }
  return poses;
}

// The index of the first line at or after `from` containing `text`; lines.size() when none.
inline size_t LineOf(const std::vector<std::string>& lines, const std::string& text, size_t from = 0) {
  for (size_t i = from; i < lines.size(); ++i)
    if (lines[i].find(text) != std::string::npos) return i;
  return lines.size();
}

// The time of day of a log line ("HH:MM:SS.mmm ...") in seconds; negative when it has none.
inline double TimeOf(const std::string& line) {
  int h, m, s, ms;
  if (std::sscanf(line.c_str(), "%d:%d:%d.%d", &h, &m, &s, &ms) != 4) return -1;
  return h * 3600.0 + m * 60.0 + s + ms / 1000.0;
}

// A copy of the demo content whose showroom directory (the media item that says which showroom
// holds which car models) `edit` changes; the other files are links into the shared folder.
inline fs::path ContentWithDirectory(const fs::path& root,
                                     const std::function<void(nlohmann::ordered_json& directory)>& edit) {
  const fs::path demo = testsupport::DemoContent();
  const fs::path content = root / "content";
  fs::create_directories(content / "media");
  for (const auto& e : fs::directory_iterator(demo))
    if (e.path().filename() != "media") fs::create_symlink(e.path(), content / e.path().filename());
  for (const auto& e : fs::directory_iterator(demo / "media"))
    if (e.path().filename() != "showroom_manual_manifest")
      fs::create_symlink(e.path(), content / "media" / e.path().filename());
  std::ifstream in(demo / "media" / "showroom_manual_manifest");
  auto directory = nlohmann::ordered_json::parse(in);
  edit(directory);
  std::ofstream(content / "media" / "showroom_manual_manifest") << directory.dump(2);
  return content;
}

class HallRun : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("VELLMORA_CREDENTIALS", "file", 1);
    unsetenv("VELLMORA_LOG_CONSOLE");
    root = testsupport::RunFolder("e2e-hallrun");
  }
  void TearDown() override {
    server.Stop();
    std::error_code ec;
    if (!HasFailure()) fs::remove_all(root, ec);
  }
  // Starts the devserver on `content` (the demo content when empty) with fault rules and further
  // arguments of its own (--mail, --passcodes, ...), and writes the run's settings with a fast pump
  // and `more` over them.
  bool StartServer(const std::vector<std::string>& faults = {}, fs::path content = {},
                   const nlohmann::json& more = nlohmann::json::object(), std::vector<std::string> args = {}) {
    if (content.empty()) content = testsupport::DemoContent();
    for (const auto& f : faults) {
      args.push_back("--fault");
      args.push_back(f);
    }
    if (!server.Start(DEVSERVER_EXE, content, args)) return false;
    WriteSettings(more);
    return true;
  }
  // (Re)writes the run's settings: a fast pump, and `more` over it.
  void WriteSettings(const nlohmann::json& more = nlohmann::json::object()) {
    nlohmann::json settings = {{"queueSolveSpeed", 0.02}};
    settings.update(more);
    testsupport::WriteRunSettings(root, server.Base(), settings);
  }
  // Runs the application headless with the script and extra arguments (a link, --dump-ui, ...).
  std::unique_ptr<testsupport::Child> Run(const std::string& script, const std::vector<std::string>& extra = {},
                                          bool withStdout = false) {
    std::ofstream(root / "script.txt") << script;
    std::vector<std::string> args = {VELLMORA_EXE,   "--headless",
                                     "--quit-after", "80",
                                     "--settings",   (root / "settings.json").string(),
                                     "--script",     (root / "script.txt").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return std::make_unique<testsupport::Child>(args, STDERR_FILENO, withStdout);
  }
  // A stock id of the model group with that name ("Škoda Fabia"), from the demo stock.
  static std::string StockIdOf(const std::string& group, size_t variant = 0) {
    std::ifstream in(testsupport::DemoContent() / "media" / "carData");
    const auto stock = nlohmann::json::parse(in, nullptr, false);
    if (stock.is_discarded()) return {};
    for (const auto& g : stock["Car_Group_Data"])
      if (g.value("fullName", "") == group && g["Car_Data"].size() > variant)
        return g["Car_Data"][variant].value("car_id", "");
    return {};
  }

  fs::path root;
  testsupport::DevServerProcess server;
};

}  // namespace e2e
