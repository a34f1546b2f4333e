// The desktop's simulated AR device: the plane framework's availability check and session, ray
// casts against the planes in the rig's space, the instant tracker's states, and the device pose.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/ar/ARSettings.h"
#include "platform/ar/InstantTracker.h"
#include "platform/ar/PlaneFramework.h"
#include "platform/ar/VirtualDevice.h"
#include "platform/core/GameObject.h"
#include "platform/core/Player.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"

namespace {

using namespace engine;
using namespace engine::ar;

// Steps a simulated AR device frame by frame and checks what its session, plane casts, instant
// tracker and camera report. The settings, session state and device pose are static and shared by
// the whole process, so they are put back before and after each test. Tests that cast rays build a
// rig, step past the availability check, enable the session and step again until the planes are
// found. The pose reaches the camera in a player step, so a new pose needs a step before the
// camera is read.
class SimulatedDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    Player::Reset();
    SimSettings::Reset();
    ARSession::ResetDevice();
    VirtualDevice::ResetPose();
  }
  void TearDown() override {
    Player::Reset();
    SimSettings::Reset();
    ARSession::ResetDevice();
    VirtualDevice::ResetPose();
  }

  // A rig with a session, its plane manager and a device camera.
  void MakeRig() {
    rig = GameObject::Create("Rig");
    session = rig->AddComponent<ARSession>();
    // Off at first, so that a test decides when the session starts and can check casts before
    // that.
    session->SetEnabled(false);
    planes = rig->AddComponent<ARPlaneManager>();
    GameObject* camGo = GameObject::Create("Camera", rig);
    cam = camGo->AddComponent<Camera>();
    camGo->AddComponent<VirtualDevice>();
  }

  Ray Centre() const { return cam->ViewportPointToRay({0.5f, 0.5f, 0}); }

  GameObject* rig = nullptr;
  ARSession* session = nullptr;
  ARPlaneManager* planes = nullptr;
  Camera* cam = nullptr;
};

TEST_F(SimulatedDevice, TheAvailabilityCheckAnswersAfterAFewFramesWhatTheSettingsSay) {
  for (bool supported : {true, false}) {
    SCOPED_TRACE(supported);
    SimSettings::planeSupported = supported;
    // Forgets the previous pass's answer; without this the second pass would start already
    // checked.
    ARSession::ResetDevice();
    EXPECT_EQ(ARSession::state(), SessionState::CheckingAvailability);
    // One frame short of the answer, then one more, pins the check to exactly availabilityFrames
    // frames.
    Player::StepFrames(SimSettings::availabilityFrames - 1);
    EXPECT_FALSE(ARSession::availabilityChecked());
    Player::StepFrames(1);
    EXPECT_TRUE(ARSession::availabilityChecked());
    EXPECT_EQ(ARSession::state(), supported ? SessionState::Ready : SessionState::Unsupported);
  }
}

TEST_F(SimulatedDevice, TheFloorIsFoundHalfASecondIntoTheSessionAndHitBelowTheView) {
  MakeRig();
  Player::StepFrames(SimSettings::availabilityFrames + 1);
  std::vector<Pose> hits;
  EXPECT_FALSE(planes->Raycast(Centre(), hits)) << "no session yet";
  session->SetEnabled(true);
  Player::StepFrames(20, 0.02f);  // 0.4 s
  EXPECT_FALSE(planes->Raycast(Centre(), hits)) << "not found yet";
  // 26 frames of 0.02 s make 0.52 s, just past the half second that the 20 frames before fell
  // short of.
  Player::StepFrames(6, 0.02f);
  ASSERT_TRUE(planes->Raycast(Centre(), hits));
  // 1.5 m high, 30 degrees down: the floor 1.5 / tan 30 ahead.
  EXPECT_NEAR(hits[0].position.y, 0, 1e-4f);
  // 1.5 / tan 30 is about 2.598, measured from the camera at z = 0.
  EXPECT_NEAR(hits[0].position.z, 1.5f / std::tan(30 * Mathf::Deg2Rad), 1e-3f);
  session->SetEnabled(false);
  // No frame is stepped in between: the cast must fail as soon as the session is disabled.
  EXPECT_FALSE(planes->Raycast(Centre(), hits)) << "a stopped session sees nothing";
}

