// A headless run opened by a link to a placeholder car of the demo hall (the start control enters
// the car's hall), then driven by a script of drags, pinches and taps, against a devserver process
// serving the demo content.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/DemoContent.h"

namespace {

namespace fs = std::filesystem;

using testsupport::Child;

class ShowroomRun : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("VELLMORA_CREDENTIALS", "file", 1);
    unsetenv("VELLMORA_LOG_CONSOLE");
    root = fs::temp_directory_path() / ("vellmora-e2e-showroom-" + std::to_string(std::random_device{}()));
    fs::create_directories(root);
    server = std::make_unique<Child>(
        std::vector<std::string>{DEVSERVER_EXE, "--content", testsupport::DemoContent().string(), "--port", "0"},
        STDOUT_FILENO);
    std::string base;
    ASSERT_TRUE(server->ReadUntil("http://", 10, &base));
    base = base.substr(base.find("http://"));
    if (size_t end = base.find_first_of(" \t"); end != std::string::npos) base.resize(end);
    std::ofstream(root / "settings.json") << "{\"remoteConfigAddress\": \"" << base << "remote-config\", "
                                          << "\"queueSolveSpeed\": 0.02, "
                                          << "\"cacheFolder\": \"" << (root / "cache").string() << "\", "
                                          << "\"dataFolder\": \"" << (root / "data").string() << "\"}";
  }
  void TearDown() override {
    if (server) server->Stop();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  std::unique_ptr<Child> Run(const std::string& script, const std::string& link, double frameTimeMs = 1000.0 / 60) {
    std::ofstream(root / "script.txt") << script;
    std::vector<std::string> args = {VELLMORA_EXE,   "--headless",
                                     "--quit-after", "60",
                                     "--frame-time", std::to_string(frameTimeMs),
                                     "--settings",   (root / "settings.json").string(),
                                     "--script",     (root / "script.txt").string()};
    if (!link.empty()) args.push_back(link);
    return std::make_unique<Child>(args, STDERR_FILENO);
  }
  fs::path root;
  std::unique_ptr<Child> server;
};

TEST_F(ShowroomRun, ALinkToAPlaceholderEntersItsHallDownloadsTheCarAndSelectsIt) {
  // The Tucson stands as a placeholder in the main hall.
  auto app =
      Run("wait seen [TRANS] switching language\n"
          "wait 0.6\n"
          "tap 540 576\n"
          "wait log <b>SELECT</b>: car_hyundai_tucson\n"
          "wait 1.5\n"
          "drag 300 900 700 860 0.6\n"
          "wait 1\n"
          "pinch 540 960 1.6 0.5\n"
          "wait 1.5\n"
          "tap 540 1880\n"
          "wait 2\n"
          "log script done\n"
          "quit\n",
          "vellmoraapp://car?id=4817453");
  ASSERT_TRUE(app->ReadUntil("[STATE] select or promise 4817453", 30));
  ASSERT_TRUE(app->ReadUntil("[CAM] FocusCamera", 30)) << "the placeholder is focused";
  ASSERT_TRUE(app->ReadUntil("[STATE] <b>SELECT</b>: car_hyundai_tucson", 30)) << "the downloaded car is selected";
  ASSERT_TRUE(app->ReadUntil("script done", 20));
  EXPECT_EQ(app->Stop(), 0);
  for (const auto& l : app->Lines()) {
    EXPECT_EQ(l.find("[Kyvo] [ImpostorManager] a car is downloading"), std::string::npos) << l;
    EXPECT_EQ(l.find(" nan"), std::string::npos) << l;
  }
}

TEST_F(ShowroomRun, ALinkThatIsNotACarLinkOpensNothing) {
  auto app = Run("wait 4\nlog script done\nquit\n", "vellmoraapp://xyz?id=7");
  ASSERT_TRUE(app->ReadUntil("[LINK] not a link to a car; ignored", 20));
  ASSERT_TRUE(app->ReadUntil("script done", 20));
  EXPECT_EQ(app->Stop(), 0);
  for (const auto& l : app->Lines()) EXPECT_EQ(l.find("[STATE] select or promise"), std::string::npos) << l;
}

}  // namespace
