#include "interaction/InteractionScene.h"

#include <memory>
#include <numbers>

#include "interaction/CameraScreenshotter.h"
#include "interaction/CameraSet.h"
#include "interaction/InputManager.h"
#include "interaction/InteractionManager.h"
#include "interaction/MobileInput.h"
#include "interaction/MouseRegister.h"
#include "interaction/OrbitalCamera.h"
#include "interaction/PCInput.h"
#include "interaction/SelectionManager.h"
#include "interaction/StandardInteraction.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"

namespace Kit::Interactions {

using engine::GameObject;
using Kit::StandardCamera::CameraSettings;
using Kit::StandardCamera::OrbitalCamera;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The showroom feel when nothing is focused.
std::shared_ptr<CameraSettings> ShowroomPreset() {
  auto p = std::make_shared<CameraSettings>();
  p->name = "Showroom";
  p->inertia = 4;          // a flick coasts for about a second
  p->smoothness = 12;      // the orbit follows the finger within a few frames
  p->xSensitivity = 3.5f;  // a full-width drag turns about half way round, a flick further
  p->ySensitivity = 1.8f;
  p->scrollSmoothness = 0.5f;
  p->scrollSensitivity = 1.5f;  // feedback 0.75: the zoom settles
  p->cameraHeight = 1.1f;
  return p;
}

// A camera of a set; it stays off until its set is made current.
engine::Camera* MakeCamera(const char* name, GameObject* parent) {
  GameObject* go = GameObject::Create(name, parent);
  go->tag = "MainCamera";
  auto* cam = go->AddComponent<engine::Camera>();
  cam->fieldOfView = 55;
  cam->nearClipPlane = 0.1f;
  cam->farClipPlane = 300;
  cam->SetEnabled(false);
  return cam;
}

}  // namespace

void BuildInteractionScene() {
  GameObject* interactionGo = GameObject::Create("Interaction");
  auto* interaction = interactionGo->AddComponent<InteractionManager>();
  auto* selection = interactionGo->AddComponent<SelectionManager>();
  auto* taps = interactionGo->AddComponent<StandardInteraction>();
  interaction->selectManager.Reset(selection);
  selection->interactionManager.Reset(interaction);
  taps->InteractionCore.Reset(interaction);
  taps->ignoreMask = 1 << engine::LayerMask::kIgnoreRaycast;
  taps->maxRayDistance = 200;
  taps->clickTimeTreshold = 0.35f;
  taps->tapDistanceTreshold = 0.03f;

  GameObject* inputGo = GameObject::Create("Input");
  inputGo->AddComponent<Kit::StandardInput::MouseRegister>();
  auto* mobile = inputGo->AddComponent<Kit::StandardInput::MobileInput>();
  auto* pc = inputGo->AddComponent<PCInput>();
  auto* input = inputGo->AddComponent<InputManager>();
  input->mobile.Reset(mobile);
  input->pc.Reset(pc);
  input->minimalDot = 0.7f;

  auto* cameras = GameObject::Create("CameraManager")->AddComponent<CameraManager>();
  // The showroom set: the orbital camera's pivot, its orbiting holder and the camera in it.
  GameObject* pivot = GameObject::Create("FPS Camera Set");
  GameObject* holder = GameObject::Create("CameraHolder", pivot);
  engine::Camera* camera = MakeCamera("FPS Camera", holder);
  cameras->normalCamSet->Root.Reset(pivot);
  cameras->normalCamSet->Camera.Reset(camera);
  cameras->normalCamSet->Screenshotter.Reset(camera->gameObject()->AddComponent<CameraScreenshotter>());
  taps->_camera.Reset(camera);
  // The configurator set.
  GameObject* aspRoot = GameObject::Create("ASP Camera Set");
  cameras->aspCamSet->Root.Reset(aspRoot);
  engine::Camera* aspCamera = MakeCamera("ASP Camera", aspRoot);
  cameras->aspCamSet->Camera.Reset(aspCamera);
  cameras->aspCamSet->Screenshotter.Reset(aspCamera->gameObject()->AddComponent<CameraScreenshotter>());

  auto* orbit = pivot->AddComponent<OrbitalCamera>();
  orbit->root.Reset(pivot->transform());
  orbit->camHolder.Reset(holder->transform());
  orbit->cam.Reset(camera->transform());
  orbit->selectManager.Reset(selection);
  orbit->interactionManager.Reset(interaction);
  orbit->cameraTransitionTime = 1.0f;
  orbit->defaultPreset.reset(ShowroomPreset());
  orbit->defaultSettings.defaultDistance = 6;
  orbit->defaultSettings.scrollLimits = {2.5f, 12};
  orbit->defaultSettings.yLock = {0.9f, 1.55f};
  orbit->distance = 6;
  orbit->posX = kPi;
  orbit->posY = 1.4f;
  orbit->idleRotationSpeed = 0.0012f;  // about 14 degrees a second once the visitor lets go
  input->cameraController.Reset(orbit);
  cameras->fpsCamera.Reset(orbit);
  // Inside a panorama: the camera turns in place at the sphere's centre, slower than in the hall,
  // and nearly all the way up and down.
  auto panorama = std::make_shared<CameraSettings>(*ShowroomPreset());
  panorama->name = "360";
  panorama->xSensitivity = 2.2f;
  panorama->ySensitivity = 1.4f;
  panorama->scrollSensitivity = 0;
  panorama->cameraHeight = 0;
  cameras->_360Settings.reset(panorama);
  cameras->_360SelSettings.defaultDistance = 0.05f;
  cameras->_360SelSettings.scrollLimits = {0.05f, 0.05f};
  cameras->_360SelSettings.yLock = {0.35f, 2.8f};
}

}  // namespace Kit::Interactions
