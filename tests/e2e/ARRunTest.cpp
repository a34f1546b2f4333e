// Augmented reality in headless runs against a devserver with the demo content: a linked car is
// selected, the AR control starts AR on the simulated device, the floor is found, a tap places the
// car, a pinch rescales it, and a link arriving during AR ends AR and enters the linked car's
// showroom; instant tracking and an unsupported device as the settings make them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/HallRun.h"

namespace {

using testsupport::Child;

// The demo hall's Kodiaq (standing as a real car) and the city showroom's Passat.
const std::string kKodiaq = "vellmoraapp://car?id=4817121";
const std::string kPassat = "vellmoraapp://car?id=4817384";
// Where the AR control (in the side column) is on the 1080 x 1920 screen of a headless run.
const std::string kARControl = "tap 119 1430\n";

class ARRun : public e2e::HallRun {
 protected:
  void SetUp() override {
    HallRun::SetUp();
    ASSERT_TRUE(StartServer());
  }
  // A run opened by a link to the Kodiaq, with `more` over the usual settings.
  std::unique_ptr<Child> Run(const std::string& script, const nlohmann::json& more = nlohmann::json::object()) {
    WriteSettings(more);
    return HallRun::Run(e2e::Enter() + script, {"--quit-after", "60", kKodiaq});
  }
  static void ExpectNoErrors(Child& app) {
    for (const auto& l : app.Lines()) {
      EXPECT_EQ(l.find("is null!"), std::string::npos) << l;
      EXPECT_EQ(l.find("nan"), std::string::npos) << l;
    }
  }
};

TEST_F(ARRun, ACarIsPlacedAndRescaledALinkDuringAREndsItAndSoDoesAShowroomChange) {
  auto app =
      Run("wait log <b>SELECT</b>: car_skoda_kodiaq\n"
          "wait 1.2\n" +
          kARControl +
          "wait log [AR] surface found\n"
          "wait 0.3\n"
          "tap 540 960\n"
          "wait 0.5\n"
          "pinch 540 960 1.8 0.5\n"
          "wait 1\n"
          "device 0.3 1.4 0.2 10 35 0.5\n"
          "twist 540 960 60 0.5\n"
          "wait 0.5\n"
          "link " +
          kPassat +
          "\n"
          "wait log <b>SELECT</b>: car_vw_passat\n"
          "wait 1.2\n" +
          kARControl +
          "wait log [AR] surface found\n"
          "key f2\n"
          "wait log [CONTENT] entering showroom showroom_city\n"
          "wait 0.5\n"
          "log script done\n"
          "quit\n");
  ASSERT_TRUE(app->ReadUntil("[AR] showing car_skoda_kodiaq", 40)) << "the AR control starts AR";
  ASSERT_TRUE(app->ReadUntil("[AR] plane tracking", 5));
  ASSERT_TRUE(app->ReadUntil("[AR] surface found", 5)) << "the floor is found";
  ASSERT_TRUE(app->ReadUntil("[AR] placed at (", 5)) << "a tap places the car";
  ASSERT_TRUE(app->ReadUntil("[AR] scale 1:1.", 5)) << "spreading fingers bring the car closer: the world is smaller";
  ASSERT_TRUE(app->ReadUntil("<b>SELECT</b>: car_vw_passat", 20)) << "the link selects its car";
  ASSERT_TRUE(app->ReadUntil("[AR] left", 10)) << "and ends AR";
  ASSERT_TRUE(app->ReadUntil("[AR] showing car_vw_passat", 10));
  ASSERT_TRUE(app->ReadUntil("[AR] left", 10)) << "leaving the showroom ends AR";
  ASSERT_TRUE(app->ReadUntil("script done", 30)) << "the next showroom is entered";
  EXPECT_EQ(app->Stop(), 0);
  bool unit = false;
  for (const auto& l : app->Lines()) unit = unit || l.find("[AR] scale 1:1") != std::string::npos;
  EXPECT_TRUE(unit) << "the car first stands at full scale";
  ExpectNoErrors(*app);
}

TEST_F(ARRun, InstantTrackingPlacesTheCarWhereTheARServicesAreMissing) {
  auto app =
      Run("wait log <b>SELECT</b>: car_skoda_kodiaq\n"
          "wait 1.2\n" +
              kARControl +
              "wait log [Kyvo] OnSDKInitialized\n"
              "wait 0.5\n"
              "tap 540 960\n"
              "wait 0.5\n"
              "log script done\n"
              "quit\n",
          {{"arServicesInstalled", false}});
  ASSERT_TRUE(app->ReadUntil("[AR] instant tracking", 40));
  ASSERT_TRUE(app->ReadUntil("[AR] tracking started", 10)) << "a tap starts tracking";
  ASSERT_TRUE(app->ReadUntil("script done", 10));
  EXPECT_EQ(app->Stop(), 0);
  ExpectNoErrors(*app);
}

TEST_F(ARRun, AnUnsupportedDeviceSaysSoAndPlacesNothing) {
  auto app =
      Run("wait log <b>SELECT</b>: car_skoda_kodiaq\n"
          "wait 1.2\n" +
              kARControl +
              "wait log AR Unsupported\n"
              "tap 540 960\n"
              "wait 0.5\n"
              "log script done\n"
              "quit\n",
          {{"arPlaneSupport", false}});
  ASSERT_TRUE(app->ReadUntil("AR Unsupported", 40));
  ASSERT_TRUE(app->ReadUntil("script done", 10));
  EXPECT_EQ(app->Stop(), 0);
  for (const auto& l : app->Lines()) EXPECT_EQ(l.find("[AR] placed"), std::string::npos) << l;
}

}  // namespace
