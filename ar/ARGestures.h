#pragma once
// The gestures on the placed AR content: a one-finger drag moves it over the floor, a pinch scales
// it (by scaling the rig, so the world around it looks smaller or larger, around the content, so it
// stays where it stands), and a two-finger twist turns it. On the desktop the mouse wheel pinches
// and Shift with the wheel twists. Each follows the fingers with the usual dampening: the shown
// value moves towards the one the fingers ask for by 1 - e^(-dampening x frame time) of the way.
// Presses that begin on an interface control move nothing.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/math/Math.h"

namespace engine {
class Camera;
}

class ARGestures : public engine::Component {
  ENGINE_COMPONENT(ARGestures)
 public:
  engine::Ref<engine::Camera> cam;            // the AR camera
  engine::Ref<engine::GameObject> content;    // acts only while this is shown
  engine::Ref<engine::Transform> moveTarget;  // dragged and turned
  engine::Ref<engine::Transform> rig;         // scaled
  float dampening = 10;
  float wheelSensitivity = 1;  // a wheel step scales by 10 % times this
  float wheelTwistDegrees = 15;
  float minRigScale = 0.1f, maxRigScale = 10;

  void OnEnable() override;
  void Update() override;
  void VisitFields(engine::Fields& f) override;

 private:
  bool FloorPoint(engine::Vector2 screen, float floorY, engine::Vector3& out) const;
  void ScaleAround(float ratio);
  bool ignoring_ = false;  // the current press began on a control
  bool goalsSet_ = false;
  engine::Vector3 goalPosition_;
  float goalYaw_ = 0;
  float goalScale_ = 1;
};
