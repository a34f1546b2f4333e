/*
 * Drives the orbit camera with fed mouse input or direct calls, steps the frames by hand and reads
 * the resulting angles and distance. A main concern is that the same gesture, or the same idle
 * time, gives the same motion at 30, 60 and 144 frames a second. Other tests cover changes of
 * settings, a focus replaced in flight, zoom feedback and directions of zero length. A change of
 * settings or target runs over several frames, so the tests let it settle before they read a final
 * pose.
 */
#include "ShowroomFixture.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/input/Gestures.h"

namespace showroomtest {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

struct Pose {
  float posX, posY, distance;
};

class Orbit : public ShowroomTest {
 protected:
  // Starts the scene again (a fresh camera) for a run at another frame rate.
  void Restart() {
    // SetUp builds a new scene and assigns orbit, input and the other fixture pointers again.
    // References taken into the old scene must not be used after this; plain numbers such as a
    // Pose carry over.
    TearDown();
    SetUp();
  }
  // A drag right and down over half a second, a coast, three wheel steps towards the car, a settle:
  // all within the idle wait.
  void Gesture(float dt) {
    const Vector2 from{800, 500}, to{1200, 420};
    Input::FeedMousePosition(from);
    Input::FeedMouseButton(0, true);
    Player::Step(dt);
    // Rounding keeps a quotient such as 29.9999 from losing a frame. The half second is 15, 30 or
    // 72 frames at 30, 60 or 144 a second, and dividing the path by that count makes it end at the
    // same pixel.
    const int frames = static_cast<int>(std::lround(0.5f / dt));
    for (int i = 1; i <= frames; ++i) {
      Input::FeedMousePosition(Vector2::Lerp(from, to, static_cast<float>(i) / static_cast<float>(frames)));
      Player::Step(dt);
    }
    Input::FeedMouseButton(0, false);
    Player::Step(dt);
    Player::StepFrames(static_cast<int>(std::lround(1.5f / dt)), dt);
    Input::FeedMouseWheel({0, 3});
    Player::StepFrames(static_cast<int>(std::lround(2.0f / dt)), dt);
  }
  Pose Now() const { return {orbit->posX, orbit->posY, orbit->distance}; }
  // The horizontal angle wraps at half a turn, so a plain difference can be a full turn out. From
  // 3.0 to -3.0 the difference is -6, but the remainder gives the short way, about 0.28.
  static float Turn(float from, float to) { return std::remainder(to - from, 2 * kPi); }
};

TEST_F(Orbit, DragAndZoomEndAtTheSamePoseAt30And60And144FramesASecond) {
  // At 60 frames a second the camera follows the per-frame rules exactly: replay the triples it
  // received through them.
  struct Frame {
    float x, y, z;
    bool held;
  };
  std::vector<Frame> frames;
  // Notes with each triple whether the finger was held, because the replay below needs it to
  // choose between following the input and coasting.
  input->OnInput.Add([&](float x, float y, float z) {
    const auto& f = Gestures::Fingers();
    frames.push_back({x, y, z, !f.empty() && f.front().set});
  });
  const Pose start = Now();
  Gesture(kFrame);
  const Pose at60 = Now();

  const CameraSettings& P = *orbit->defaultPreset;
  const auto& T = orbit->targetSettings;
  float dx = 0, dy = 0, posX = start.posX, posY = start.posY, distance = start.distance, old = 0;
  for (const Frame& f : frames) {
    if (f.held) {
      dx = Mathf::Lerp(dx, P.xSensitivity * f.x, P.smoothness * kFrame);
      dy = Mathf::Lerp(dy, P.ySensitivity * f.y, P.smoothness * kFrame);
    } else {
      dx = Mathf::Lerp(dx, 0, P.inertia * kFrame);
      dy = Mathf::Lerp(dy, 0, P.inertia * kFrame);
    }
    posX += dx;
    posY = Mathf::Clamp(posY + dy, T.yLock.x, T.yLock.y);
    const float step = Mathf::Lerp(old, f.z, P.scrollSmoothness) * P.scrollSensitivity;
    distance = Mathf::Clamp(distance + step, T.scrollLimits.x, T.scrollLimits.y);
    // The remembered step already includes scrollSensitivity, so it feeds into the next one
    // multiplied by (1 - scrollSmoothness) * scrollSensitivity. The zoom comes to rest only if
    // this factor is below 1.
    old = step;
  }
  EXPECT_NEAR(Turn(posX, at60.posX), 0, 1e-4);
  EXPECT_NEAR(at60.posY, posY, 1e-4);
  EXPECT_NEAR(at60.distance, distance, 1e-4);
  // These checks also give the 2 percent comparison below something to measure, since a relative
  // limit on a zero movement would allow no difference at all.
  ASSERT_GT(std::fabs(Turn(start.posX, at60.posX)), 1.0f) << "the drag turned the camera";
  ASSERT_LT(at60.posY, start.posY - 0.1f);
  ASSERT_LT(at60.distance, start.distance - 1);

  for (float dt : {1.0f / 30, 1.0f / 144}) {
    SCOPED_TRACE(1 / dt);
    Restart();
    Gesture(dt);
    const Pose p = Now();
    const auto within2 = [](float got, float want) { return std::fabs(got - want) <= 0.02f * std::fabs(want); };
    EXPECT_TRUE(within2(Turn(start.posX, p.posX), Turn(start.posX, at60.posX)))
        << Turn(start.posX, p.posX) << " vs " << Turn(start.posX, at60.posX);
    EXPECT_TRUE(within2(p.posY - start.posY, at60.posY - start.posY)) << p.posY << " vs " << at60.posY;
    EXPECT_TRUE(within2(p.distance - start.distance, at60.distance - start.distance))
        << p.distance << " vs " << at60.distance;
  }
}

TEST_F(Orbit, IdleDriftTurnsAtTheSameSpeedAtAnyFrameRateAndSettlesMidRange) {
  for (float dt : {1.0f / 30, 1.0f / 60, 1.0f / 144}) {
    SCOPED_TRACE(1 / dt);
    Restart();
    orbit->targetSettings.yLock = {1, 2};
    // Near the upper limit, so that the drift has to bring the angle down to the middle of the
    // range, 1.5, by the end.
    orbit->posY = 1.95f;
    Input::FeedMousePosition({800, 500});
    Input::FeedMouseButton(0, true);
    Player::Step(dt);
    Input::FeedMouseButton(0, false);
    Player::StepFrames(static_cast<int>(std::lround(4.9f / dt)), dt);
    EXPECT_FALSE(orbit->idleRotation);
    Player::StepFrames(static_cast<int>(std::lround(3.0f / dt)), dt);  // past the wait and the blend-in
    ASSERT_TRUE(orbit->idleRotation);
    const float before = orbit->posX;
    Player::StepFrames(static_cast<int>(std::lround(1.0f / dt)), dt);
    const float perSecond = Turn(before, orbit->posX);
    // The drift speed is given per frame at 60 frames a second, hence the factor 60, which turns
    // it into radians per second.
    const float expected = 60 * orbit->idleRotationSpeed * orbit->defaultPreset->xSensitivity;
    EXPECT_NEAR(perSecond, expected, 0.02f * expected);
    Player::StepFrames(static_cast<int>(std::lround(20.0f / dt)), dt);
    EXPECT_GT(orbit->posY, 1.45f);
    EXPECT_LT(orbit->posY, 1.55f);
  }
}

TEST_F(Orbit, AZoomThatWouldFeedBackForeverIsTamedAndStaysFinite) {
  LogCapture log;
  auto wild = std::make_shared<CameraSettings>(*orbit->defaultPreset);
  wild->name = "wild";
  wild->scrollSensitivity = 3;
  wild->scrollSmoothness = 0.2f;  // 3 x 0.8 = 2.4: every step larger than the last
  orbit->ChangeCameraSettings(wild, orbit->defaultSettings);
  EXPECT_TRUE(log.Contains("[CAM] zoom of preset 'wild' never settles"));
  Settle();
  ASSERT_EQ(orbit->currentPreset, wild);
  // Untamed, an input of 1 would give steps of 0.6, 1.44, 3.456 and so on. The wheel turns the way
  // that moves the camera out, which is why the upper limit is the one checked.
  for (int i = 0; i < 5; ++i) {
    Input::FeedMouseWheel({0, -1});
    Player::Step(kFrame);
  }
  Player::StepFrames(180, kFrame);
  EXPECT_TRUE(std::isfinite(orbit->distance));
  EXPECT_LE(orbit->distance, orbit->targetSettings.scrollLimits.y);
  EXPECT_LT(std::fabs(orbit->oldScroll), 1e-3f) << "the zoom comes to rest";
}

TEST_F(Orbit, ASettingsTransitionHoldsTheZoomAndKeepsTheAngleInsideTheMovingLimits) {
  SelectableCameraSettings close = orbit->defaultSettings;
  close.yLock = {0.5f, 0.8f};
  close.defaultDistance = 3.5f;
  orbit->ChangeCameraSettings(carA->cameraPreset.shared(), close);
  for (int i = 0; i < 70; ++i) {
    // Seven wheel steps are fed on the way, at frames 0 to 60. The exact 3.5 below shows that they
    // left no mark on the distance.
    if (i % 10 == 0) Input::FeedMouseWheel({0, 1});
    Player::Step(kFrame);
    ASSERT_GE(orbit->posY, orbit->targetSettings.yLock.x - 1e-6f) << "frame " << i;
    ASSERT_LE(orbit->posY, orbit->targetSettings.yLock.y + 1e-6f) << "frame " << i;
    if (orbit->tweeningCameraZoom) {
      ASSERT_EQ(orbit->oldScroll, 0) << "frame " << i;
    }
  }
  EXPECT_FALSE(orbit->tweeningCameraZoom);
  EXPECT_EQ(orbit->distance, 3.5f);
  EXPECT_EQ(orbit->currentPreset, carA->cameraPreset.shared());
}

TEST_F(Orbit, ASecondFocusMidFlightEndsOnTheSecondTargetWithItsFeel) {
  carB->camSettings.horizontal = 0.3f;
  Tap(ScreenOf(carA));
  Player::StepFrames(20, kFrame);
  ASSERT_TRUE(orbit->animatingCamera);
  // Called directly because a tap would be refused while the camera is in flight.
  orbit->FocusCamera(carB, RaycastHit{});
  EXPECT_FALSE(orbit->Validate()) << "no taps while the camera flies";
  Settle();
  EXPECT_FALSE(orbit->animatingCamera);
  EXPECT_FALSE(orbit->tweeningCameraZoom);
  EXPECT_EQ(orbit->currentPreset, carB->cameraPreset.shared());
  EXPECT_LT(Vector3::Distance(orbit->root->position(), carB->transform()->position()), 1e-4f);
  EXPECT_EQ(orbit->camHolder->parent(), orbit->root.get());
  EXPECT_NEAR(orbit->posX, 0.3f, 1e-5);
  EXPECT_NEAR(orbit->distance, carB->camSettings.defaultDistance, 1e-5);

  // A selectable without a feel of its own still blocks taps while the camera flies to it.
  carA->cameraPreset.reset();
  // The tap on carA above selected it, so this one leaves it and the settle lets the camera come
  // to rest. The next tap can then start a fresh focus.
  Tap(Sky());
  Settle();
  Tap(ScreenOf(carA));
  ASSERT_EQ(selection->Current(), carA);
  EXPECT_TRUE(orbit->animatingCamera);
  EXPECT_FALSE(orbit->Validate());
}

TEST_F(Orbit, ZeroLengthDirectionsLeaveTheCameraFinite) {
  auto finite = [](Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
  auto finiteQ = [](Quaternion q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
  };

  // A stand at the origin with no exit points: the camera retreats towards the origin itself.
  auto* stand = MakeBox("Stand", {0, 0, 0}, {1, 1, 1})->gameObject()->AddComponent<Selectable>();
  orbit->DeFocusCamera(stand, RaycastHit{});
  // Plus and minus kPi are the same heading, hence the absolute value. Both angles are in place
  // before a frame has run.
  EXPECT_NEAR(std::fabs(orbit->posX), kPi, 1e-5);
  EXPECT_NEAR(orbit->posY, kPi / 2, 1e-5);
  Settle();
  EXPECT_TRUE(finite(orbit->camHolder->position()));
  EXPECT_TRUE(finiteQ(orbit->camHolder->rotation()));

  // Straight above the pivot, looking down along world up.
  orbit->targetSettings.yLock = {0, 2};
  orbit->ForceCamera({1, 0, 1}, 1.8f, 0, 0);
  Player::StepFrames(2, kFrame);
  EXPECT_TRUE(finite(orbit->camHolder->position()));
  EXPECT_TRUE(finiteQ(orbit->camHolder->rotation()));

  // Non-finite input never reaches the pose.
  input->UpdateController(std::nanf(""), INFINITY, std::nanf(""));
  Player::Step(kFrame);
  EXPECT_TRUE(std::isfinite(orbit->posX) && std::isfinite(orbit->posY) && std::isfinite(orbit->distance));
  EXPECT_TRUE(finite(orbit->camHolder->position()));
}

TEST_F(Orbit, TheHorizontalAngleStaysWithinAHalfTurnEitherWay) {
  for (int drag = 0; drag < 12; ++drag) {
    // The pointer goes back to 100 before the button is pressed, so that jump is not part of the
    // drag. A drag covers 6 * 250 = 1500 pixels, and twelve in the same direction carry the angle
    // past the wrap.
    Input::FeedMousePosition({100, 500});
    Input::FeedMouseButton(0, true);
    Player::Step(kFrame);
    for (int i = 1; i <= 6; ++i) {
      Input::FeedMousePosition({100.0f + 250.0f * static_cast<float>(i), 500});
      Player::Step(kFrame);
      ASSERT_LE(std::fabs(orbit->posX), kPi + 1e-5f);
    }
    Input::FeedMouseButton(0, false);
    Player::Step(kFrame);
  }
}

}  // namespace
}  // namespace showroomtest
