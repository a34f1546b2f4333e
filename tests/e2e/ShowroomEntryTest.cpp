// A whole headless run into the demo hall against a devserver process with faults switched on: a
// curtain that is missing, a slow environment and an object of a kind nothing builds. The hall
// stands, the faults are logged, and the loading screen goes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/ContentWithObject.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DevServerProcess.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Child;

TEST(ShowroomEntry, TheDemoHallStandsWithItsFaultsLogged) {
  setenv("VELLMORA_CREDENTIALS", "file", 1);
  unsetenv("VELLMORA_LOG_CONSOLE");
  const fs::path root = testsupport::RunFolder("e2e-hall");
  const fs::path content = e2e::ContentWithObject(root, "showroom_main.json", e2e::StrangeObject());

  testsupport::DevServerProcess devserver;
  ASSERT_TRUE(devserver.Start(DEVSERVER_EXE, content,
                              {"--fault", "/api/assets/fetch name=curtain_silver status=404", "--fault",
                               "/api/assets/fetch name=env_hall_large bytesPerSecond=400000"}));
  testsupport::WriteRunSettings(root, devserver.Base());
  // A link to a car of the hall: the start control enters that car's hall.
  std::ofstream(root / "script.txt") << "wait seen [TRANS] switching language\nwait 0.6\ntap 540 576\nwait 12\nquit\n";
  Child app({VELLMORA_EXE, "--headless", "--settings", (root / "settings.json").string(), "--script",
             (root / "script.txt").string(), "--dump-ui", "vellmoraapp://car?id=4817011"},
            STDERR_FILENO, true);
  ASSERT_TRUE(app.ReadUntil("[CONTENT] entering showroom showroom_main", 20));
  ASSERT_TRUE(app.ReadUntil("[EXE] <b>Run</b> OnMapEnter", 20));
  ASSERT_TRUE(app.ReadUntil("DOWNLOAD: ", 5));
  EXPECT_TRUE(app.Saw("[Kyvo] [ShowroomManager] none doesn't have registered handler. On object (sculpture)"));
  EXPECT_TRUE(app.Saw("[CONTENT] curtain_silver couldn't be downloaded"));
  EXPECT_TRUE(app.Saw("couldn't be spawned; the impostor stands undressed"));
  EXPECT_TRUE(app.Saw("[CONTENT] env_hall_large... SPAWNED!"));
  // The environment stood once, and the loading screen fades out.
  int environments = 0;
  for (const auto& l : app.Lines())
    if (l.find("[REF] <b>CONTENT_0</b> registered") != std::string::npos) ++environments;
  EXPECT_EQ(environments, 1);
  // The interface as the run ended: the loading screen is transparent.
  std::string loading;
  ASSERT_TRUE(app.ReadUntil("LoadingScreen [", 20, &loading));
  EXPECT_NE(loading.find("alpha=0"), std::string::npos) << loading;
  EXPECT_EQ(app.Stop(), 0);
  EXPECT_EQ(devserver.Stop(), 0);
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
