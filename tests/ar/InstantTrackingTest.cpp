// Instant tracking, for devices without the AR services: the indicator follows the tracker's
// can-start answer, a tap starts tracking and shows the car, a reset goes back; and the scene
// controller binds its handlers once however often it is enabled.
#include "ar/InstantPlacementController.h"
#include "ar/InstantSceneController.h"
#include "platform/ui/Build.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "tests/ar/ARFixture.h"

namespace artest {
namespace {

using State = ar::InstantTrackingState;

// Runs the tests on the instant back end, reached through the same ARManager and the same StartAR
// call as plane tracking.
class InstantFixture : public ARFixture {
 protected:
  void SetUp() override {
    ARFixture::SetUp();
    // This has to follow the base SetUp, which calls ForgetAll and resets the simulation settings;
    // set earlier, the value would be lost.
    ar::SimSettings::servicesInstalled = false;
  }
  InstantPlacementController* logic() const { return manager->instantLogic.get(); }
  ar::InstantTracker* tracker() const { return logic()->tracker.get(); }
};

TEST_F(InstantFixture, WithoutTheARServicesATapStartsTrackingAndShowsTheCarAhead) {
  LogCapture log;
  manager->StartAR();
  EXPECT_FALSE(manager->PlaneTrackingSupport);
  EXPECT_EQ(Cameras()->CurrentSet(), manager->instantSet);
  // These three frames and the tap below must end before instantReadyFrames have passed, otherwise
  // the tracker could already start and both checks would fail.
  Frames(3);
  EXPECT_TRUE(log.Has("[Kyvo] OnSDKInitialized"));
  EXPECT_FALSE(logic()->indicator->activeSelf()) << "the tracker cannot start yet";
  Tap();
  EXPECT_EQ(logic()->state, State::Initializing) << "a tap while it cannot start does nothing";
  EXPECT_FALSE(Mount()->activeSelf());

  Frames(ar::SimSettings::instantReadyFrames);
  EXPECT_TRUE(logic()->indicator->activeSelf());
  Tap();
  ASSERT_EQ(logic()->state, State::Tracking);
  EXPECT_TRUE(Mount()->activeInHierarchy());
  EXPECT_FALSE(logic()->indicator->activeSelf());
  // Both back ends place the car through the plane logic's target and mount. Here it stands 1.5 m
  // ahead, not at the 2.6 m where a plane placement meets the floor.
  const Vector3 at = manager->planeLogic->target->position();
  EXPECT_NEAR(at.y, 0, 1e-3f) << "the device's height above the floor";
  EXPECT_NEAR(at.z, 1.5f, 1e-3f);

  Tap();  // tracking: a second tap changes nothing
  EXPECT_EQ(logic()->state, State::Tracking);
  // Unlike the plane reset, this one shows the indicator again at once, so no frame is stepped
  // before the checks.
  manager->ResetCurrentSDK();
  EXPECT_EQ(logic()->state, State::Initializing);
  EXPECT_TRUE(logic()->indicator->activeSelf());
  EXPECT_FALSE(Mount()->activeSelf());
  manager->ResetCurrentSDK();  // initialising: only the indicator and the content
  EXPECT_EQ(logic()->state, State::Initializing);
}

TEST_F(InstantFixture, APressOnAControlDoesNotStartTracking) {
  manager->StartAR();
  Frames(ar::SimSettings::instantReadyFrames + 3);
  // Without this check the test could pass for the wrong reason, since a tap on a tracker that is
  // not ready leaves the state at Initializing as well.
  ASSERT_TRUE(logic()->canStartTracking);
  GameObject* canvas = GameObject::Create("Canvas");
  canvas->AddComponent<ui::Canvas>();
  ui::RectTransform* rt = ui::Node("Reset", canvas);
  rt->Set({0.3f, 0.3f}, {0.7f, 0.7f}, {0, 0}, {0, 0});
  ui::Fill(rt, Color::white());
  rt->gameObject()->AddComponent<ui::Button>();
  Tap();
  EXPECT_EQ(logic()->state, State::Initializing);
}

TEST_F(InstantFixture, TrackerErrorsAreLoggedAndTheStateStays) {
  ar::SimSettings::instantError = "no light";
  manager->StartAR();
  Frames(ar::SimSettings::instantReadyFrames + 3);
  // Capturing starts after the warm-up, so the error found below must come from the tap. The state
  // changes only when the tracker really starts, so the failed attempt leaves the mount hidden.
  LogCapture log;
  Tap();
  EXPECT_TRUE(log.Has(LogLevel::Error, "no light"));
  EXPECT_EQ(logic()->state, State::Initializing);
  EXPECT_FALSE(Mount()->activeSelf());
}

// Builds a separate tracker and controller, so that only this controller is switched off and on. A
// handler bound again on each enable would log one state change twice.
TEST_F(InstantFixture, TheSceneControllerHandlesEachEventOnceAfterBeingEnabledAgain) {
  GameObject* go = GameObject::Create("Scene controller");
  GameObject* camGo = GameObject::Create("Camera", go);
  auto* cam = camGo->AddComponent<Camera>();
  camGo->AddComponent<ar::VirtualDevice>();
  auto* tracker = go->AddComponent<ar::InstantTracker>();
  tracker->deviceCamera.Reset(cam);
  auto* controller = go->AddComponent<InstantSceneController>();
  controller->tracker.Reset(tracker);
  Frames(InstantSceneController::kSetUpFrames + 1);
  ASSERT_TRUE(controller->isInitialized);
  go->SetActive(false);
  go->SetActive(true);
  // Enabling may begin the set-up again, so the wait covers both the set-up frames and the frames
  // the tracker needs before it can start.
  Frames(InstantSceneController::kSetUpFrames + ar::SimSettings::instantReadyFrames + 1);
  // The capture opens only now, so the count covers just the change caused by ForceStartTracking.
  LogCapture log;
  controller->ForceStartTracking();
  EXPECT_EQ(log.Count("[AR] On state changed: Tracking"), 1u);
  EXPECT_EQ(controller->state, State::Tracking);
}

}  // namespace
}  // namespace artest
