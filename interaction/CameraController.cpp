/*
 * Moves the pivot with an eased tween and keeps cameraLocked set from the call until the tween
 * completes; the base Tick does nothing.
 */
#include "interaction/CameraController.h"

#include "platform/core/Log.h"
#include "platform/tween/TransformTweens.h"

namespace Kit::StandardCamera {

void CameraController::Tick(float, float, float) {}

void CameraController::MoveCamera(const engine::Vector3& position) {
  engine::Transform* pivot = root.get();
  if (!pivot) return;
  // Earlier tweens are killed first, so two never pull the pivot at once.
  engine::KillTweensOf(pivot);
  engine::Log::Infof("[CAM] MoveCamera to ({:.2f}, {:.2f}, {:.2f})", position.x, position.y, position.z);
  cameraLocked = true;
  engine::Ref<CameraController> self(this);
  engine::TweenMove(pivot, position, cameraTransitionTime).SetEase(transitionEase).OnComplete([self] {
    if (self) self->cameraLocked = false;
  });
}

}  // namespace Kit::StandardCamera
