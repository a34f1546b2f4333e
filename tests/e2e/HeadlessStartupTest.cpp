// The application run headless against a devserver process reaches the authorised session.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/ChildProcess.h"
#include "tests/support/DevServerProcess.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Child;

TEST(HeadlessRun, ReachesTheAuthorisedSessionAgainstTheDevserver) {
  setenv("VELLMORA_CREDENTIALS", "file", 1);
  unsetenv("VELLMORA_LOG_CONSOLE");
  const fs::path root = testsupport::RunFolder("e2e-startup");
  fs::create_directories(root / "content");
  std::ofstream(root / "content" / "remote-config.json")
      << R"({"ServerIP": "x", "ShowroomID": "sr1", "CompanyID": "c1", "AndroidVersion": "1", "IOSVersion": "1"})";

  testsupport::DevServerProcess devserver;
  ASSERT_TRUE(devserver.Start(DEVSERVER_EXE, root / "content"));

  // Default settings but for the address of this devserver and private folders.
  testsupport::WriteRunSettings(root, devserver.Base());
  Child app({VELLMORA_EXE, "--headless", "--quit-after", "30", "--settings", (root / "settings.json").string()},
            STDERR_FILENO);
  EXPECT_TRUE(app.ReadUntil("[EXE] <b>Run</b> OnAuthorized", 20));
  EXPECT_EQ(app.Stop(), 0);
  EXPECT_EQ(devserver.Stop(), 0);
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
