/*
 * Sends links into the showroom scene and checks which of them lead to a car. A link arrives
 * either by a direct call of the manager's handler or as a launch URL that is set before the main
 * scene loads. Log lines are the evidence of each decision, and the launch test follows the
 * promise through the start control to the selected car.
 */
#include "ShowroomFixture.h"

#include "platform/os/DeepLinks.h"
#include "platform/storage/Preferences.h"
#include "showroom/DeeplinkManager.h"
#include "showroom/StateManager.h"

namespace showroomtest {
namespace {

class DeepLinks : public ShowroomFixture {
 protected:
  void TearDown() override {
    // The link state is reached through static calls and outlives the fixture's objects, so it is
    // cleared here.
    engine::os::DeepLinks::Reset();
    ShowroomFixture::TearDown();
  }
  // The application started again, this time by a link.
  void ForgetAndRestartWith(const std::string& url) {
    Forget();
    // Set before the scene loads, so that the link is already waiting when the scene's objects
    // start.
    engine::os::DeepLinks::SetLaunchURL(url);
    app::RegisterScenes();
    // A failed ASSERT returns from this helper only; the calling test runs on.
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow(app::kMainSceneName));
  }
  static DeeplinkManager* Manager() { return engine::SceneManager::FindObjectsOfType<DeeplinkManager>().front(); }
  static StateManager* State() { return Base::InstanceManifest::GetInstance<StateManager>(); }
};

TEST_F(DeepLinks, OnlyCarLinksWithAnIntegerIdOpenACar) {
  // Leading zeros and a plus sign vanish in the logged number. 2147483648 is one more than a
  // 32-bit signed int holds, so it is refused rather than wrapped.
  struct Case {
    const char* url;
    const char* expect;  // a log line that must appear, or nullptr when the link is ignored
  } cases[] = {
      {"vellmoraapp://car?id=0042", "[STATE] select or promise 42"},
      {"vellmoraapp://car?id=+42", "[STATE] select or promise 42"},
      {"VellmoraApp://car?id=7", "[STATE] select or promise 7"},
      {"vellmoraapp://car?id=abc", "Invalid parameter: abc"},
      {"vellmoraapp://car?id=2147483648", "Invalid parameter: 2147483648"},
      {"vellmoraapp://car?id=1\n2", "Invalid parameter: 1?2"},
      {"vellmoraapp://xyz?id=7", nullptr},
      {"vellmoraapp://car", nullptr},
      {"--some-flag-of-the-desktop=1234567", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // A fresh capture for each link, so a line logged for an earlier one cannot satisfy this case.
    engine::LogCapture log;
    Manager()->OnDeepLink(c.url);
    if (c.expect) {
      EXPECT_TRUE(log.Contains(c.expect));
    } else {
      EXPECT_FALSE(log.Contains("[STATE] select or promise"));
      EXPECT_FALSE(log.Contains("Invalid parameter"));
    }
    for (const auto& line : log.Texts()) EXPECT_EQ(line.find('\n'), std::string::npos) << "no raw line breaks logged";
  }
  EXPECT_EQ(engine::Preferences::Shared().GetInt("TutorialFlag"), 1);
}

TEST_F(DeepLinks, ALinkAtLaunchEntersItsCarsShowroomAndSelectsItOnce) {
  ForgetAndRestartWith("vellmoraapp://car?id=4817453");  // Tucson: a placeholder of the main hall
  engine::LogCapture log;
  engine::os::DeepLinks::Activate("vellmoraapp://car?id=4817453");  // the same link as an activation
  // The link's showroom is promised to the start control, which the visitor then taps.
  auto* platform = Base::InstanceManifest::GetInstance<Platform::PlatformManager>();
  ASSERT_TRUE(StepUntil([&] { return !platform->PromisedShowroomID.empty(); }, 20));
  platform->TryEnterShowroom();
  ASSERT_TRUE(
      StepUntil([] { return State()->CurrentCar() && State()->CurrentCar()->ID() == "car_hyundai_tucson"; }, 20));
  EXPECT_EQ(Loader()->ShowroomID(), "showroom_main");
  EXPECT_TRUE(log.Contains("handled once"));
}

}  // namespace
}  // namespace showroomtest
