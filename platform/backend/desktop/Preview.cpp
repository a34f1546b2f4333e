#include "platform/backend/desktop/Preview.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/backend/desktop/Primitives.h"
#include "platform/bundle/AssetBundle.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Player.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace engine::desktop {

namespace {

// World box around every drawn mesh; false when there is none.
bool SceneBounds(Bounds& out) {
  bool any = false;
  for (MeshRenderer* mr : MeshRenderer::All()) {
    if (!mr || !mr->isActiveAndEnabled() || !mr->GetComponent<MeshFilter>()) continue;
    Bounds b = mr->bounds();
    if (!any) {
      out = b;
      any = true;
    } else {
      out.Encapsulate(b);
    }
  }
  return any;
}

struct Orbit {
  Vector3 target;
  float yaw = 30.0f, pitch = 20.0f, distance = 5.0f, minDistance = 0.2f, maxDistance = 500.0f;

  void Apply(Transform* t) const {
    Quaternion q = Quaternion::Euler(pitch, yaw, 0);
    t->SetPosition(target - q * Vector3::forward() * distance);
    t->SetRotation(q);
  }
};

}  // namespace

int RunPreview(const std::string& bundlePath, const PreviewOptions& options) {
  auto backend = Backend::Create(options.window);
  if (!backend) return 1;
  AssetBundle* bundle = AssetBundle::LoadFromFile(bundlePath);
  if (!bundle || !bundle->isValid()) {
    Log::Errorf("[RENDER] the bundle {} could not be previewed: {}", bundlePath,
                bundle ? bundle->error() : std::string("not loaded"));
    return 1;
  }
  bool objectBundle = bundle->kind() == BundleKind::Object;
  if (objectBundle) {
    bundle->InstantiateMain();
  } else {
    auto paths = bundle->GetAllScenePaths();
    if (paths.empty()) {
      Log::Errorf("[RENDER] the bundle {} holds nothing to show", bundlePath);
      return 1;
    }
    SceneManager::LoadScene(paths.front(), LoadSceneMode::Additive);
  }
  Player::Step();  // the content's creation steps

  Bounds bounds{Vector3::zero(), Vector3::one()};
  SceneBounds(bounds);
  float radius = std::max(0.25f, bounds.extents.magnitude());

  GameObject* camGo = GameObject::Create("Preview Camera");
  camGo->tag = "MainCamera";
  auto* cam = camGo->AddComponent<Camera>();
  cam->nearClipPlane = std::max(0.01f, radius * 0.01f);
  cam->farClipPlane = radius * 200.0f;
  GameObject* sun = GameObject::Create("Preview Sun");
  auto* light = sun->AddComponent<Light>();
  light->type = LightType::Directional;
  light->intensity = 80000.0f;
  light->shadows = LightShadows::Soft;
  sun->transform()->SetEulerAngles({55, -35, 0});
  if (objectBundle) {
    GameObject* floor = GameObject::Create("Preview Floor");
    floor->transform()->SetPosition({bounds.center.x, bounds.min().y, bounds.center.z});
    floor->AddComponent<MeshFilter>()->SetSharedMesh(MakePlane(radius * 8.0f));
    auto floorMat = std::make_shared<Material>(Shaders::kStandard);
    floorMat->SetColor(Color(0.35f, 0.35f, 0.36f));
    floorMat->SetFloat(MaterialProps::kRoughness, 0.8f);
    auto* fr = floor->AddComponent<MeshRenderer>();
    fr->SetSharedMaterial(floorMat);
    fr->shadowCastingMode = ShadowCastingMode::Off;
  }

  Orbit orbit;
  orbit.target = bounds.center;
  orbit.distance = radius / std::tan(cam->fieldOfView * 0.5f * Mathf::Deg2Rad) * 1.1f;
  orbit.minDistance = radius * 0.2f;
  orbit.maxDistance = radius * 50.0f;
  orbit.Apply(camGo->transform());
  Ref<GameObject> camRef(camGo);
  uint64_t hook = Player::AddHook(FramePhase::Tweens, [&] {
    if (!camRef) return;
    if (Input::GetMouseButton(0)) {
      Vector2 d = Input::mousePositionDelta();
      orbit.yaw += d.x * 0.3f;
      orbit.pitch = std::clamp(orbit.pitch - d.y * 0.3f, -85.0f, 85.0f);
    }
    float wheel = Input::mouseScrollDelta().y;
    if (wheel != 0.0f) orbit.distance = std::clamp(orbit.distance * std::pow(0.9f, wheel), orbit.minDistance, orbit.maxDistance);
    orbit.Apply(camRef->transform());
  });

  for (int n = 0; !backend->quitRequested() && (options.frames < 0 || n < options.frames); ++n) Player::Frame();
  int code = 0;
  if (!options.screenshot.empty() && !backend->Screenshot(options.screenshot)) code = 1;
  Player::RemoveHook(hook);
  return code;
}

}  // namespace engine::desktop
