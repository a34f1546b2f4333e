// The configurator camera on a stand at the origin: drags turn the stand and ride the arc, pinches
// zoom, flights go the short way and replace each other, and the feel is the same at any frame rate.
#include <gtest/gtest.h>

#include <cmath>

#include "catalogue/Car.h"
#include "configurator/AspCamera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Player.h"
#include "platform/core/Time.h"

using namespace engine;

namespace {

// Drives the camera controller frame by frame and compares its pose with values computed by hand.
// The fixture builds a rig with a picture offset, and a stand carrying a car with three entry
// points, then hands the references to the controller. Each simulated frame advances the player
// and then passes in one input triple, which is how drags, pinches and the passing of flight time
// are produced. Angles are in radians, and a flight lasts one second, or 60 frames at the usual
// step.
class AspCamera : public ::testing::Test {
 protected:
  void SetUp() override {
    Player::Reset();
    GameObject* rig = GameObject::Create("rig");
    offset = GameObject::Create("offset", rig)->transform();
    stand = GameObject::Create("stand")->transform();
    GameObject* carGo = GameObject::Create("car", stand->gameObject());
    car = carGo->AddComponent<Client::Car>();
    // Three preset views, valid indexes 0 to 2. The first number is the horizontal angle a flight
    // to that view ends at.
    for (float h : {0.5f, 1.5f, 2.5f}) car->entryPoints.push_back({h, 1.3f, {}});
    cam = rig->AddComponent<ASP::CameraController>();
    cam->_camera = rig->transform();
    cam->cameraOffsetTransform = offset;
    cam->distanceMin = 2;
    cam->distanceMax = 3;
    cam->minVerticalAngle = 1;
    cam->maxVerticalAngle = 1.5f;
    cam->defaultDistance = 2.5f;
    cam->animationTime = 1;
    cam->horizontalSensitivity = 3;
    cam->verticalSensitivity = 1;
    cam->pinchSensitivity = 0.5f;
    Player::Step();
    cam->SetReferences(carGo->transform(), stand, car);
    // Set last, so each test starts from this pose whatever the calls above left in the fields.
    cam->distance = 2.5f;
    cam->horizontal = 0;
  }
  void TearDown() override { Player::Reset(); }

  // A frame of dt in which the input manager forwards (x, y, z).
  void Frame(float dt, float x = 0, float y = 0, float z = 0) {
    // The step comes first so that the input is handled with this frame's time step.
    Player::Step(dt);
    cam->HandleInput(x, y, z);
  }

