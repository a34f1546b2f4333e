// A whole headless run against a devserver process that announces a newer app and fails the second
// translation package: the update page shows, the failure is logged, the start-up cover lifts and a
// tap reaches the start screen's control beneath it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/ChildProcess.h"
#include "tests/support/DemoContent.h"
#include "tests/support/DevServerProcess.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Child;

TEST(StartUpCover, LiftsAfterAFailedPackageWithTheUpdatePageShown) {
  setenv("VELLMORA_CREDENTIALS", "file", 1);
  unsetenv("VELLMORA_LOG_CONSOLE");
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  setenv("LANG", "cs_CZ.UTF-8", 1);
  const fs::path root = testsupport::RunFolder("e2e-cover");
  // The demo manifest lists the Czech package first and the English one second.
  testsupport::DevServerProcess devserver;
  ASSERT_TRUE(devserver.Start(DEVSERVER_EXE, testsupport::DemoContent(),
                              {"--fault", "/api/cars/media name=translation_en status=500"}));
  testsupport::WriteRunSettings(root, devserver.Base(), {{"remoteConfigEnvironment", "update"}});
  // The start control sits at 30 % of the height, in the middle (a headless run is 1080 x 1920).
  std::ofstream(root / "script.txt") << "wait 7\ntap 540 576\nwait 2\nquit\n";
  Child app({VELLMORA_EXE, "--headless", "--settings", (root / "settings.json").string(), "--script",
             (root / "script.txt").string(), "--dump-ui"},
            STDERR_FILENO, true);
  ASSERT_TRUE(app.ReadUntil("[TRANS]: ERR: package translation_en can't be downloaded", 20));
  ASSERT_TRUE(app.ReadUntil("[TRANS] switching language to lang_czech", 10));
  // The tap after the cover lifted reached the start control.
  const bool entered = app.ReadUntil("[CONTENT] entering showroom", 20);
  if (!entered)
    for (const auto& l : app.Lines()) fprintf(stderr, "%s\n", l.c_str());
  ASSERT_TRUE(entered);
  std::string cover, update;
  ASSERT_TRUE(app.ReadUntil("UpdatePage [", 20, &update));
  EXPECT_EQ(update.find("inactive"), std::string::npos) << update;
  ASSERT_TRUE(app.ReadUntil("AutStopper [", 10, &cover));
  EXPECT_NE(cover.find("alpha=0"), std::string::npos) << cover;
  EXPECT_TRUE(app.Saw("1 >= 1000000"));
  EXPECT_EQ(app.Stop(), 0);
  EXPECT_EQ(devserver.Stop(), 0);
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
