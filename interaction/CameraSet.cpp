#include "interaction/CameraSet.h"

#include <cmath>

#include "core/Hub.h"
#include "core/InitManager.h"
#include "core/Stage.h"
#include "interaction/CameraSettings.h"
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
  engine::Camera* cam = normalCamSet ? normalCamSet->Camera.get() : nullptr;
  if (!cam) return;
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(h) || !std::isfinite(pos.x) || !std::isfinite(pos.y) ||
      !std::isfinite(pos.z)) {
    engine::Log::Error("[CAM] a view with non-finite values is ignored");
    return;
  }
  const engine::Vector3 direction = Kit::StandardCamera::CalculateCameraPos(x, y, 1, 1, 1).direction;
  engine::Transform* t = cam->transform();
  t->SetPosition(pos + engine::Vector3::up() * h);
  t->SetRotation(engine::Quaternion::LookRotation(-direction));
}
