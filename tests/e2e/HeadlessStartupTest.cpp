// The application run headless against a devserver process reaches the authorised session.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "tests/support/ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Child;

TEST(HeadlessRun, ReachesTheAuthorisedSessionAgainstTheDevserver) {
  setenv("VELLMORA_CREDENTIALS", "file", 1);
  unsetenv("VELLMORA_LOG_CONSOLE");
  fs::path root = fs::temp_directory_path() / ("vellmora-e2e-" + std::to_string(std::random_device{}()));
  fs::create_directories(root / "content");
  std::ofstream(root / "content" / "remote-config.json")
      << R"({"ServerIP": "x", "ShowroomID": "sr1", "CompanyID": "c1", "AndroidVersion": "1", "IOSVersion": "1"})";

  Child devserver({DEVSERVER_EXE, "--content", (root / "content").string(), "--port", "0"}, STDOUT_FILENO);
  std::string base;
  ASSERT_TRUE(devserver.ReadUntil("http://", 10, &base));

  // Default settings but for the address of this devserver and private folders.
  std::ofstream(root / "settings.json") << "{\"remoteConfigAddress\": \"" << base << "remote-config\", "
                                        << "\"cacheFolder\": \"" << (root / "cache").string() << "\", "
                                        << "\"dataFolder\": \"" << (root / "data").string() << "\"}";
  Child app({VELLMORA_EXE, "--headless", "--quit-after", "30", "--settings", (root / "settings.json").string()},
            STDERR_FILENO);
  EXPECT_TRUE(app.ReadUntil("[EXE] <b>Run</b> OnAuthorized", 20));
  EXPECT_EQ(app.Stop(), 0);
  EXPECT_EQ(devserver.Stop(), 0);
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
