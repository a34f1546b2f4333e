#pragma once
// The desktop's stand-in for the phone in the visitor's hand: the pose of the device camera in the
// AR session's space. It starts 1.5 m above the floor looking 30 degrees down. In a window the
// keyboard and the right mouse button move it (W/S forward and back, A/D sideways, R/F up and down,
// the arrow keys or a right-button drag turn and tilt it); headless runs move it along a script's
// path (SetPose each frame). The component on the AR camera's object applies the pose.
#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace engine::ar {

struct DevicePose {
  Vector3 position{0, 1.5f, 0};
  float yaw = 0;     // degrees, turning right positive
  float pitch = 30;  // degrees below the horizon (90: straight down)

  Quaternion rotation() const { return Quaternion::Euler(pitch, yaw, 0); }
  static DevicePose Lerp(const DevicePose& a, const DevicePose& b, float t);
};

class VirtualDevice : public Component {
  ENGINE_COMPONENT(VirtualDevice)
 public:
  float moveSpeed = 1.2f;         // metres a second
  float turnSpeed = 60.0f;        // degrees a second
  float lookSensitivity = 0.25f;  // degrees per pixel of a right-button drag
  bool keyboard = true;

  // The one device of the run.
  static const DevicePose& pose();
  static void SetPose(const DevicePose& p);
  static void ResetPose() { SetPose(DevicePose{}); }

  void OnEnable() override { Apply(); }
  void Update() override;
  void VisitFields(Fields& f) override {
    f("moveSpeed", moveSpeed)("turnSpeed", turnSpeed)("lookSensitivity", lookSensitivity)("keyboard", keyboard);
  }

 private:
  void Apply();
};

}  // namespace engine::ar
