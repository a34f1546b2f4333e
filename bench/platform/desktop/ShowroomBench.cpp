// A showroom-sized scene (the large hall with the ten generated cars) drawn offscreen:
//  - mirroring the engine's scene into Filament with nothing changed, against the engine's own
//    frame (goal: mirroring adds at most 20 %);
//  - whole frames at 1280x720 with post-processing on, against the same frames with it off;
//  - a bounded soak (VELLMORA_SOAK_SECONDS, 60 by default) that moves the camera, repaints a car
//    and changes a label every frame, printing resident memory over time and its end-to-start
//    ratio (goal: flat within 5 %).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "platform/backend/desktop/Backend.h"
#include "platform/backend/desktop/Gpu.h"
#include "platform/backend/desktop/SceneRenderer.h"
#include "platform/bundle/AssetBundle.h"
#include "platform/core/GameObject.h"
#include "platform/core/Player.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "tests/platform/desktop/GeneratedBundles.h"

namespace {

using namespace engine;
using engine::desktop::rendertest::GeneratedBundle;

constexpr const char* kCars[] = {"car_bmw_x5.glb",     "car_ford_transit.glb",  "car_hyundai_tucson.glb",
                                 "car_porsche_911.glb", "car_skoda_fabia.glb",   "car_skoda_kodiaq.glb",
                                 "car_skoda_octavia.glb", "car_toyota_corolla.glb", "car_vw_golf.glb",
                                 "car_vw_passat.glb"};

struct Showroom {
  std::unique_ptr<desktop::Backend> backend;
  Camera* camera = nullptr;
  std::vector<GameObject*> cars;
  ui::Text* label = nullptr;
  bool ok = false;
};

// The hall, ten cars in two rows, a sun, a camera and a small interface.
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
  const auto hall = GeneratedBundle("env_hall_large.glb");
  if (hall.empty()) {
    state.SkipWithError("vellmora-contentgen wrote no showroom bundle");
    return s;
  }
  AssetBundle* env = AssetBundle::LoadFromFile(hall.string());
  auto paths = env->GetAllScenePaths();
  if (!paths.empty()) SceneManager::LoadSceneNow(paths.front(), LoadSceneMode::Additive);
  for (int i = 0; i < 10; ++i) {
    const auto path = GeneratedBundle(kCars[i]);
    if (path.empty()) continue;
    GameObject* car = AssetBundle::LoadFromFile(path.string())->InstantiateMain();
    if (!car) continue;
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
  s.backend->gpu().Finish();
  s.ok = s.cars.size() == 10;
  if (!s.ok) state.SkipWithError("not every generated car loaded");
  return s;
}

void TearDown(Showroom& s) {
  AssetBundle::UnloadAllAssetBundles(true);
  Player::Reset();
  s.backend.reset();
}

// The engine's frame without drawing: the same scene, the renderer step left out.
void BM_EngineFrame_10Cars(benchmark::State& state) {
  Showroom s = Build(state);
  if (!s.ok) return TearDown(s);
  auto render = Camera::renderBackend;
  Camera::renderBackend = nullptr;
  for (auto _ : state) Player::Step();
  Camera::renderBackend = render;
  TearDown(s);
}
BENCHMARK(BM_EngineFrame_10Cars)->Unit(benchmark::kMicrosecond);

// Bringing Filament up to date with that scene when nothing changed (no drawing).
void BM_Mirror_10Cars_Unchanged(benchmark::State& state) {
  Showroom s = Build(state);
  if (!s.ok) return TearDown(s);
  for (auto _ : state) s.backend->scene().Sync();
  state.counters["renderables"] = static_cast<double>(s.backend->scene().renderableCount());
  TearDown(s);
}
BENCHMARK(BM_Mirror_10Cars_Unchanged)->Unit(benchmark::kMicrosecond);
// Against the engine's own frame of a scene where nothing updates (a fraction of a microsecond),
// printed for reference; the goal below is what mirroring adds to a whole frame.
RATIO("BM_Mirror_10Cars_Unchanged", "BM_EngineFrame_10Cars");

// A whole frame at 1280x720 (engine frame, mirroring, drawing, waiting for the GPU).
void Frames720(benchmark::State& state, bool post) {
  Showroom s = Build(state);
  if (!s.ok) return TearDown(s);
  s.backend->options().postProcessing = post;
  for (int i = 0; i < 3; ++i) Player::Step();
  s.backend->gpu().Finish();
  for (auto _ : state) {
    Player::Step();
    s.backend->gpu().Finish();
  }
  TearDown(s);
}
void BM_Frame720_PostProcessingOff(benchmark::State& state) { Frames720(state, false); }
void BM_Frame720_PostProcessingOn(benchmark::State& state) { Frames720(state, true); }
BENCHMARK(BM_Frame720_PostProcessingOff)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Frame720_PostProcessingOn)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
RATIO("BM_Frame720_PostProcessingOn", "BM_Frame720_PostProcessingOff");
RATIO("BM_Mirror_10Cars_Unchanged", "BM_Frame720_PostProcessingOff", 0.20);

double ResidentMiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Frames for a bounded time with a little of everything changing each frame.
void BM_MemorySoak(benchmark::State& state) {
  Showroom s = Build(state);
  if (!s.ok) return TearDown(s);
  const char* env = std::getenv("VELLMORA_SOAK_SECONDS");
  const double seconds = env ? std::max(5.0, std::atof(env)) : 60.0;
  using Clock = std::chrono::steady_clock;
  MeshRenderer* body = nullptr;
  for (MeshRenderer* mr : s.cars[6]->GetComponentsInChildren<MeshRenderer>(true))
    if (mr->gameObject()->name == "Body") body = mr;
  double baseline = 0, last = 0, peak = 0;
  long frames = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    auto nextReport = start;
    // The first tenth settles caches and pools; the baseline is taken after it.
    const auto settle = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds * 0.1));
    bool settled = false;
    while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
      const float t = static_cast<float>(frames) * 0.02f;
      s.camera->transform()->SetPosition({std::sin(t) * 6.0f, 3, -8 + std::cos(t) * 2.0f});
      if (body) body->material()->SetColor(Color(0.5f + 0.5f * std::sin(t), 0.2f, 0.5f + 0.5f * std::cos(t)));
      s.label->SetText("Škoda Octavia " + std::to_string(frames % 1000) + " Kč");
      Player::Step();
      ++frames;
      const auto now = Clock::now();
      if (!settled && now >= settle) {
        s.backend->gpu().Finish();
        baseline = ResidentMiB();
        settled = true;
      }
      if (now >= nextReport) {
        last = ResidentMiB();
        peak = std::max(peak, last);
        std::printf("soak %6.1f s: %ld frames, resident %.1f MiB\n",
                    std::chrono::duration<double>(now - start).count(), frames, last);
        std::fflush(stdout);
        nextReport = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds / 12));
      }
    }
    s.backend->gpu().Finish();
    last = ResidentMiB();
  }
  const double ratio = baseline > 0 ? last / baseline : 0;
  state.counters["rss_start_MiB"] = baseline;
  state.counters["rss_end_MiB"] = last;
  state.counters["rss_peak_MiB"] = peak;
  std::printf("ratio soak_resident_end / soak_resident_after_settling = %.3f (goal <= 1.05: %s), %ld frames\n",
              ratio, ratio <= 1.05 ? "met" : "NOT met", frames);
  TearDown(s);
}
BENCHMARK(BM_MemorySoak)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
