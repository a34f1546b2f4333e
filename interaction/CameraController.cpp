#include "interaction/CameraController.h"

#include "platform/tween/TransformTweens.h"

namespace Kit::StandardCamera {

void CameraController::Tick(float, float, float) {}

void CameraController::MoveCamera(const engine::Vector3& position) {
  engine::Transform* pivot = root.get();
  if (!pivot) return;
  engine::KillTweensOf(pivot);
  cameraLocked = true;
  engine::Ref<CameraController> self(this);
  engine::TweenMove(pivot, position, cameraTransitionTime).SetEase(transitionEase).OnComplete([self] {
    if (self) self->cameraLocked = false;
  });
}

}  // namespace Kit::StandardCamera
