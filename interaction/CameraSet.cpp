/*
 * Switches which camera set renders and steers the showroom camera through its special views.
 * SetCurrentSet is the one place that changes the current set, and it tells listeners only after
 * the cameras have been switched. Awake queues the first switch for OnLateStart; while no set is
 * current, the camera and screenshotter getters return null. Enter360 saves the showroom settings
 * that Exit360 gives back, and in360_ marks that they are held.
 */
#include "interaction/CameraSet.h"

#include <cmath>
#include <numbers>

#include "core/Hub.h"
#include "core/InitManager.h"
#include "core/Stage.h"
#include "interaction/CameraSettings.h"
#include "interaction/Interactable.h"
#include "interaction/OrbitalCamera.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"

std::string CameraSet::DisplayName() const {
  if (Root) return Root->name;
  if (Camera) return Camera->gameObject()->name;
  return "(empty)";
}

void CameraManager::Awake() {
  Base::InstanceManifest::Register(this);
  engine::Ref<CameraManager> self(this);
  Base::InitManager<Client::Stage>::AddFunction(
      [self] {
        if (self) self->SetCurrentSet(self->normalCamSet);
      },
      Client::Stage::OnLateStart);
}

void CameraManager::SetCurrentSet(const std::shared_ptr<CameraSet>& set) {
  if (!set || !set->Camera) {
    engine::Log::Error("[CAM] camera set " + (set ? set->DisplayName() : std::string("(none)")) +
                       " has no camera; the current set stays");
    return;
  }
  // The old camera goes off before the new one goes on, so passing the set that is already current
  // leaves its camera enabled.
  if (current_ && current_->Camera) current_->Camera->SetEnabled(false);
  current_ = set;
  set->Camera->SetEnabled(true);
  OnCameraSetChanged.Invoke(set);
  engine::Log::Info("[CAM] camera set " + set->DisplayName());
}

engine::Camera* CameraManager::CurrentCamera() const { return current_ ? current_->Camera.get() : nullptr; }

engine::Component* CameraManager::CurrentScreenshotter() const {
  return current_ ? current_->Screenshotter.get() : nullptr;
}

void CameraManager::SetFPSCamera(float x, float y, float h, engine::Vector3 pos) {
  auto* camera = fpsCamera.get();
  if (!camera) return;
  // One NaN or infinity would spread into the camera's position, so the whole view is refused
  // rather than applied in part.
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(h) || !std::isfinite(pos.x) || !std::isfinite(pos.y) ||
      !std::isfinite(pos.z)) {
    engine::Log::Error("[CAM] a view with non-finite values is ignored");
    return;
  }
  camera->ForceCamera(pos, h, x, y);
}

void CameraManager::SetOffset(bool state) {
  if (auto* camera = fpsCamera.get()) camera->SetLocalOffset(state ? offset : engine::Vector3::zero());
}

void CameraManager::Enter360() {
  auto* camera = fpsCamera.get();
  if (!camera || !camera->root) return;
  // Entering again (another panorama) keeps the showroom feel saved the first time.
  if (!in360_) {
    auto [preset, limits] = camera->GetSettings();
    oldSettings = preset;
    // Saved by value, so the change of limits below cannot alter the saved ones.
    oldSelSettings = limits->Clone();
    in360_ = true;
  }
  camera->root->SetLocalEulerAngles(engine::Vector3::zero());
  camera->ChangeCameraSettings(_360Settings.shared(), _360SelSettings);
  camera->ForceCamera(camera->root->position(), 1.8f, std::numbers::pi_v<float>, std::numbers::pi_v<float>);
}

void CameraManager::Exit360() {
  auto* camera = fpsCamera.get();
  if (!camera) return;
  // Cleared whether or not there is a car to return to, so the next Enter360 saves the showroom
  // settings afresh.
  in360_ = false;
  // CurrentCar stays empty until it is assigned, and calling an empty std::function throws.
  Kit::Interactions::Selectable* car = CurrentCar ? CurrentCar() : nullptr;
  if (car && camera->root) {
    // With a current car the pivot goes back to it and the car's own limits apply, not the saved
    // oldSelSettings.
    camera->root->SetPosition(car->transform()->position());
    camera->ChangeCameraSettings(oldSettings, car->camSettings);
  } else {
    // No car to return to (deselected, or the showroom changed meanwhile): the saved limits.
    camera->ChangeCameraSettings(oldSettings, oldSelSettings);
  }
}
