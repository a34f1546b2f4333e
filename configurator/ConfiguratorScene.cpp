#include "configurator/ConfiguratorScene.h"

#include <algorithm>

#include "configurator/AspCamera.h"
#include "configurator/AspManager.h"
#include "configurator/Configurator.h"
#include "interaction/CameraSet.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"

namespace {

using engine::GameObject;

// The configurator camera's rig: the rig is placed on the height arc and turned towards the car,
// the offset below it shifts the picture, and the set's camera hangs under the offset.
ASP::CameraController* BuildCameraRig(CameraManager* cameras) {
  GameObject* root = cameras && cameras->aspCamSet ? cameras->aspCamSet->Root.get() : nullptr;
  if (!root) root = GameObject::Create("ASP Camera Set");
  GameObject* rig = GameObject::Create("ASP Camera Rig", root);
  GameObject* offset = GameObject::Create("ASP Camera Offset", rig);
  engine::Camera* camera = cameras && cameras->aspCamSet ? cameras->aspCamSet->Camera.get() : nullptr;
  if (camera) camera->transform()->SetParent(offset->transform(), false);

  auto* cam = rig->AddComponent<ASP::CameraController>();
  cam->_camera = rig->transform();
  cam->cameraOffsetTransform = offset->transform();
  // The camera rides at distance² from the stand (the stand stands at the world origin): 4.8 m to
  // 10.2 m, from 60 degrees above the horizon's normal down to almost level.
  cam->distanceMin = 2.2f;
  cam->distanceMax = 3.2f;
  cam->minVerticalAngle = 1.05f;
  cam->maxVerticalAngle = 1.5f;
  cam->defaultDistance = 2.6f;
  cam->defaultVertical = 1.3f;
  cam->defaultHorizontal = 0.65f;  // the front three-quarter view
  cam->distance = cam->defaultDistance;
  cam->horizontal = cam->defaultHorizontal;
  cam->horizontalSensitivity = 3.5f;  // a full-width drag turns the stand by about half a turn
  cam->verticalSensitivity = 1.2f;
  cam->pinchSensitivity = 0.4f;
  // Vertical input fades to a fifth near either end of the arc, so the camera settles there.
  cam->smoothClamp =
      engine::EaseCurve([](float t) { return std::clamp(0.2f + 0.8f * std::min(t, 1 - t) * 6, 0.2f, 1.0f); });
  cam->rotationSmoothness = 8;
  cam->verticalInertia = 10;
  cam->horizontalInertia = 10;
  cam->pinchInertia = 10;
  cam->axisByTouchPos = false;
  cam->targetX = 0.65f;
  cam->targetY = 1.3f;
  cam->targetDis = 2.6f;
  cam->animationTime = 1.0f;
  cam->animationEase = engine::EaseCurve(engine::Ease::InOutQuad);
  cam->cameraTargetOffset = {0, 0.75f, 0};
  cam->cameraEntryBinds = {{0, 2.6f, 0, 0}, {1, 2.75f, 0, 0.1f}, {2, 2.6f, 0, 0}};
  return cam;
}

}  // namespace

void BuildConfiguratorScene() {
  GameObject::Create("Configurator")->AddComponent<Configurator>();

  auto* cameras = engine::SceneManager::FindObjectOfType<CameraManager>(true);
  ASP::CameraController* cam = BuildCameraRig(cameras);
  auto* asp = GameObject::Create("ASP_Manager")->AddComponent<ASP_Manager>();
  asp->cameraController = cam;
  asp->defaultCarColor = {0.55f, 0.02f, 0.02f, 1};
  if (cameras && cameras->aspCamSet) asp->cameraScreenshotter = cameras->aspCamSet->Screenshotter;
}
