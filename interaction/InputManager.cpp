/*
 * Connects touch input, tap detection and floor taps to the camera. Start does the wiring and
 * skips any part that is absent; from then on the touch provider's events arrive in
 * UpdateController, which drops them while a hold is set. Floor taps take a separate path, from
 * the interaction manager straight to MoveCamera.
 */
#include "interaction/InputManager.h"

#include "core/Hub.h"
#include "interaction/CameraController.h"
#include "interaction/InteractionManager.h"
#include "interaction/MobileInput.h"
#include "interaction/MouseRegister.h"
#include "interaction/PCInput.h"
#include "interaction/StandardInteraction.h"
#include "platform/physics/Physics.h"

InputManager::InputManager() {
  OnInput.Add([](float, float, float) {});
}

void InputManager::Awake() { Base::InstanceManifest::Register(this); }

void InputManager::Start() {
  engine::Ref<InputManager> self(this);
  if (auto* m = mobile.get()) {
    subscription_ = m->OnInput().Add([self](float x, float y, float z) {
      if (self) self->UpdateController(x, y, z);
    });
    // The register is looked up on every call, not kept; without one, no touch counts as valid.
    m->ValidTouch = [] {
      auto* reg = Platform::P::MouseRegister();
      return reg && reg->IsValid;
    };
  }
  if (auto* taps = Platform::P::StandardInteraction()) {
    taps->ValidInput = [] {
      auto* reg = Platform::P::MouseRegister();
      return reg && reg->IsValid;
    };
  }
  if (auto* interaction = Platform::P::InteractionManager()) {
    interaction->RegisterInteractHandler<Kit::Interactions::Floor>(
        [self](Kit::Interactions::Floor*, const engine::RaycastHit& hit) {
          if (!self) return;
          // For a unit normal the dot product is the cosine of the slope: at the default 0.7, a
          // floor tilted 45 degrees (0.707) passes and one tilted 46 (0.695) is refused.
          if (engine::Vector3::Dot(engine::Vector3::up(), hit.normal) <= self->minimalDot) return;
          if (auto* controller = self->cameraController.get()) controller->MoveCamera(hit.point);
        });
  }
}

void InputManager::OnDestroy() {
  // A token of 0 means Start made no subscription, so there is nothing to remove.
  if (auto* m = mobile.get(); m && subscription_) m->OnInput().Remove(subscription_);
}

void InputManager::UpdateController(float x, float y, float z) {
  if (!active()) return;
  OnInput.Invoke(x, y, z);
  if (auto* controller = cameraController.get()) controller->Tick(x, y, z);
}
