// A still showroom in a window (the large hall with ten generated cars, a sun, a label) at the
// application's default window size, on the display's OpenGL (llvmpipe under a private Xvfb
// here):
//  - the idle window at the 60 frames a second the application asks for: the processor time the
//    whole process uses, as a share of one core (goal: under 10 %);
//  - beside it, the frame's own work, frames back to back without pacing: a still frame (the
//    window keeps the picture it shows) and a frame drawn whole, as processor time per frame and
//    the share of one core that work alone would need at 60 frames a second.
// VELLMORA_IDLE_SECONDS sets how long the idle window is measured (5 by default).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/backend/desktop/Backend.h"
#include "platform/backend/desktop/Display.h"
#include "platform/backend/desktop/Gpu.h"
#include "platform/backend/desktop/SceneRenderer.h"
#include "platform/bundle/AssetBundle.h"
#include "platform/core/GameObject.h"
#include "platform/core/Player.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/QualitySettings.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "tests/support/DemoContent.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

constexpr const char* kCars[] = {"car_bmw_x5.glb",        "car_ford_transit.glb",   "car_hyundai_tucson.glb",
                                 "car_porsche_911.glb",   "car_skoda_fabia.glb",    "car_skoda_kodiaq.glb",
                                 "car_skoda_octavia.glb", "car_toyota_corolla.glb", "car_vw_golf.glb",
                                 "car_vw_passat.glb"};

// Processor time of the whole process (every thread: ours, Filament's, the rasteriser's).
double ProcessSeconds() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
         static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

bool BuildShowroom() {
  const auto hall = testsupport::DemoBundle("env_hall_large.glb");
  if (hall.empty()) return false;
  auto paths = AssetBundle::LoadFromFile(hall.string())->GetAllScenePaths();
  if (!paths.empty()) SceneManager::LoadSceneNow(paths.front(), LoadSceneMode::Additive);
  int loaded = 0;
  for (int i = 0; i < 10; ++i) {
    const auto path = testsupport::DemoBundle(kCars[i]);
    GameObject* car = path.empty() ? nullptr : AssetBundle::LoadFromFile(path.string())->InstantiateMain();
    if (!car) continue;
    car->transform()->SetPosition({static_cast<float>(i % 5) * 4.0f - 8.0f, 0, i < 5 ? 4.0f : 11.0f});
    ++loaded;
  }
  GameObject* camGo = GameObject::Create("Camera");
  camGo->tag = "MainCamera";
  camGo->AddComponent<Camera>()->farClipPlane = 300;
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
  auto* label = text->AddComponent<ui::Text>();
  label->SetFontSize(28);
  label->SetColor(Color::white());
  label->SetText("Škoda Octavia <b>Style</b> 2.0 TDI");
  return loaded == 10;
}

struct Measured {
  long frames = 0;
  double wall = 0, cpu = 0;
};

// Frames for `seconds` of real time (or `frames` frames when given), with the settings as they are.
// `redraw`: every frame is drawn whole (as if the picture had changed) and waited for until the
// GPU is done with it, so none is skipped or left standing.
Measured Run(double seconds, long frames = -1, desktop::Backend* redraw = nullptr) {
  Measured m;
  const double cpu0 = ProcessSeconds();
  const auto start = Clock::now();
  for (;;) {
    m.wall = std::chrono::duration<double>(Clock::now() - start).count();
    if (frames >= 0 ? m.frames >= frames : m.wall >= seconds) break;
    if (redraw) redraw->scene().RedrawNextFrame();
    Player::Frame();
    if (redraw) redraw->gpu().Finish();
    ++m.frames;
  }
  m.cpu = ProcessSeconds() - cpu0;
  return m;
}

}  // namespace

int main() {
  double seconds = 5;
  if (const char* s = std::getenv("VELLMORA_IDLE_SECONDS")) seconds = std::max(1.0, std::atof(s));
  if (!desktop::Display::Ensure(true)) {
    std::printf("idle window: skipped (no X display with GLX could be made)\n");
    return 0;
  }
  desktop::BackendOptions options;
  options.width = 1080 / 2;  // the application's default window
  options.height = 1920 / 2;
  auto backend = desktop::Backend::Create(options);
  if (!backend) {
    std::printf("idle window: skipped (no window could be opened)\n");
    return 0;
  }
  if (!BuildShowroom()) {
    std::printf("idle window: the generated showroom did not load\n");
    return 1;
  }
  std::printf("idle window %dx%d on %s, display refresh %.0f Hz\n", backend->width(), backend->height(),
              desktop::Display::RendererName().c_str(), backend->RefreshRate());

  // Creation steps and the first frames (shader compilation) out of the measurement.
  QualitySettings::targetFrameRate = 1000000;
  QualitySettings::vSyncCount = 0;
  Run(0, 20);
  backend->gpu().Finish();

  // The frame's own work, frames back to back: a still one (the picture left as it stands), and
  // one drawn whole.
  const Measured still = Run(std::min(seconds, 2.0));
  const Measured drawn = Run(0, 6, backend.get());
  const double stillPerFrame = still.cpu / static_cast<double>(still.frames);
  const double drawnPerFrame = drawn.cpu / static_cast<double>(drawn.frames);

  // The idle window at the application's 60 frames a second.
  QualitySettings::targetFrameRate = 60;
  QualitySettings::vSyncCount = 1;
  Run(0.5);  // the schedule settles
  const Measured idle = Run(seconds);
  const double idleShare = idle.cpu / idle.wall;
  const double idleFps = static_cast<double>(idle.frames) / idle.wall;

  std::printf(
      "frame work:  still frame %.3f ms of processor time (%.0f frames/s unpaced; %.1f %% of one core at 60 "
      "frames/s); a frame drawn whole %.1f ms (%.0f %% of one core at 60 frames/s)\n",
      stillPerFrame * 1e3, static_cast<double>(still.frames) / still.wall, stillPerFrame * 60 * 100,
      drawnPerFrame * 1e3, drawnPerFrame * 60 * 100);
  std::printf("idle window: %ld frames in %.2f s (%.1f frames/s), %.2f s of processor time: %.1f %% of one core\n",
              idle.frames, idle.wall, idleFps, idle.cpu, idleShare * 100);
  const double goal = 0.10;
  std::printf("ratio idle_window_cpu / one_core = %.3f (goal <= %.2f at 60 frames/s: %s)\n", idleShare, goal,
              idleShare <= goal && idleFps >= 55 ? "met" : "NOT met");

  AssetBundle::UnloadAllAssetBundles(true);
  Player::Reset();
  backend.reset();
  return 0;
}
