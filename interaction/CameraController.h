#pragma once
// The base of camera controllers driven by the input manager: the per-frame Tick with the input
// triple, and the eased move of the pivot to a tapped floor point.
#include <memory>

#include "interaction/CameraSettings.h"
#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/tween/Ease.h"

namespace Kit::StandardCamera {

class CameraController : public engine::Component {
 public:
  engine::Ease transitionEase = engine::Ease::InOutSine;
  // A settings transition is running.
  bool tweeningCameraZoom = false;
  float distance = 5;
  // The pivot.
  engine::Ref<engine::Transform> root;
  // Duration of every transition, seconds.
  float cameraTransitionTime = 1;
  // A floor move is running.
  bool cameraLocked = false;
  SharedSettings<CameraSettings> defaultPreset;
  std::shared_ptr<CameraSettings> currentPreset;
  // A private copy of the default preset whose height is the live look-at height.
  CameraSettings targetSet;

  virtual void Tick(float x, float y, float scroll);
  // Moves the pivot to position over one transition; no dragging, zooming or tapping meanwhile.
  virtual void MoveCamera(const engine::Vector3& position);

  bool IsInteractive() const { return !cameraLocked && !tweeningCameraZoom; }

  void VisitFields(engine::Fields& f) override {
    f("distance", distance)("root", root)("cameraTransitionTime", cameraTransitionTime)("defaultPreset", defaultPreset);
  }
};

}  // namespace Kit::StandardCamera
