/*
 * Builds the objects of the AR mode in code and wires them together, with the content and both
 * back-ends switched off. The two camera sets hang under one rig and share a single placement and
 * car mount, so they are meant to be active one at a time; ARManager sees to that. The content
 * stands beside the rig and not under it, which lets the rig be scaled without touching the car.
 * The manager's references are filled last, once the objects exist.
 */
#include "ar/ARScene.h"

#include <cmath>
#include <memory>
#include <vector>

#include "ar/ARGestures.h"
#include "ar/ARManager.h"
#include "ar/InstantPlacementController.h"
#include "ar/Placer.h"
#include "ar/PlaneSessionStarter.h"
#include "platform/ar/CameraBackground.h"
#include "platform/ar/InstantTracker.h"
#include "platform/ar/PlaneFramework.h"
#include "platform/ar/VirtualDevice.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

using engine::GameObject;
using engine::Vector3;

namespace {

// A flat ring just above the floor, seen from above.
std::shared_ptr<engine::Mesh> Ring(float inner, float outer, int segments) {
  // Vertices come in pairs, inner then outer. The last pair repeats the place of the first, so the
  // closing quad needs no wrapped index: 48 segments give 98 vertices and 288 indices.
  std::vector<Vector3> vertices, normals;
  std::vector<uint32_t> indices;
  for (int i = 0; i <= segments; ++i) {
    const float a = 2 * engine::Mathf::PI * static_cast<float>(i) / static_cast<float>(segments);
    const Vector3 dir{std::sin(a), 0, std::cos(a)};
    vertices.push_back(dir * inner + Vector3{0, 0.01f, 0});
    vertices.push_back(dir * outer + Vector3{0, 0.01f, 0});
    normals.insert(normals.end(), {Vector3::up(), Vector3::up()});
  }
  for (int i = 0; i < segments; ++i) {
    // Segment 0 joins inner 0, outer 1, next outer 3 and next inner 2 as triangles 0-1-3 and
    // 0-3-2.
    const auto a = static_cast<uint32_t>(2 * i);
    // Clockwise seen from above.
    indices.insert(indices.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
  }
  auto mesh = std::make_shared<engine::Mesh>("PlacementIndicator");
  mesh->SetVertices(std::move(vertices));
  mesh->SetNormals(std::move(normals));
  mesh->SetTriangles(std::move(indices));
  return mesh;
}

// The band is the outer quarter of the radius: 0.6 gives a ring from 0.45 to 0.6. It is returned
// hidden.
GameObject* Indicator(const char* name, engine::Transform* parent, float radius) {
  GameObject* go = GameObject::Create(name, parent);
  go->AddComponent<engine::MeshFilter>()->SetSharedMesh(Ring(radius * 0.75f, radius, 48));
  // Opaque and glowing: it stays in front of the camera image, and shows in any light.
  auto material = std::make_shared<engine::Material>();
  material->name = "PlacementIndicator";
  material->SetColor({1, 1, 1, 1});
  material->SetColor(engine::MaterialProps::kEmissionColor, {1, 1, 1, 1});
  go->AddComponent<engine::MeshRenderer>()->SetSharedMaterials({material});
  go->SetActive(false);
  return go;
}

// A back-end's device camera: it stays off until its set is made current.
engine::Camera* DeviceCamera(const char* name, GameObject* set) {
  GameObject* go = GameObject::Create(name, set);
  go->tag = "MainCamera";
  auto* cam = go->AddComponent<engine::Camera>();
  cam->fieldOfView = 55;
  cam->nearClipPlane = 0.05f;
  cam->farClipPlane = 200;
  cam->SetEnabled(false);
  go->AddComponent<engine::ar::VirtualDevice>();
  return cam;
}

// Each set gets its own component, bound to its own camera but to the shared content, target and
// rig. As it sits on the set's root, it rests while that set is inactive.
ARGestures* Gestures(GameObject* set, engine::Camera* cam, GameObject* content, engine::Transform* target,
                     engine::Transform* rig) {
  auto* g = set->AddComponent<ARGestures>();
  g->cam.Reset(cam);
  g->content.Reset(content);
  g->moveTarget.Reset(target);
  g->rig.Reset(rig);
  g->dampening = 10;
  return g;
}

}  // namespace

// Nothing is looked up or reused, so a second call would add a second manager and a second rig.
void BuildARScene() {
  auto* manager = GameObject::Create("ARManager")->AddComponent<ARManager>();

  // The content: the placement (moved to the chosen pose) holding the car's mount, the indicator,
  // and a light of its own, since the showroom's lamps are hidden while AR is on.
  GameObject* root = GameObject::Create("AR Content");
  GameObject* placement = GameObject::Create("Placement", root);
  GameObject* mount = GameObject::Create("Car Mount", placement);
  // Hidden separately from the content root, so switching AR on does not show the car by itself.
  // ARGestures also takes no input until the mount is active.
  mount->SetActive(false);
  // A sibling of the placement, so moving the car does not carry the ring along.
  GameObject* indicator = Indicator("Placement Indicator", root->transform(), 0.6f);
  auto* light = GameObject::Create("AR Light", root)->AddComponent<engine::Light>();
  light->type = engine::LightType::Directional;
  light->intensity = 4000;
  light->transform()->SetLocalRotation(engine::Quaternion::Euler(50, -30, 0));
  // ARManager::InitializeSDK shows this root and StopSession hides it again.
  root->SetActive(false);

  // Scaling this rig stretches the device's movement: at scale 2 one step of the visitor covers
  // twice the distance in the scene, so the car, which is outside it, looks half as large.
  GameObject* rig = GameObject::Create("AR Rig");

  // The plane framework's set.
  GameObject* planeRoot = GameObject::Create("AR Plane Set", rig);
  auto* session = planeRoot->AddComponent<engine::ar::ARSession>();
  // Off at first, like the camera background below; the starter is handed both.
  session->SetEnabled(false);
  auto* planes = planeRoot->AddComponent<engine::ar::ARPlaneManager>();
  engine::Camera* planeCam = DeviceCamera("AR Camera", planeRoot);
  auto* background = planeCam->gameObject()->AddComponent<engine::ar::ARCameraBackground>();
  background->SetEnabled(false);
  auto* placer = planeRoot->AddComponent<Placer>();
  placer->session.Reset(session);
  placer->cam.Reset(planeCam);
  placer->planeManager.Reset(planes);
  placer->indicator.Reset(indicator);
  // Placement as target and mount as root: the instant tracker's set below receives the same two,
  // so either back-end works on the same car.
  placer->target.Reset(placement->transform());
  placer->root.Reset(mount);
  placer->contentScale = 1;
  auto* starter = planeRoot->AddComponent<PlaneSessionStarter>();
  starter->arCam.Reset(planeCam);
  starter->session.Reset(session);
  starter->camBcg.Reset(background);
  starter->placer.Reset(placer);
  Gestures(planeRoot, planeCam, mount, placement->transform(), rig->transform());
  // Switched off once its components are wired; ARManager turns the set on when it picks this
  // back-end.
  planeRoot->SetActive(false);

  // The instant tracker's set; its camera image is always on.
  GameObject* instantRoot = GameObject::Create("AR Instant Set", rig);
  engine::Camera* instantCam = DeviceCamera("AR Instant Camera", instantRoot);
  instantCam->gameObject()->AddComponent<engine::ar::ARCameraBackground>();
  auto* tracker = instantRoot->AddComponent<engine::ar::InstantTracker>();
  tracker->deviceCamera.Reset(instantCam);
  tracker->trackable.Reset(placement->transform());
  // The indicator: a ring on the floor ahead, carried with the device while the tracker looks.
  GameObject* instantIndicator = Indicator("Instant Indicator", instantCam->transform(), 0.25f);
  // In the camera's own space, 0.4 down at 2 ahead is about 11 degrees below the line of sight,
  // inside the 55 degree view.
  instantIndicator->transform()->SetLocalPosition({0, -0.4f, 2.0f});
  auto* instant = instantRoot->AddComponent<InstantPlacementController>();
  instant->tracker.Reset(tracker);
  instant->distance = 1.5f;
  instant->indicator.Reset(instantIndicator);
  instant->root.Reset(mount);
  instant->contentScale = 1;
  Gestures(instantRoot, instantCam, mount, placement->transform(), rig->transform());
  instantRoot->SetActive(false);

  manager->root.Reset(root);
  // Must be set before the manager's Start, which reads it once to hand it to the content manager.
  manager->carMount.Reset(mount->transform());
  manager->rig.Reset(rig->transform());
  // The set objects already exist, made by the manager's member initialisers, so just their fields
  // are filled here.
  manager->planeSet->Root.Reset(planeRoot);
  manager->planeSet->Camera.Reset(planeCam);
  manager->planeLogic.Reset(placer);
  manager->instantSet->Root.Reset(instantRoot);
  manager->instantSet->Camera.Reset(instantCam);
  manager->instantLogic.Reset(instant);
  manager->startFadeDistance = 0.3f;
  manager->fadeDistance = 0.8f;
  // The length of a (1, 1, 1) scale, so the label reads 1:1 after StartAR has reset the rig.
  manager->planeReferenceScale = std::sqrt(3.0f);
}
