/*
 * Keeps one device pose for the whole run and copies it to the component's transform. Keyboard and
 * mouse input edits a copy, which goes back through SetPose so that the pitch limit holds for
 * scripted and manual motion alike.
 */
#include "platform/ar/VirtualDevice.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"

namespace engine::ar {

namespace {
DevicePose& Current() {
  static DevicePose pose;
  return pose;
}
}  // namespace

DevicePose DevicePose::Lerp(const DevicePose& a, const DevicePose& b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  // Angles blend as plain numbers without wrapping, so yaw from 0 to 720 makes two full turns.
  return {Vector3::Lerp(a.position, b.position, t), a.yaw + (b.yaw - a.yaw) * t, a.pitch + (b.pitch - a.pitch) * t};
}

const DevicePose& VirtualDevice::pose() { return Current(); }

void VirtualDevice::SetPose(const DevicePose& p) {
  Current() = p;
  Current().pitch = std::clamp(p.pitch, -90.0f, 90.0f);
}

void VirtualDevice::Update() {
  if (keyboard) {
    DevicePose p = Current();
    // Unscaled time keeps the device movable while game time is paused.
    const float dt = Time::unscaledDeltaTime;
    const float yaw = p.yaw * Mathf::Deg2Rad;
    // Pitch is left out, so walking stays level while looking down; yaw 0 faces +z and yaw 90
    // faces +x.
    const Vector3 forward{std::sin(yaw), 0, std::cos(yaw)};
    const Vector3 right{std::cos(yaw), 0, -std::sin(yaw)};
    auto key = [](char c) { return Input::GetKey(static_cast<KeyCode>(c)); };
    Vector3 move = Vector3::zero();
    if (key('w')) move += forward;
    if (key('s')) move -= forward;
    if (key('d')) move += right;
    if (key('a')) move -= right;
    if (key('r')) move += Vector3::up();
    if (key('f')) move -= Vector3::up();
    p.position += move * (moveSpeed * dt);
    if (Input::GetKey(KeyCode::LeftArrow)) p.yaw -= turnSpeed * dt;
    if (Input::GetKey(KeyCode::RightArrow)) p.yaw += turnSpeed * dt;
    if (Input::GetKey(KeyCode::UpArrow)) p.pitch -= turnSpeed * dt;
    if (Input::GetKey(KeyCode::DownArrow)) p.pitch += turnSpeed * dt;
    if (Input::GetMouseButton(1)) {
      const Vector2 d = Input::mousePositionDelta();
      p.yaw += d.x * lookSensitivity;
      p.pitch -= d.y * lookSensitivity;
    }
    SetPose(p);
  }
  // Runs even with the keyboard off, so poses set by a script reach the transform.
  Apply();
}

void VirtualDevice::Apply() {
  const DevicePose& p = Current();
  transform()->SetLocalPosition(p.position);
  transform()->SetLocalRotation(p.rotation());
}

}  // namespace engine::ar
