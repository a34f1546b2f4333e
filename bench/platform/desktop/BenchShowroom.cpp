/*
 * Builds and tears down the scene the desktop benchmarks share. Build creates the offscreen
 * backend first, then loads the hall and the cars from generated bundles, adds camera, sun and
 * interface, and steps the player so that measuring starts on a settled scene. When the backend or
 * the hall is missing it marks the benchmark skipped and returns early with `ok` still false.
 * Callers check `ok` before using the pointers, and hand the showroom to TearDown in either case.
 */
#include "bench/platform/desktop/BenchShowroom.h"

#include "platform/backend/desktop/Gpu.h"
#include "platform/backend/desktop/SceneRenderer.h"
#include "platform/bundle/AssetBundle.h"
#include "platform/core/GameObject.h"
#include "platform/core/Player.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/Light.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "tests/support/DemoContent.h"

namespace benchshowroom {

using namespace engine;

namespace {
constexpr const char* kCars[] = {"car_bmw_x5.glb",        "car_ford_transit.glb",   "car_hyundai_tucson.glb",
                                 "car_porsche_911.glb",   "car_skoda_fabia.glb",    "car_skoda_kodiaq.glb",
                                 "car_skoda_octavia.glb", "car_toyota_corolla.glb", "car_vw_golf.glb",
                                 "car_vw_passat.glb"};
}  // namespace

Showroom Build(benchmark::State& state) {
  Showroom s;
  desktop::BackendOptions o;
  o.offscreen = true;
  o.width = 1280;
  o.height = 720;
  s.backend = desktop::Backend::Create(o);
  if (!s.backend) {
    state.SkipWithError("no display or GLX context for offscreen rendering");
    return s;
  }
  const auto hall = testsupport::DemoBundle("env_hall_large.glb");
  if (hall.empty()) {
    state.SkipWithError("vellmora-contentgen wrote no showroom bundle");
    return s;
  }
  AssetBundle* env = AssetBundle::LoadFromFile(hall.string());
  auto paths = env->GetAllScenePaths();
  if (!paths.empty()) SceneManager::LoadSceneNow(paths.front(), LoadSceneMode::Additive);
  for (int i = 0; i < 10; ++i) {
    const auto path = testsupport::DemoBundle(kCars[i]);
    // A missing or unloadable car is passed over, so the loop goes on and the count taken at the
    // end decides whether the scene is usable.
    if (path.empty()) continue;
    GameObject* car = AssetBundle::LoadFromFile(path.string())->InstantiateMain();
    if (!car) continue;
    // Two rows of five, 4 units apart: car 7 has 7 % 5 = 2, so x = 2 * 4 - 8 = 0, and it stands in
    // the back row at z = 11.
    car->transform()->SetPosition({static_cast<float>(i % 5) * 4.0f - 8.0f, 0, i < 5 ? 4.0f : 11.0f});
    s.cars.push_back(car);
  }
  GameObject* camGo = GameObject::Create("Camera");
  camGo->tag = "MainCamera";
  s.camera = camGo->AddComponent<Camera>();
  s.camera->farClipPlane = 300;
  camGo->transform()->SetPosition({0, 3, -8});
  camGo->transform()->SetEulerAngles({12, 0, 0});
  GameObject* sunGo = GameObject::Create("Sun");
  auto* sun = sunGo->AddComponent<Light>();
  sun->type = LightType::Directional;
  sun->intensity = 80000;
  sun->shadows = LightShadows::Soft;
  sunGo->transform()->SetEulerAngles({50, -30, 0});
  GameObject* canvasGo = GameObject::Create("Canvas");
  canvasGo->AddComponent<ui::Canvas>();
  ui::RectTransform::Of(canvasGo);
  GameObject* panel = GameObject::Create("Panel", canvasGo);
  ui::RectTransform::Of(panel)->Set({0, 0}, {1, 0}, {0, 0}, {0, 80}, {0.5f, 0});
  panel->AddComponent<ui::Image>()->SetColor(Color(0, 0, 0, 0.5f));
  GameObject* text = GameObject::Create("Label", panel);
  ui::RectTransform::Of(text)->Stretch();
  s.label = text->AddComponent<ui::Text>();
  s.label->SetFontSize(28);
  s.label->SetColor(Color::white());
  s.label->SetText("Škoda Octavia <b>Style</b> 2.0 TDI");
  // Creation steps and the first frames (shader compilation) out of the measurement.
  for (int i = 0; i < 5; ++i) Player::Step();
  // Stepping only submits work to the GPU; waiting here keeps the warm-up frames from running on
  // into the caller's first timed iteration.
  s.backend->gpu().Finish();
  s.ok = s.cars.size() == 10;
  if (!s.ok) state.SkipWithError("not every generated car loaded");
  return s;
}

// Also accepts a showroom whose Build stopped early, as resetting an empty backend does nothing.
// The backend goes last, after the bundles and the player state; the camera, car and label
// pointers must not be used afterwards.
void TearDown(Showroom& s) {
  AssetBundle::UnloadAllAssetBundles(true);
  Player::Reset();
  s.backend.reset();
}

}  // namespace benchshowroom