  Transform* offset = nullptr;
  Transform* stand = nullptr;
  Client::Car* car = nullptr;
  ASP::CameraController* cam = nullptr;
};

TEST_F(AspCamera, StartsMidArcAndPlacesTheCameraAtDistanceSquaredTurningTheStand) {
  // The middle of the arc from 1 to 1.5.
  EXPECT_FLOAT_EQ(cam->vertical, 1.25f);
  cam->horizontal = 0.7f;
  Frame(1.0f / 60);
  const Vector3 p = cam->_camera->position();
  EXPECT_NEAR(p.x, 0, 1e-5);
  // The vertical angle is measured from straight up, and the radius is the distance squared: 2.5
  // gives 6.25, so y is about 1.97 and z about 5.93.
  EXPECT_NEAR(p.y, std::cos(1.25f) * 2.5f * 2.5f, 1e-4);
  EXPECT_NEAR(p.z, std::sin(1.25f) * 2.5f * 2.5f, 1e-4);
  EXPECT_LT(Quaternion::Angle(stand->rotation(), Quaternion::Euler(0, -0.7f * Mathf::Rad2Deg, 0)), 0.01f)
      << "turned by -horizontal";
}

TEST_F(AspCamera, AtSixtyFramesASecondEachStepIsTheLerpOfItsInertia) {
  cam->horizontalInertia = 12;
  cam->pinchInertia = 6;
  float dh = 0, dz = 0, h = cam->horizontal, d = cam->distance;
  // The same smoothing computed by hand. In the first frame dh moves a fifth (12/60) of the way
  // from 0 to -0.02, which is -0.004, and h becomes 0.012. dz moves a tenth of the way to -0.025,
  // so d becomes 2.4975. The last ten frames have no input and check the coasting.
  for (int i = 0; i < 20; ++i) {
    const float x = i < 10 ? 0.02f : 0, z = i < 10 ? -0.05f : 0;
    Frame(1.0f / 60, x, 0, z);
    dh = Mathf::Lerp(dh, -x, 12.0f / 60);
    h -= dh * 3;
    dz = Mathf::Lerp(dz, z * 0.5f, 6.0f / 60);
    d = Mathf::Clamp(d + dz, 2, 3);
    ASSERT_NEAR(cam->horizontal, h, 1e-5) << i;
    ASSERT_NEAR(cam->distance, d, 1e-5) << i;
  }
}

TEST_F(AspCamera, ADragFeelsTheSameAtThirtySixtyAndAHundredFortyFourFrames) {
  // Half a second of a steady drag right and up with a pinch, then a second and a half to settle.
  struct Pose {
    float horizontal, vertical, distance;
    Quaternion rotation;
  };
  auto run = [this](float fps) {
    // Rebuilds the whole scene inside one test, so every frame rate starts from the same pose. cam
    // points to a new object afterwards.
    SetUp();
    cam->vertical = 1.1f;
    const float dt = 1.0f / fps;
    // Frame counts follow the rate, so the times stay equal: 15 of 60 frames drag at 30 fps, 72 of
    // 288 at 144 fps.
    const int dragFrames = static_cast<int>(std::lround(0.5f * fps)), all = static_cast<int>(std::lround(2 * fps));
    for (int i = 0; i < all; ++i) {
      const bool dragging = i < dragFrames;
      // Input is scaled by dt, so each run receives the same totals: about 0.3 across, 0.15 up and
      // -0.4 of pinch.
      Frame(dt, dragging ? 0.6f * dt : 0, dragging ? 0.3f * dt : 0, dragging ? -0.8f * dt : 0);
    }
    return Pose{cam->horizontal, cam->vertical, cam->distance, cam->_camera->rotation()};
  };
  const Pose at60 = run(60);
  EXPECT_GT(at60.horizontal, 0.5f) << "the drag to the right turned the stand";
  for (float fps : {30.0f, 144.0f}) {
    const Pose p = run(fps);
    EXPECT_NEAR(p.horizontal, at60.horizontal, 0.03f * std::fabs(at60.horizontal)) << fps;
    EXPECT_NEAR(p.vertical, at60.vertical, 0.03f * at60.vertical) << fps;
    EXPECT_NEAR(p.distance, at60.distance, 0.03f * at60.distance) << fps;
    EXPECT_LT(Quaternion::Angle(p.rotation, at60.rotation), 1.0f) << fps;
  }
}

TEST_F(AspCamera, ACurveThatIsZeroAtTheEndHoldsTheCameraThere) {
  // The curve gives 0 at the end of the arc, so a step scaled by it vanishes there and further
  // dragging must not move the angle.
  cam->smoothClamp = EaseCurve([](float t) { return 1 - t; });
  cam->vertical = cam->maxVerticalAngle;
  for (int i = 0; i < 30; ++i) Frame(1.0f / 60, 0, 0.05f);
  EXPECT_FLOAT_EQ(cam->vertical, cam->maxVerticalAngle);
}

TEST_F(AspCamera, AnArcWithoutWidthStaysFinite) {
  // With equal limits, a position within the arc computed by dividing by its width would be 0/0. A
  // NaN in deltaVertical would also carry into later frames, so that field is checked as well as
  // the position.
  cam->minVerticalAngle = cam->maxVerticalAngle = 1.2f;
  for (int i = 0; i < 10; ++i) Frame(1.0f / 60, 0.01f, 0.05f);
  EXPECT_FLOAT_EQ(cam->vertical, 1.2f);
  EXPECT_TRUE(std::isfinite(cam->_camera->position().y));
  EXPECT_TRUE(std::isfinite(cam->deltaVertical));
}

TEST_F(AspCamera, AFlightTurnsTheShortWayAndIgnoresInputUntilItEnds) {
  // From 3 to -3.08 the direct way is 6.08 radians. The same direction is also 2π - 3.08, about
  // 3.203, only 0.2 away. The flight ends on that value and does not wrap it back.
  cam->horizontal = 3;
  cam->AnimateTo(-3.08f, 9, 9);
  EXPECT_TRUE(cam->animating);
  for (int i = 0; i < 30; ++i) Frame(1.0f / 60, 0.05f, 0.05f, -0.5f);
  EXPECT_EQ(cam->deltaZoom, 0) << "a pinch in flight neither zooms nor builds up";
  // With the 30 frames above this makes 70, about 1.17 seconds, which is past the end of the
  // flight.
  for (int i = 0; i < 40; ++i) Frame(1.0f / 60);
  EXPECT_FALSE(cam->animating);
  EXPECT_NEAR(cam->horizontal, 2 * 3.14159265f - 3.08f, 1e-3);
  EXPECT_FLOAT_EQ(cam->vertical, 1.5f) << "clamped into the arc";
  EXPECT_FLOAT_EQ(cam->distance, 3) << "clamped into the distance limits";
}

TEST_F(AspCamera, ASecondFlightReplacesTheFirst) {
  cam->AnimateTo(2, 1.1f, 2.2f);
  // Half a second in, the first flight is replaced. After 45 more frames 1.25 seconds have passed
  // since it began but only 0.75 since the second, so the camera must still be flying. The last 30
  // frames take the second past its end.
  for (int i = 0; i < 30; ++i) Frame(1.0f / 60);
  cam->AnimateTo(-1, 1.4f, 2.8f);
  // The first flight's timer would have ended the flight here.
  for (int i = 0; i < 45; ++i) Frame(1.0f / 60);
  EXPECT_TRUE(cam->animating);
  for (int i = 0; i < 30; ++i) Frame(1.0f / 60);
  EXPECT_FALSE(cam->animating);
  EXPECT_NEAR(cam->horizontal, -1, 1e-4);
  EXPECT_NEAR(cam->vertical, 1.4f, 1e-4);
  EXPECT_NEAR(cam->distance, 2.8f, 1e-4);
}

TEST_F(AspCamera, PresetViewsUseTheirBindOrTheDefaults) {
  // The bind is for entry point 1: distance 2.2, then the x and y of the picture offset. The angle
  // still comes from the entry point.
  cam->cameraEntryBinds = {{1, 2.2f, 0.3f, -0.2f}};
  LogCapture log;
  // An index past the last entry point is logged like any other but starts no flight.
  cam->AnimateToCar(5);
  EXPECT_TRUE(log.Has("[ASP] animating cam to 5"));
  EXPECT_FALSE(cam->animating) << "there are three entry points";

  cam->AnimateToCar(1);
  for (int i = 0; i < 70; ++i) Frame(1.0f / 60);
  EXPECT_NEAR(cam->horizontal, 1.5f, 1e-4);
  EXPECT_NEAR(cam->distance, 2.2f, 1e-4);
  EXPECT_NEAR(offset->localPosition().x, 0.3f, 1e-4);
  EXPECT_NEAR(offset->localPosition().y, -0.2f, 1e-4);

  cam->AnimateToCar(2);  // no bind: the default distance, the picture offset back to zero
  for (int i = 0; i < 70; ++i) Frame(1.0f / 60);
  EXPECT_NEAR(cam->horizontal, 2.5f, 1e-4);
  EXPECT_NEAR(cam->distance, 2.5f, 1e-4);
  EXPECT_NEAR(offset->localPosition().x, 0, 1e-4);
  EXPECT_NEAR(offset->localPosition().y, 0, 1e-4);
}

TEST_F(AspCamera, WithoutItsReferencesTheCameraIgnoresInput) {
  cam->SetReferences(nullptr, nullptr, nullptr);
  const float h = cam->horizontal;
  for (int i = 0; i < 10; ++i) Frame(1.0f / 60, 0.05f);
  EXPECT_EQ(cam->horizontal, h);
  // Index 0 was a valid view until the references were cleared. Without the car there is nothing
  // to fly to.
  cam->AnimateToCar(0);
  EXPECT_FALSE(cam->animating);
}

}  // namespace
