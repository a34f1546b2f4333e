// Headless runs into the configurator showroom against a devserver serving the demo content: F1
// leads there, the script drags the stand round, picks the third wheel set, lowers the car, tints
// its windows, fits the rear wing and flies to the side view through the configurator's interface,
// and its way back leads to the hall, where taps reach the cars again. Taps are at the interface's
// places on the headless 1080 x 1920 screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/HallRun.h"

namespace {

using testsupport::Child;

// Into the configurator: F1 once the session stands, then until its interface has announced itself
// and its toolbar has risen (a second).
constexpr const char* kEnter =
    "wait log OnAuthorized\n"
    "wait 0.5\n"
    "key f1\n"
    "wait log [ASP] On showroom enter event invoking\n"
    "wait 1.2\n";
// The side panel's category arrow, the wheel set arrow, the ride height's and tint's right ends,
// the toolbar's side view and its way back.
constexpr const char* kNextCategory = "tap 461 1680\n";
constexpr const char* kNextWheelSet = "tap 461 1251\n";

class ConfiguratorRun : public e2e::HallRun {
 protected:
  void SetUp() override {
    HallRun::SetUp();
    ASSERT_TRUE(StartServer({}, {}, {{"shortcutShowroomF1", "showroom_asp"}}));
  }
  std::unique_ptr<Child> Run(const std::string& script) {
    return HallRun::Run(script, {"--quit-after", "60", "--dump-ui"}, true);
  }
};

TEST_F(ConfiguratorRun, TheInterfaceTurnsTheStandAndChangesTheCar) {
  auto app =
      Run(std::string(kEnter) +
          "drag 700 1000 1000 1000 0.5\n"
          "wait 1\n" +
          kNextCategory + "wait 0.6\n" + kNextWheelSet + "wait 0.3\n" + kNextWheelSet + "wait 0.3\n" + kNextCategory +
          "wait 0.6\n"
          "tap 480 1320\n"
          "wait 0.5\n"
          "tap 480 890\n"
          "wait 0.5\n" +
          kNextCategory +
          "wait 0.6\n"
          "tap-ui Spoiler Selector/Next\n"
          "wait 0.3\n"
          "tap-ui Spoiler Selector/Next\n"
          "wait 0.3\n"
          "tap 796 174\n"
          "wait 1.5\n"
          "log script done\n"
          "quit\n");
  ASSERT_TRUE(app->ReadUntil("script done", 50));
  ASSERT_TRUE(app->ReadUntil("ASP Toolbar [", 10)) << "the dump at the end";
  EXPECT_EQ(app->Stop(), 0);
  const auto& lines = app->Lines();
  const size_t entered = e2e::LineOf(lines, "[ASP] map entered");
  ASSERT_LT(entered, lines.size());
  EXPECT_LT(e2e::LineOf(lines, "[ASP] try enter map"), entered);
  EXPECT_LT(e2e::LineOf(lines, "[CAM] camera set ASP Camera Set", entered), lines.size());
  EXPECT_LT(e2e::LineOf(lines, "On showroom enter", entered), lines.size());
  EXPECT_LT(e2e::LineOf(lines, "[ASP] initializing asp selectors", entered), lines.size());

  // The drag right turned the stand from its front three-quarter view (0.65 rad).
  const size_t turned = e2e::LineOf(lines, "[ASP] camera at ", entered);
  ASSERT_LT(turned, lines.size());
  float h = 0, v = 0, d = 0;
  ASSERT_EQ(std::sscanf(lines[turned].c_str() + lines[turned].find("camera at ") + 10, "%f / %f / %f", &h, &v, &d), 3);
  EXPECT_GT(h, 0.65f + 0.3f) << lines[turned];

  EXPECT_LT(e2e::LineOf(lines, "[ASP] wheels: set 2 of 3", turned), lines.size());
  EXPECT_LT(e2e::LineOf(lines, "[ASP] ride height -0.060", turned), lines.size()) << "the lowest ride height";
  EXPECT_LT(e2e::LineOf(lines, "[ASP] window alpha 0.95", turned), lines.size()) << "the darkest tint";
  EXPECT_LT(e2e::LineOf(lines, "[ASP] spoiler: set 2 of 3", turned), lines.size()) << "the wing";
  const size_t flight = e2e::LineOf(lines, "[ASP] animating cam to 1", turned);
  EXPECT_LT(e2e::LineOf(lines, "[ASP] flying to 1.57 / 1.40 / 2.75", flight), lines.size());

  // The interface as the dump shows it: panel, selectors, the labels of the last settings.
  for (const char* part :
       {"ASP Canvas [Canvas]", "ASP Sidepanel [", "Wheel Selector", "ASP Toolbar [", "text=\"100 mm\"", "text=\"95%\""})
    EXPECT_LT(e2e::LineOf(lines, part), lines.size()) << part;
  for (const auto& l : lines) {
    EXPECT_EQ(l.find(" error "), std::string::npos) << l;
    EXPECT_EQ(l.find(" nan"), std::string::npos) << l;
  }
}

TEST_F(ConfiguratorRun, TheWayBackRemovesTheInterfaceAndTapsReachTheHall) {
  auto app = Run(std::string(kEnter) +
                 "tap 969 74\n"
                 "wait log [CONTENT] showroom_main stands\n"
                 "wait 1\n"
                 "tap 540 900\n"
                 "wait 1\n"
                 "log script done\n"
                 "quit\n");
  ASSERT_TRUE(app->ReadUntil("script done", 50));
  ASSERT_TRUE(app->ReadUntil("run ended", 10));
  EXPECT_EQ(app->Stop(), 0);
  const auto& lines = app->Lines();
  const size_t exited = e2e::LineOf(lines, "[ASP] ASP showroom exited");
  ASSERT_LT(exited, lines.size());
  EXPECT_LT(e2e::LineOf(lines, "[CAM] camera set FPS Camera Set", exited), lines.size());
  const size_t hall = e2e::LineOf(lines, "[CONTENT] showroom_main stands", exited);
  ASSERT_LT(hall, lines.size());
  EXPECT_LT(e2e::LineOf(lines, "[SEL] try to interact", hall), lines.size()) << "a tap in the hall reaches a car";
  EXPECT_EQ(e2e::LineOf(lines, "ASP Canvas"), lines.size()) << "the interface scene is gone";
}

TEST_F(ConfiguratorRun, TheConfiguredCarGoesIntoAugmentedRealityAndBackOntoItsStand) {
  auto app = Run(std::string(kEnter) +
                 "tap-ui ASP Toolbar/AR\n"
                 "wait log [AR] showing\n"
                 "wait 1\n"
                 "tap-ui ASP AR Controls/Ukončit AR\n"
                 "wait log [AR] left\n"
                 "wait 0.5\n"
                 "log script done\n"
                 "quit\n");
  ASSERT_TRUE(app->ReadUntil("script done", 50));
  ASSERT_TRUE(app->ReadUntil("run ended", 10));
  EXPECT_EQ(app->Stop(), 0);
  const auto& lines = app->Lines();
  const size_t shown = e2e::LineOf(lines, "[AR] showing");
  ASSERT_LT(shown, lines.size()) << "the configured car went into AR";
  const size_t left = e2e::LineOf(lines, "[AR] left", shown);
  ASSERT_LT(left, lines.size());
  // Back in the configurator: AR hands the camera back to the configurator's set (not the
  // hall's), and AR is left once.
  size_t back = lines.size();
  for (size_t i = shown; i < left; ++i)
    if (lines[i].find("[CAM] camera set") != std::string::npos) back = i;
  ASSERT_LT(back, left) << "AR returned the camera to a set";
  EXPECT_EQ(lines[back].find("FPS"), std::string::npos) << lines[back];
  EXPECT_EQ(e2e::LineOf(lines, "[AR] left", left + 1), lines.size());
  for (const auto& l : lines) EXPECT_EQ(l.find(" error "), std::string::npos) << l;
}

}  // namespace
