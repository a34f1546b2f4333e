#pragma once
// A devserver on loopback over a small content folder that a test suite writes, and the helpers the
// tests against it share: files of patterned bytes, fresh folders, the requests the server saw.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/devserver/DevServer.h"

namespace testsupport {

namespace fs = std::filesystem;

void WriteFile(const fs::path& file, const std::string& bytes);
std::string ReadFile(const fs::path& file);
// Repeatable pseudo-random bytes.
std::string Pattern(size_t size, unsigned seed = 7);
std::string Text(const std::vector<uint8_t>& bytes);
// A new empty folder under the temporary folder, named for what it holds.
fs::path FreshFolder(const std::string& what);

// The value of a header as the client sent it (names without regard to case); nothing when it was
// not sent.
std::optional<std::string> HeaderOf(const devserver::RequestRecord& r, const std::string& name);
std::vector<devserver::RequestRecord> RequestsTo(const devserver::DevServer& server, const std::string& path);

// One devserver per test suite. Before each test the main thread is this one and the server's faults
// and request log are cleared.
class DevServerSuite : public testing::Test {
 public:
  // For a suite's SetUpTestSuite: a fresh content folder filled by `fill`, the server started on it.
  static void StartServer(const std::string& name, const std::function<void(const fs::path& content)>& fill);
  // For TearDownTestSuite: stops the server and removes its folder.
  static void StopServer();
  void SetUp() override;

  static inline fs::path content;
  static inline std::unique_ptr<devserver::DevServer> server;
};

}  // namespace testsupport
