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
#include "platform/render/Screen.h"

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

PreviewStage StagePreview(bool floor, float yaw, float pitch) {
  PreviewStage stage;
  Bounds bounds{Vector3::zero(), Vector3::one()};
  SceneBounds(bounds);
  stage.target = bounds.center;
  // Real-scale content runs from a few millimetres (a key fob) to a building: the framing follows
  // the content, with a floor only against degenerate (empty or point-sized) bounds.
  stage.radius = std::max(1e-4f, bounds.extents.magnitude());

  GameObject* camGo = GameObject::Create("Preview Camera");
  camGo->tag = "MainCamera";
  auto* cam = camGo->AddComponent<Camera>();
  cam->nearClipPlane = stage.radius * 0.05f;
  cam->farClipPlane = stage.radius * 200.0f;
  stage.camera = cam;
  GameObject* sunGo = GameObject::Create("Preview Sun");
  auto* light = sunGo->AddComponent<Light>();
  light->type = LightType::Directional;
  light->intensity = 80000.0f;
  light->shadows = LightShadows::Soft;
  sunGo->transform()->SetEulerAngles({55, -35, 0});
  stage.sun = light;
  if (floor) {
    GameObject* floorGo = GameObject::Create("Preview Floor");
    // A little below the content's lowest point: a flat model lying on the floor would otherwise
    // share its depth and the two would fight in stripes. The gap is far above the depth buffer's
    // resolution at the framing distance and far below what the eye sees.
    const float gap = stage.radius * 0.004f;
    floorGo->transform()->SetPosition({bounds.center.x, bounds.min().y - gap, bounds.center.z});
    floorGo->AddComponent<MeshFilter>()->SetSharedMesh(MakePlane(stage.radius * 8.0f));
    auto floorMat = std::make_shared<Material>(Shaders::kStandard);
    floorMat->SetColor(Color(0.35f, 0.35f, 0.36f));
    floorMat->SetFloat(MaterialProps::kRoughness, 0.8f);
    auto* fr = floorGo->AddComponent<MeshRenderer>();
    fr->SetSharedMaterial(floorMat);
    fr->shadowCastingMode = ShadowCastingMode::Off;
    stage.floor = floorGo;
  }
  // The content's sphere fits the narrower of the two fields of view (portrait windows too).
  const float aspect =
      Screen::height > 0 ? static_cast<float>(Screen::width) / static_cast<float>(Screen::height) : 1.0f;
  const float halfV = cam->fieldOfView * 0.5f * Mathf::Deg2Rad;
  const float halfH = std::atan(std::tan(halfV) * aspect);
  stage.distance = stage.radius / std::sin(std::min(halfV, halfH)) * 1.02f;
  Orbit orbit;
  orbit.target = stage.target;
  orbit.yaw = yaw;
  orbit.pitch = pitch;
  orbit.distance = stage.distance;
  orbit.Apply(camGo->transform());
  return stage;
}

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
    const std::string path = bundle->defaultScenePath();
    if (path.empty()) {
      Log::Errorf("[RENDER] the bundle {} holds nothing to show", bundlePath);
      return 1;
    }
    SceneManager::LoadScene(path, LoadSceneMode::Additive);
  }
  Player::Step();  // the content's creation steps

  PreviewStage stage = StagePreview(objectBundle);
  GameObject* camGo = stage.camera->gameObject();
  Orbit orbit;
  orbit.target = stage.target;
  orbit.distance = stage.distance;
  orbit.minDistance = stage.radius * 0.2f;
  orbit.maxDistance = stage.radius * 50.0f;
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
    if (wheel != 0.0f)
      orbit.distance = std::clamp(orbit.distance * std::pow(0.9f, wheel), orbit.minDistance, orbit.maxDistance);
    orbit.Apply(camRef->transform());
  });

  for (int n = 0; !backend->quitRequested() && (options.frames < 0 || n < options.frames); ++n) Player::Frame();
  int code = 0;
  if (!options.screenshot.empty() && !backend->Screenshot(options.screenshot)) code = 1;
  Player::RemoveHook(hook);
  return code;
}

}  // namespace engine::desktop
