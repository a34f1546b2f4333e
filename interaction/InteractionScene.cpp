#include "interaction/InteractionScene.h"

#include "interaction/CameraSet.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"

namespace Kit::Interactions {

namespace {

// A camera set under its own root. Its camera stays off until the set is made current.
void BuildCameraSet(CameraSet& set, const char* rootName, const char* cameraName) {
  auto* root = engine::GameObject::Create(rootName);
  auto* camGo = engine::GameObject::Create(cameraName, root);
  camGo->tag = "MainCamera";
  auto* cam = camGo->AddComponent<engine::Camera>();
  cam->fieldOfView = 55.0f;
  cam->nearClipPlane = 0.1f;
  cam->farClipPlane = 300.0f;
  cam->SetEnabled(false);
  set.Root.Reset(root);
  set.Camera.Reset(cam);
}

}  // namespace

void BuildInteractionScene() {
  auto* go = engine::GameObject::Create("CameraManager");
  auto* manager = go->AddComponent<CameraManager>();
  BuildCameraSet(*manager->normalCamSet, "FPS Camera Set", "FPS Camera");
  BuildCameraSet(*manager->aspCamSet, "ASP Camera Set", "ASP Camera");
}

}  // namespace Kit::Interactions
