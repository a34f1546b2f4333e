/*
 * Turns finger and wheel input into goals for position, yaw and rig scale, then eases the real
 * transforms towards them. While the content is hidden Update drops the goals, and it reads them
 * afresh from the scene once the content is back. Input changes the goals and not the transforms,
 * so a quick drag is not lost to the easing.
 */
#include "ar/ARGestures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/Gestures.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/EventSystem.h"

using engine::Vector2;
using engine::Vector3;

// Without this, a pose set by other code while the component was off would be pulled back to the
// old goals.
void ARGestures::OnEnable() { goalsSet_ = false; }

// Meets the ray through a screen point with the level plane at floorY: from height 1.5 with
// direction y -0.5, floor 0 is reached at t = 3. A nearly level ray, or a floor behind the camera,
// returns false and leaves out unchanged.
bool ARGestures::FloorPoint(Vector2 screen, float floorY, Vector3& out) const {
  const engine::Camera* c = cam.get();
  if (!c) return false;
  const engine::Ray ray = c->ScreenPointToRay({screen.x, screen.y, 0});
  if (std::fabs(ray.direction.y) < 1e-5f) return false;
  const float t = (floorY - ray.origin.y) / ray.direction.y;
  if (!(t > 0)) return false;
  out = ray.GetPoint(t);
  return true;
}

void ARGestures::Update() {
  engine::Transform* target = moveTarget.get();
  engine::GameObject* shown = content.get();
  if (!target || !shown || !shown->activeInHierarchy()) {
    goalsSet_ = false;
    return;
  }
  if (!goalsSet_) {
    goalPosition_ = target->position();
    goalYaw_ = target->eulerAngles().y;
    goalScale_ = rig ? rig->localScale().x : 1;
    goalsSet_ = true;
  }
  const std::vector<engine::Finger>& all = engine::Gestures::Fingers();
  bool anyDown = false;
  for (const auto& f : all) anyDown = anyDown || f.down;
  // Decided when a sole finger lands and kept until no finger is pressed, so a second finger
  // landing later does not change it.
  if (anyDown && all.size() == 1) ignoring_ = engine::ui::EventSystem::currentSelectedGameObject() != nullptr;
  std::vector<engine::Finger> fingers = engine::Gestures::PressedFingers();
  if (fingers.empty()) ignoring_ = false;

  const bool shift =
      engine::Input::GetKey(engine::KeyCode::LeftShift) || engine::Input::GetKey(engine::KeyCode::RightShift);
  const float wheel = engine::Input::mouseScrollDelta().y;
  if (!ignoring_) {
    if (fingers.size() == 1 && !fingers[0].down) {
      Vector3 now, before;
      // Both points go through this frame's camera, so moving the device under a still finger
      // drags nothing.
      if (FloorPoint(fingers[0].screenPosition, goalPosition_.y, now) &&
          FloorPoint(fingers[0].lastScreenPosition, goalPosition_.y, before))
        goalPosition_ += now - before;
    } else if (fingers.size() >= 2) {
      goalScale_ *= engine::Gestures::PinchRatio(fingers);
      goalYaw_ -= engine::Gestures::TwistDegrees(fingers);
    }
    if (wheel != 0) {
      // At sensitivity 1 a step of +1 multiplies the rig's scale by 0.9, and a step of -1 divides
      // by 0.9, which undoes it exactly.
      if (shift) goalYaw_ -= wheel * wheelTwistDegrees;
      else goalScale_ *= std::pow(1 - 0.1f * wheelSensitivity, wheel);
    }
  }
  // Clamping the goal itself keeps a pinch past the limit from piling up and having to be undone
  // first.
  goalScale_ = std::clamp(goalScale_, minRigScale, maxRigScale);

  // With dampening 10 a 33.3 ms frame covers about 28 % of the gap, the same as two of 16.7 ms at
  // about 15 % each.
  const float k = 1 - std::exp(-dampening * engine::Time::deltaTime);
  target->SetPosition(Vector3::Lerp(target->position(), goalPosition_, k));
  const float yaw = target->eulerAngles().y;
  // From yaw 10 to goal 350: 880, remainder 160, so a turn of -20 instead of +340.
  float turn = std::fmod(goalYaw_ - yaw + 540.0f, 360.0f) - 180.0f;
  target->SetRotation(engine::Quaternion::Euler(0, yaw + turn * k, 0));
  if (engine::Transform* r = rig.get()) {
    const float s = r->localScale().x;
    const float next = s + (goalScale_ - s) * k;
    if (s > 0 && std::fabs(next - s) > 1e-6f) ScaleAround(next / s);
  }
}

// Scales the rig by `ratio` around the content: the camera keeps its view of the content, and the
// floor under it stays where it is.
void ARGestures::ScaleAround(float ratio) {
  engine::Transform* r = rig.get();
  engine::Transform* target = moveTarget.get();
  const engine::Camera* c = cam.get();
  if (!r || !target || !c) return;
  const Vector3 pivot = target->position();
  const Vector3 camera = c->transform()->position();
  const float s = r->localScale().x, next = s * ratio;
  // Must be read before the scale changes, while the rig still maps this point to the camera's
  // present place.
  const Vector3 local = r->InverseTransformPoint(camera);  // the camera in the rig's space
  r->SetLocalScale(Vector3::one() * next);
  // Where the rig must stand for the camera to be `ratio` times as far from the pivot.
  const Vector3 wanted = pivot + (camera - pivot) * ratio;
  r->SetPosition(r->position() + wanted - r->TransformPoint(local));
}

void ARGestures::VisitFields(engine::Fields& f) {
  f("cam", cam)("content", content)("moveTarget", moveTarget)("rig", rig)("dampening", dampening)(
      "wheelSensitivity", wheelSensitivity)("wheelTwistDegrees", wheelTwistDegrees)("minRigScale", minRigScale)(
      "maxRigScale", maxRigScale);
}
