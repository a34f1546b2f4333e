// The AR session with plane placement: starting through the permission wait, the plane session's
// start, the indicator and the tap that places the car, resets, and the distance fade.
#include <cmath>
#include <numbers>

#include "ar/PlaneSessionStarter.h"
#include "platform/ar/CameraBackground.h"
#include "platform/ui/Build.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "tests/ar/ARFixture.h"

namespace artest {
namespace {

// The order of checks matters: the start and camera set are checked before a frame is stepped, the
// floor only after UntilFloorFound, and the placement only after a tap, so finding the floor
// cannot be mistaken for placing the car.
TEST_F(ARFixture, AStartFindsTheFloorShowsTheIndicatorAndATapPlacesTheCarOnIt) {
  manager->StartAR();
  EXPECT_TRUE(manager->arMode) << "the camera permission is held: AR starts at once";
  EXPECT_TRUE(manager->PlaneTrackingSupport);
  EXPECT_EQ(Cameras()->CurrentSet(), manager->planeSet);
  EXPECT_TRUE(manager->planeSet->Camera->enabled());
  Frames(2);
  EXPECT_FALSE(placer()->HasPose) << "the floor is not found yet";
  EXPECT_FALSE(placer()->indicator->activeSelf());
  UntilFloorFound();
  ASSERT_TRUE(placer()->HasPose);
  EXPECT_TRUE(placer()->indicator->activeSelf());
  auto* background = manager->planeSet->Camera->GetComponent<ar::ARCameraBackground>();
  EXPECT_TRUE(background->enabled()) << "the camera image is shown";
  EXPECT_FALSE(placer()->placed) << "no tap, no placement";
  EXPECT_FALSE(Mount()->activeSelf());

  Tap();
  ASSERT_TRUE(placer()->placed);
  EXPECT_TRUE(Mount()->activeInHierarchy());
  EXPECT_FALSE(placer()->indicator->activeSelf());
  const Vector3 at = placer()->target->position();
  EXPECT_NEAR(at.y, 0, 1e-4f);
  // The simulated device looks 30 degrees down from 1.5 m up, so the middle of its view meets the
  // floor 1.5 / tan(30°) = about 2.6 m ahead.
  EXPECT_NEAR(at.z, 1.5f / std::tan(30 * Mathf::Deg2Rad), 1e-2f);
  EXPECT_NEAR(placer()->target->forward().z, 1, 1e-4f) << "the car faces away from the viewer";

  // Later taps leave it where it stands until a reset.
  ar::VirtualDevice::SetPose({{1, 1.5f, 0}, 0, 30});
  Frames(2);
  Tap();
  EXPECT_LT(Vector3::Distance(placer()->target->position(), at), 1e-4f);
  // A reset hides the mount at once, but the indicator is refreshed while frames run, so one frame
  // is stepped before it is checked.
  manager->ResetCurrentSDK();
  EXPECT_FALSE(Mount()->activeSelf());
  Frames(1);
  EXPECT_TRUE(placer()->indicator->activeSelf());
  Tap();
  // The device moved 1 m to the side and kept its heading, so the new placement moves to x = 1
  // with it.
  EXPECT_NEAR(placer()->target->position().x, 1, 1e-3f);
}

// The limit for a short tap lies between 0.1 and 0.25 seconds of hold. The cases share one scene,
// and the first leaves placed true while the next expects false, so stopping or starting again has
// to clear the old placement.
TEST_F(ARFixture, OnlyAShortTapOutsideTheControlsPlaces) {
  struct Case {
    const char* what;
    float hold;
    bool onControl;
    bool placed;
  } cases[] = {
      {"a short tap", 0.1f, false, true},
      {"a held touch", 0.25f, false, false},
      {"a tap on a control", 0.05f, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    manager->StartAR();
    UntilFloorFound();
    ASSERT_TRUE(placer()->HasPose);
    // A button under the middle of the screen takes the press (and the input focus).
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<ui::Canvas>();
    if (c.onControl) {
      ui::RectTransform* rt = ui::Node("Button", canvas);
      // Anchors of 0.3 to 0.7 on the 1080 by 1920 screen cover x 324 to 756 and y 576 to 1344, so
      // the tap at (540, 960) lands on the button.
      rt->Set({0.3f, 0.3f}, {0.7f, 0.7f}, {0, 0}, {0, 0});
      ui::Fill(rt, Color::white());
      rt->gameObject()->AddComponent<ui::Button>();
    }
    Tap(c.hold);
    EXPECT_EQ(placer()->placed, c.placed);
    // The canvas and the input selection are both dropped before the next round, because either
    // one left behind could take that round's tap away from the placement.
    Object::DestroyImmediate(canvas);
    ui::EventSystem::SetSelectedGameObject(nullptr);
    manager->StopAR();
  }
}

TEST_F(ARFixture, NoSurfaceNoIndicatorAndATapDoesNothing) {
  // The view meets floor height about 2.6 m ahead, far short of this plane at z = 20. ForgetAll
  // resets the simulation settings around each test, so the change stays here.
  ar::SimSettings::planes = {ar::SimPlane{{0, 0, 20}, {1, 1}}};  // far away, not under the view
  manager->StartAR();
  UntilFloorFound();
  EXPECT_FALSE(placer()->HasPose);
  EXPECT_FALSE(placer()->indicator->activeSelf());
  Tap();
  EXPECT_FALSE(placer()->placed);
}

// FacingAway flattens the view direction onto the ground. When the view is vertical it uses the
// top of the view instead, and when that is vertical too it returns the fallback, here a 45 degree
// turn.
TEST_F(ARFixture, LookingStraightDownOrUpStillGivesTheCarAWholeFacing) {
  const Quaternion fallback = Quaternion::Euler(0, 45, 0);
  struct Case {
    const char* what;
    Vector3 forward, up;
    Vector3 facing;
  } cases[] = {
      {"aimed down ahead", {0, -0.5f, 0.866f}, {0, 0.866f, 0.5f}, {0, 0, 1}},
      {"straight down, the top of the view to the right", {0, -1, 0}, {1, 0, 0}, {1, 0, 0}},
      {"straight up, the top of the view behind", {0, 1, 0}, {0, 0, -1}, {0, 0, -1}},
      {"no direction at all", {0, -1, 0}, {0, 1, 0}, fallback * Vector3::forward()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Quaternion q = Placer::FacingAway(c.forward, c.up, fallback);
    const Vector3 f = q * Vector3::forward();
    // Scaling a direction with no horizontal part to unit length would divide zero by zero. The
    // assertion stops the test on such a result before the distance is compared.
    ASSERT_FALSE(std::isnan(f.x) || std::isnan(f.y) || std::isnan(f.z));
    EXPECT_LT(Vector3::Distance(f, c.facing), 1e-4f);
  }
  // The device itself pointed straight down: the placement has a finite pose.
  ar::VirtualDevice::SetPose({{0, 1.5f, 0}, 0, 90});
  // The same edge case now runs through the whole placement, from the device pose to the target's
  // rotation, and not just through the static helper.
  manager->StartAR();
  UntilFloorFound();
  Tap();
  ASSERT_TRUE(placer()->placed);
  const Quaternion r = placer()->target->rotation();
  EXPECT_FALSE(std::isnan(r.x) || std::isnan(r.w));
}

TEST_F(ARFixture, WithoutThePermissionAStartWaitsASecondAndAStopMeanwhileKeepsAROff) {
  ar::SimSettings::cameraGranted = false;
  LogCapture log;
  manager->StartAR();
  EXPECT_TRUE(log.Contains("android.permission.CAMERA denied"));
  Frames(30);
  EXPECT_FALSE(manager->arMode);
  Frames(40);
  EXPECT_TRUE(manager->arMode) << "AR starts after the wait, with or without the permission";

  // This second start is stopped half a second in. The 120 frames after it last two seconds, so a
  // start still pending would have shown itself by then.
  manager->StartAR();
  Frames(30);
  manager->StopAR();
  Frames(120);
  EXPECT_FALSE(manager->arMode) << "a stop within the wait calls the start off";
  EXPECT_FALSE(manager->planeSet->Root->activeSelf());
  EXPECT_FALSE(manager->root->activeSelf());
}

// The plane and instant sets exclude each other: starting either back end has to switch the
// other's root off, and a repeated start must not leave both running.
TEST_F(ARFixture, TwoStartsInARowLeaveOneBackEndAndStopTurnsBothOff) {
  manager->StartAR();
  manager->StartAR();
  EXPECT_TRUE(manager->planeSet->Root->activeSelf());
  EXPECT_FALSE(manager->instantSet->Root->activeSelf());
  // StartAR_Cheap chooses instant tracking directly, even though plane tracking was available a
  // moment ago, and PlaneTrackingSupport follows the back end in use.
  manager->StartAR_Cheap();
  EXPECT_FALSE(manager->planeSet->Root->activeSelf());
  EXPECT_TRUE(manager->instantSet->Root->activeSelf());
  EXPECT_FALSE(manager->PlaneTrackingSupport);
  manager->StopAR();
  EXPECT_FALSE(manager->planeSet->Root->activeSelf());
  EXPECT_FALSE(manager->instantSet->Root->activeSelf());
  EXPECT_FALSE(manager->arMode);
  EXPECT_FALSE(ar::ARSession::trackedSeconds() > 0) << "the plane session stopped with its set";
}

TEST_F(ARFixture, AnUnsupportedDeviceIsReportedAndNothingCanBePlaced) {
  // Missing AR services send StartAR to instant tracking, but here the plane set is still started.
  // Its starter finds the lack of support, logs it, raises unsupported once and leaves the session
  // disabled.
  ar::SimSettings::planeSupported = false;
  auto* starter = manager->planeSet->Root->GetComponent<PlaneSessionStarter>();
  int raised = 0;
  starter->unsupported.Add([&] { ++raised; });
  LogCapture log;
  manager->StartAR();
  UntilFloorFound();
  EXPECT_TRUE(log.Has(LogLevel::Error, "AR Unsupported"));
  EXPECT_EQ(raised, 1);
  EXPECT_FALSE(placer()->session->enabled());
  Tap();
  EXPECT_FALSE(placer()->placed);
}

// Alpha is (d / k - start) / (fade - start), held between 0 and 1. With d = 1.1 and k = 2 the
// distance counts as 0.55, giving (0.55 - 0.3) / 0.5 = 0.5. Equal ends would divide by zero, so
// they switch from 0 to 1 at the shared distance.
TEST_F(ARFixture, TheFadeFollowsTheDistanceAndEqualEndsMakeAStep) {
  struct Case {
    float d, k, start, fade, alpha;
  } cases[] = {
      {0.1f, 1, 0.3f, 0.8f, 0},    {0.55f, 1, 0.3f, 0.8f, 0.5f}, {2, 1, 0.3f, 0.8f, 1},
      {1.1f, 2, 0.3f, 0.8f, 0.5f}, {0.4f, 1, 0.5f, 0.5f, 0},     {0.5f, 1, 0.5f, 0.5f, 1},
  };
  for (const Case& c : cases) EXPECT_NEAR(ARManager::FadeAlpha(c.d, c.k, c.start, c.fade), c.alpha, 1e-4f);
  auto* group = GameObject::Create("Group")->AddComponent<ui::CanvasGroup>();
  manager->group.Reset(group);
  manager->StartAR();
  Frames(1);
  EXPECT_NEAR(group->alpha(), 1, 1e-4f) << "the device stands 1.5 m from the rig";
  manager->StopAR();
  Frames(1);
  EXPECT_EQ(group->alpha(), 0);
}

// The number after the colon is reference / length, rounded to two decimals and without a leading
// zero: 1 / 1.732 = 0.577 reads "1:.58". The square root of three is the length of a (1, 1, 1)
// scale, and a zero length gives an empty label.
TEST_F(ARFixture, TheScaleLabelReadsTheRigScale) {
  const float root3 = std::numbers::sqrt3_v<float>;
  struct Case {
    float reference, length;
    const char* label;
  } cases[] = {
      {root3, root3, "1:1"}, {root3 / 2, root3, "1:.5"}, {root3, root3 / 4, "1:4"}, {1, root3, "1:.58"}, {root3, 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ARManager::ScaleLabel(c.reference, c.length), c.label);

  Frames(60);  // the label starts a second after the manager
  manager->StartAR();
  Frames(10);
  EXPECT_EQ(ScaleText(), "1:1");
  // Halving the rig halves the length of its scale, so reference / length doubles to 2.
  manager->rig->SetLocalScale(Vector3::one() * 0.5f);
  Frames(10);
  EXPECT_EQ(ScaleText(), "1:2");
  manager->rig->SetLocalScale(Vector3::zero());
  Frames(10);
  EXPECT_EQ(ScaleText(), "1:2") << "a rig scaled to nothing leaves the label as it was";
}

}  // namespace
}  // namespace artest
