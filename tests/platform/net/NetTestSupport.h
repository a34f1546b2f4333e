#pragma once
// The transport's tests against a devserver over a small content folder, and helpers that drive the
// main-thread queue while waiting for the network thread.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "platform/core/MainThread.h"
#include "tests/support/DevServerFixture.h"

namespace nettest {

namespace fs = std::filesystem;

using testsupport::Pattern;
using testsupport::WriteFile;

// Drains the main-thread queue until `done` holds or `seconds` pass; true when it held.
inline bool PumpUntil(const std::function<bool()>& done, double seconds = 5.0) {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    engine::MainThread::Drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  engine::MainThread::Drain();
  return true;
}

// A loopback port that nothing listens on.
inline int ClosedPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

class ServerTest : public testsupport::DevServerSuite {
 public:
  static void SetUpTestSuite() {
    StartServer("net-test", [](const fs::path& root) {
      WriteFile(root / "remote-config.json", R"({"ServerIP": "x", "ShowroomID": "sr1", "AndroidVersion": "3"})");
      WriteFile(root / "media" / "small", Pattern(4000));
      WriteFile(root / "media" / "big", Pattern(1'000'000, 3));
      WriteFile(root / "media" / "my photo&1.jpg", "JPEG");
      WriteFile(root / "showrooms" / "sr1.json", R"({"Type": 1})");
    });
    token = server->IssueToken();
  }
  static void TearDownTestSuite() { StopServer(); }
  static std::string Url(const std::string& path) { return server->BaseUrl() + path; }
  static std::string Bearer() { return "Bearer " + token; }
  static std::string Media(const std::string& name) { return content / "media" / name; }
  static std::string FileBytes(const std::string& path) { return testsupport::ReadFile(path); }

  static inline std::string token;
};

}  // namespace nettest
