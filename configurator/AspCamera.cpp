/*
 * Steers a showroom camera from finger input or along timed flights. Each OnInput call reaches
 * HandleInput, which filters the input and runs the distance, vertical and horizontal steps in
 * that order. Distance and vertical angle place the camera, while the horizontal angle turns the
 * target instead. AnimateTo tweens the same three fields, and the steps go on turning them into
 * poses while the animating flag shuts input out.
 */
#include "configurator/AspCamera.h"

#include <cmath>

#include "core/Hub.h"
#include "interaction/CameraSettings.h"
#include "interaction/FrameRate.h"
#include "interaction/InputManager.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Gestures.h"
#include "platform/text/TextFormat.h"
#include "platform/tween/TransformTweens.h"
#include "platform/tween/Tween.h"

namespace ASP {

namespace FrameRate = Kit::StandardCamera::FrameRate;
using engine::Quaternion;
using engine::Vector3;
using engine::Mathf::Clamp;

namespace {

// A finger was lifted this frame.
bool FingerWentUp() {
  for (const engine::Finger& f : engine::Gestures::Fingers())
    if (f.up) return true;
  return false;
}

// One finger pressed, and it went down this frame.
bool SingleFingerWentDown() {
  int pressed = 0;
  bool wentDown = false;
  for (const engine::Finger& f : engine::Gestures::Fingers()) {
    if (!f.set) continue;
    ++pressed;
    // Holds the flag of the last pressed finger seen, which is the only one when the count below
    // is 1.
    wentDown = f.down;
  }
  return pressed == 1 && wentDown;
}

}  // namespace

void CameraController::Start() {
  // Starts halfway between the limits: 10 and 50 give 30.
  vertical = (minVerticalAngle + maxVerticalAngle) / 2;
  if (auto* input = Base::InstanceManifest::GetInstance<InputManager>()) {
    engine::Ref<CameraController> self(this);
    // The handler captures a Ref, so a call after this component is gone does nothing. The token
    // is kept for OnDestroy.
    inputToken_ = input->OnInput.Add([self](float x, float y, float z) {
      if (self) self->HandleInput(x, y, z);
    });
  }
}

void CameraController::OnDestroy() {
  // A token of zero means there is no subscription to remove.
  if (!inputToken_) return;
  if (auto* input = Base::InstanceManifest::GetInstance<InputManager>()) input->OnInput.Remove(inputToken_);
  inputToken_ = 0;
}

void CameraController::HandleInput(float x, float y, float z) {
  if (SingleFingerWentDown()) isInputVertical = true;
  float dh = -x, dv = y, dz = z;
  // Input is dropped during a flight, but the steps below still run, because they apply the
  // tweened values to the transforms.
  if (animating) dh = dv = dz = 0;
  // A NaN or infinity must not get into the smoothed movements, where each later value is built on
  // the one before.
  if (!std::isfinite(dh)) dh = 0;
  if (!std::isfinite(dv)) dv = 0;
  if (!std::isfinite(dz)) dz = 0;
  // In this mode only one of the two turning axes takes input at a time.
  if (axisByTouchPos) {
    if (isInputVertical) dh = 0;
    else dv = 0;
  }
  if (!lookAt || !target) return;
  const float n = FrameRate::Frames(engine::Time::deltaTime);
  // Distance goes first because VerticalStep places the camera with it.
  DistanceStep(dz * pinchSensitivity, n);
  VerticalStep(dv, n);
  HorizontalStep(dh, n);
  // Movement is remembered until a finger lifts, so the log gets one line per gesture instead of
  // one per frame. Input zeroed above does not count.
  if (dh != 0 || dv != 0 || dz != 0) moved_ = true;
  if (moved_ && FingerWentUp()) {
    moved_ = false;
    engine::Log::Info(engine::text::Format("[ASP] camera at {0:F2} / {1:F2} / {2:F2}", horizontal, vertical, distance));
  }
}

// Each step blends its smoothed movement towards this frame's input as the 60 Hz rule
// Lerp(delta, input, inertia x dt) would over the reference frames of this frame, the input spread
// evenly over them.

void CameraController::DistanceStep(float delta, float n) {
  // Returning at n <= 0 also avoids dividing by zero; during a flight the tween owns distance.
  if (animating || n <= 0) return;
  // The input is divided by n to give the share of one reference frame: a delta of 6 over 2 frames
  // counts as 3 in each.
  const float travelled = FrameRate::Advance(deltaZoom, delta / n, FrameRate::Keep(pinchInertia), n);
  distance = Clamp(distance + travelled, distanceMin, distanceMax);
}

void CameraController::VerticalStep(float delta, float n) {
  const float range = maxVerticalAngle - minVerticalAngle;
  // Position within the allowed range, from 0 to 1: with limits 10 and 50, a vertical of 20 gives
  // 0.25. An empty range gives 0 instead of a division by zero. smoothClamp turns this into the
  // factor on the input.
  const float t = range > 0 ? engine::Mathf::Clamp01((vertical - minVerticalAngle) / range) : 0.0f;
  const float f = smoothClamp(t);
  if (n > 0) {
    // Runs during a flight too, with zero input, so the smoothed movement dies down; only its
    // effect on vertical is held back.
    const float travelled = FrameRate::Advance(deltaVertical, f * delta / n, FrameRate::Keep(verticalInertia), n);
    if (!animating) vertical += travelled * verticalSensitivity;
  }
  vertical = Clamp(vertical, minVerticalAngle, maxVerticalAngle);

  engine::Transform* cam = _camera.get();
  if (!cam) return;
  // The horizontal angle is passed as 0 because HorizontalStep turns the target instead of moving
  // the camera around it.
  const Vector3 p = Kit::StandardCamera::CalculateCameraPos(0, vertical, distance, 1, 1).offset;
  cam->SetPosition(p * distance);
  engine::Transform* look = lookAt.get();
  if (!look) return;
  const Vector3 towards = look->position() + cameraTargetOffset - cam->position();
  // Closer than a millionth of a unit there is no usable direction to look in, so the rotation
  // stays.
  if (towards.sqrMagnitude() < 1e-12f) return;
  const Quaternion wanted = Quaternion::LookRotation(towards, Vector3::up());
  // rotationSmoothness x dt of the way at 60 frames a second; the same share of the gap per
  // reference frame at any other rate.
  const float keep = FrameRate::Keep(rotationSmoothness);
  // What remains of the gap after n frames is keep to the power n: with keep 0.9 and n 2, 0.81
  // remains and the share is 0.19.
  const float share = n > 0 ? 1.0f - std::pow(keep, n) : 0.0f;
  cam->SetRotation(Quaternion::Slerp(cam->rotation(), wanted, share));
}

void CameraController::HorizontalStep(float delta, float n) {
  if (n > 0) {
    const float travelled = FrameRate::Advance(deltaHorizontal, delta / n, FrameRate::Keep(horizontalInertia), n);
    // This minus and the one on x in HandleInput cancel out, so with a positive sensitivity a
    // positive x raises horizontal.
    if (!animating) horizontal -= travelled * horizontalSensitivity;
  }
  if (!std::isfinite(horizontal)) horizontal = 0;
  // The angle is in radians and is never wrapped, since sine and cosine repeat anyway. At 0 the
  // target faces +z, at a quarter turn -x.
  if (engine::Transform* stand = target.get())
    stand->SetRotation(Quaternion::LookRotation({std::sin(-horizontal), 0, std::cos(horizontal)}, Vector3::up()));
}

void CameraController::KillFlight() {
  // The flight's three tweens and the timer that ends it are all this component's.
  engine::KillTweensOf(this);
  // The timer that would have cleared the flag has just been killed, so it is cleared here.
  animating = false;
}

void CameraController::AnimateTo(float _horizontal, float _vertical, float _distance) {
  KillFlight();
  // Takes the shorter way round. From 6.1 to 0.1 radians the difference is about +16.2 degrees, or
  // 0.283, so the tween ends at 6.383 rather than turning back almost a full circle.
  const float turn =
      engine::Mathf::DeltaAngle(horizontal * engine::Mathf::Rad2Deg, _horizontal * engine::Mathf::Rad2Deg);
  const float toHorizontal = horizontal + turn * engine::Mathf::Deg2Rad;
  // The steps hold the camera within these limits, so the flight's end is brought inside them too.
  const float toVertical = Clamp(_vertical, minVerticalAngle, maxVerticalAngle);
  const float toDistance = Clamp(_distance, distanceMin, distanceMax);
  auto tween = [this](float CameraController::*field, float end) {
    engine::TweenProperty<float>(
        this, [field](CameraController& c) { return c.*field; },
        [field](CameraController& c, float v) { c.*field = v; }, end, animationTime)
        .SetEase(animationEase);
  };
  engine::Log::Info(
      engine::text::Format("[ASP] flying to {0:F2} / {1:F2} / {2:F2}", toHorizontal, toVertical, toDistance));
  tween(&CameraController::horizontal, toHorizontal);
  tween(&CameraController::vertical, toVertical);
  tween(&CameraController::distance, toDistance);
  // Has to follow KillFlight, which resets the flag.
  animating = true;
  engine::Ref<CameraController> self(this);
  // Having this component as its target lets KillFlight cancel the timer; otherwise the timer of
  // an interrupted flight would end the next one early.
  engine::DelayedCall(
      animationTime,
      [self] {
        if (self) self->animating = false;
      },
      /*realtime=*/true)
      .SetTarget(this);
}

void CameraController::AnimateToCar() {
  Kit::Interactions::Selectable* c = car.get();
  // Without a car or entry points the camera stays as it is. Otherwise the first entry point gives
  // the angles and the current distance is kept.
  if (!c || c->entryPoints.empty()) return;
  const auto& entry = c->entryPoints.front();
  AnimateTo(-entry.horizontal, entry.vertical, distance);
}

void CameraController::AnimateToCar(int index) {
  engine::Log::Info(engine::text::Format("[ASP] animating cam to {0}", index));
  Kit::Interactions::Selectable* c = car.get();
  // The sign is checked before the cast, which would turn a negative index into a huge one.
  if (!c || index < 0 || static_cast<size_t>(index) >= c->entryPoints.size()) return;
  const auto entry = c->entryPoints[static_cast<size_t>(index)];
  // Used when no bind has this index: the offset returns to zero and the distance to its default.
  // Of several binds with the same index the first counts.
  float offsetX = 0, offsetY = 0, dist = defaultDistance;
  for (const CameraBind& b : cameraEntryBinds) {
    if (b.index != index) continue;
    offsetX = b.offsetX;
    offsetY = b.offsetY;
    dist = b.distance;
    break;
  }
  SetCameraOffset(offsetX, offsetY);
  AnimateTo(entry.horizontal, entry.vertical, dist);
}

void CameraController::SetCameraOffset(float offsetX, float offsetY) {
  engine::Transform* t = cameraOffsetTransform.get();
  if (!t) return;
  // Stops an earlier move that would compete for the same position. Both axes are started here
  // because SetCameraOffsetX and SetCameraOffsetY each kill all tweens of the transform, so
  // calling one after the other would stop the first.
  engine::KillTweensOf(t);
  engine::TweenLocalMoveY(t, offsetY, animationTime).SetEase(animationEase);
  engine::TweenLocalMoveX(t, offsetX, animationTime).SetEase(animationEase);
}

void CameraController::SetCameraOffsetY(float offset) {
  engine::Transform* t = cameraOffsetTransform.get();
  if (!t) return;
  engine::KillTweensOf(t);
  engine::TweenLocalMoveY(t, offset, animationTime).SetEase(animationEase);
}

void CameraController::SetCameraOffsetX(float offset) {
  engine::Transform* t = cameraOffsetTransform.get();
  if (!t) return;
  engine::KillTweensOf(t);
  engine::TweenLocalMoveX(t, offset, animationTime).SetEase(animationEase);
}

void CameraController::SetReferences(engine::Transform* _lookAt, engine::Transform* _target,
                                     Kit::Interactions::Selectable* _car) {
  // HandleInput moves nothing until both lookAt and target are set.
  lookAt = _lookAt;
  target = _target;
  car = _car;
}

void CameraController::SetDefaultCamera() {
  // The values are set without a tween; the transforms follow at the next HandleInput.
  distance = defaultDistance;
  vertical = defaultVertical;
  horizontal = defaultHorizontal;
}

void CameraController::VisitFields(engine::Fields& f) {
  // Settings and running state, such as the smoothed movements, are visited alike.
  f("_camera", _camera)("cameraOffsetTransform", cameraOffsetTransform)("target", target)("lookAt", lookAt)("car", car)(
      "distance", distance)("distanceMin", distanceMin)("distanceMax", distanceMax)("vertical", vertical)(
      "minVerticalAngle", minVerticalAngle)("maxVerticalAngle", maxVerticalAngle)("horizontal", horizontal)(
      "horizontalSensitivity", horizontalSensitivity)("verticalSensitivity", verticalSensitivity)(
      "pinchSensitivity", pinchSensitivity)("rotationSmoothness", rotationSmoothness)(
      "verticalInertia", verticalInertia)("horizontalInertia", horizontalInertia)("pinchInertia", pinchInertia)(
      "axisByTouchPos", axisByTouchPos)("targetX", targetX)("targetY", targetY)("targetDis", targetDis)(
      "animationTime", animationTime)("animationEase", animationEase.ease)("cameraEntryBinds", cameraEntryBinds)(
      "cameraTargetOffset", cameraTargetOffset)("defaultDistance", defaultDistance)(
      "defaultHorizontal", defaultHorizontal)("defaultVertical", defaultVertical)("isInputVertical", isInputVertical)(
      "animating", animating)("deltaVertical", deltaVertical)("deltaHorizontal", deltaHorizontal)("deltaZoom",
                                                                                                  deltaZoom);
}

}  // namespace ASP