TEST_F(SimulatedDevice, RaysHitOnlyWithinAPlanesExtentAndTheRigCarriesThePlanes) {
  MakeRig();
  // Extents are full sizes centred on the plane: the 2 by 2 floor reaches 1 to each side, so x =
  // 0.5 hits and x = 1.5 misses. At rig scale 2 it reaches 2, so x = 1.8 hits.
  SimSettings::planes = {SimPlane{{0, 0, 0}, {2, 2}}, SimPlane{{0, 0.8f, 3}, {1, 1}}};
  // With no delay two frames are enough to find the planes.
  SimSettings::planeDelay = 0;
  Player::StepFrames(SimSettings::availabilityFrames + 1);
  session->SetEnabled(true);
  Player::StepFrames(2);
  struct Case {
    const char* what;
    Vector3 origin, direction, rigPosition;
    float rigScale;
    bool hit;
    Vector3 point;
  } cases[] = {
      {"straight down inside the floor", {0.5f, 2, 0.5f}, {0, -1, 0}, {0, 0, 0}, 1, true, {0.5f, 0, 0.5f}},
      {"down outside its extent", {1.5f, 2, 0}, {0, -1, 0}, {0, 0, 0}, 1, false, {}},
      {"up at nothing", {0, 0.5f, 0}, {0, 1, 0}, {0, 0, 0}, 1, false, {}},
      {"parallel to the floor", {0, 1, 0}, {1, 0, 0}, {0, 0, 0}, 1, false, {}},
      {"the table before the floor beyond it", {0, 2, 3}, {0, -1, 0}, {0, 0, 0}, 1, true, {0, 0.8f, 3}},
      {"a moved rig moves the floor", {0, 2, 0}, {0, -1, 0}, {0, 0.5f, 0}, 1, true, {0, 0.5f, 0}},
      {"a rig at double scale doubles the floor", {1.8f, 2, 0}, {0, -1, 0}, {0, 0, 0}, 2, true, {1.8f, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rays are in world space and no frame follows the move, so a cast has to use the rig's
    // current transform.
    rig->transform()->SetPosition(c.rigPosition);
    rig->transform()->SetLocalScale(Vector3::one() * c.rigScale);
    std::vector<Pose> hits;
    // Stops the test on a mismatch, since hits[0] below exists only after a hit.
    ASSERT_EQ(planes->Raycast(Ray(c.origin, c.direction), hits), c.hit);
    if (c.hit) {
      EXPECT_LT(Vector3::Distance(hits[0].position, c.point), 1e-4f);
    }
  }
}

TEST_F(SimulatedDevice, TheDeviceCameraFollowsThePoseAndTheKeys) {
  MakeRig();
  Player::Step();
  EXPECT_NEAR(cam->transform()->position().y, 1.5f, 1e-5f);
  EXPECT_NEAR(cam->transform()->forward().y, -std::sin(30 * Mathf::Deg2Rad), 1e-4f);
  VirtualDevice::SetPose({{1, 1.2f, -2}, 90, 45});
  Player::Step();
  EXPECT_LT(Vector3::Distance(cam->transform()->position(), {1, 1.2f, -2}), 1e-5f);
  // Yaw 90 turns the view towards +x and pitch 45 tips it down, which leaves cos 45, about 0.707,
  // along x.
  EXPECT_NEAR(cam->transform()->forward().x, std::cos(45 * Mathf::Deg2Rad), 1e-4f);
  // W walks forward along the floor at the device's speed.
  Input::FeedKey(static_cast<KeyCode>('w'), true);
  // One second of walking at 1.2 m/s. A frame covers 0.04 m, so the 0.05 tolerance below allows
  // one frame more or less.
  Player::StepFrames(30, 1.0f / 30);
  Input::FeedKey(static_cast<KeyCode>('w'), false);
  Player::Step();
  EXPECT_NEAR(VirtualDevice::pose().position.x, 1 + 1.2f, 0.05f);
  // The view is still pitched 45 degrees down, yet walking must not change the height.
  EXPECT_NEAR(VirtualDevice::pose().position.y, 1.2f, 1e-5f);
}

// Adds an instant tracker to the rig and records its callbacks, so tests can tell a change of
// state from a refused one. The base set-up runs first because it resets the player the rig is
// then built in.
class InstantTracking : public SimulatedDevice {
 protected:
  void SetUp() override {
    SimulatedDevice::SetUp();
    MakeRig();
    anchor = GameObject::Create("Anchor");
    tracker = rig->AddComponent<InstantTracker>();
    tracker->deviceCamera.Reset(cam);
    tracker->trackable.Reset(anchor->transform());
    // Matches the 1.5 height of the poses used here, which puts the tracker's floor at y = 0.
    tracker->SetDeviceHeightAboveGround(1.5f);
    tracker->OnStateChanged.Add([this](InstantTrackingState s) { changes.push_back(s); });
    tracker->OnFailedStateChange.Add([this](InstantTrackingState, const std::string& m) { failures.push_back(m); });
  }
  GameObject* anchor = nullptr;
  InstantTracker* tracker = nullptr;
  std::vector<InstantTrackingState> changes;
  std::vector<std::string> failures;
};

TEST_F(InstantTracking, ItCanStartOnceReadyAndLookingDownAndAnchorsOnTheFloorAhead) {
  VirtualDevice::SetPose({{0, 1.5f, 0}, 0, 5});  // almost level
  Player::StepFrames(SimSettings::instantReadyFrames + 1);
  EXPECT_FALSE(tracker->CanStartTracking()) << "looking too little down";
  // A refused change leaves the state alone and reports one failure; the single entry in changes
  // further down shows that it raised no change event.
  tracker->SetState(InstantTrackingState::Tracking);
  EXPECT_EQ(tracker->state(), InstantTrackingState::Initializing);
  EXPECT_EQ(failures.size(), 1u);

  // Looking straight down, the view has no horizontal direction to place the anchor along, hence
  // the NaN check below.
  VirtualDevice::SetPose({{0.5f, 1.5f, 0}, 0, 90});  // straight down
  Player::Step();
  ASSERT_TRUE(tracker->CanStartTracking());
  tracker->SetState(InstantTrackingState::Tracking);
  EXPECT_EQ(tracker->state(), InstantTrackingState::Tracking);
  ASSERT_EQ(changes.size(), 1u);
  const Vector3 at = anchor->transform()->position();
  EXPECT_FALSE(std::isnan(at.x) || std::isnan(at.z));
  EXPECT_NEAR(at.y, 0, 1e-4f);
  // Only the distance along the floor is checked, as no heading is defined here: 1.5 from the
  // point under the device, in whichever direction.
  EXPECT_NEAR(Vector3::Distance({at.x, 0, at.z}, {0.5f, 0, 0}), 1.5f, 1e-3f);
  EXPECT_FALSE(tracker->CanStartTracking()) << "tracking already";
}

TEST_F(InstantTracking, AnInjectedErrorFailsEveryChange) {
  SimSettings::instantError = "camera lost";
  Player::StepFrames(SimSettings::instantReadyFrames + 1);
  // The injected error doesn't affect readiness; it shows only when the change is asked for.
  ASSERT_TRUE(tracker->CanStartTracking());
  tracker->SetState(InstantTrackingState::Tracking);
  EXPECT_EQ(tracker->state(), InstantTrackingState::Initializing);
  EXPECT_EQ(failures, std::vector<std::string>{"camera lost"});
  EXPECT_TRUE(changes.empty());
}

}  // namespace
