// A headless run opened by a link to a placeholder car of the demo hall (the start control enters
// the car's hall), then driven by a script of drags, pinches and taps, against a devserver process
// serving the demo content.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/HallRun.h"

namespace {

namespace fs = std::filesystem;

using testsupport::Child;

class ShowroomRun : public e2e::HallRun {
 protected:
  void SetUp() override {
    HallRun::SetUp();
    ASSERT_TRUE(StartServer());
  }
  std::unique_ptr<Child> Run(const std::string& script, const std::string& link, double frameTimeMs = 1000.0 / 60) {
    std::vector<std::string> extra = {"--quit-after", "60", "--frame-time", std::to_string(frameTimeMs)};
    if (!link.empty()) extra.push_back(link);
    return HallRun::Run(script, extra);
  }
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
