#pragma once
// Placement on the planes the AR framework finds: each frame a ray through the middle of the view
// looks for a surface; the indicator follows it, and a short tap puts the content there, facing
// away from the viewer. After a reset the content can be put down again.
#include "platform/ar/PlaneFramework.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"

class Placer : public engine::Component {
  ENGINE_COMPONENT(Placer)
 public:
  // The longest touch that still counts as a tap, seconds.
  static constexpr float kTapTime = 0.2f;
  // The share of the remaining way the indicator moves per second of frame time.
  static constexpr float kIndicatorSpeed = 7.0f;

  engine::Ref<engine::ar::ARSession> session;
  engine::Ref<engine::Camera> cam;
  engine::Ref<engine::ar::ARPlaneManager> planeManager;
  engine::Ref<engine::GameObject> indicator;
  engine::Ref<engine::Transform> target;  // moved to the chosen pose
  engine::Ref<engine::GameObject> root;   // shown and scaled when placed
  float contentScale = 1;

  bool HasPose = false;
  bool placed = false;
  engine::ar::Pose placementPose;
  // How long the current touch has lasted. It starts as if a long touch had just ended, so that
  // the first frame without a touch places nothing.
  float time = 999;
  bool inputLastFrame = false;

  void ConfigForStart();
  void ConfigForStop() {}
  void SubmitPose(bool force);
  void ResetSDK();

  void Update() override;
  void VisitFields(engine::Fields& f) override;

  // The rotation that looks along `forward` flattened to the horizontal. Looking straight up or
  // down leaves no horizontal direction: the view's up vector flattened stands in, and failing
  // that `fallback`.
  static engine::Quaternion FacingAway(engine::Vector3 forward, engine::Vector3 up, engine::Quaternion fallback);

 private:
  void HitTest();
  void MoveIndicator();
  void DetectTap();
};
