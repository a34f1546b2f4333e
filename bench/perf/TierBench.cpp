// The demo hall (the large hall with its lamps, ten generated cars, a sun with soft shadows and a
// small interface with a translucent side panel over the view) drawn offscreen at 1280x720 under
// each shipped quality tier:
//  - ours: the application's whole frame (engine frame, mirroring into Filament, drawing the
//    scene and the interface, waiting for the GPU);
//  - bare: Filament alone drawing the same Filament scene with the same view options (meshes,
//    materials, lights and environment loaded once; no engine objects run, nothing mirrored).
// Goal: ours at most twice the bare frame in every tier. Frames per second of each tier are
// printed too (run under `taskset -c 0,1` with LP_NUM_THREADS=2 for a two-core machine). Each
// frame's processor time over all threads is counted as work_ms: on a loaded machine the
// wall-clock time stretches, the work much less (a free two-core machine needs about work / 2).
// Also: the tier measurement's cost per frame (a counter and a comparison) against the empty
// engine frame; goal under 0.1 microseconds.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "bench/platform/desktop/BenchShowroom.h"
#include "core/Hub.h"
#include "perf/PerfScene.h"
#include "perf/PerformanceManager.h"
#include "platform/backend/desktop/Gpu.h"
#include "platform/backend/desktop/SceneRenderer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Player.h"
#include "platform/render/QualitySettings.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Pack.h"
#include "platform/ui/RectTransform.h"

namespace {

using namespace engine;
using benchshowroom::Build;
using benchshowroom::Showroom;
using benchshowroom::TearDown;

// Processor time of the whole process (every llvmpipe thread), in seconds: what a frame costs in
// work, which a loaded machine stretches less than the wall-clock time.
double ProcessSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void CountWork(benchmark::State& state, double startCpu) {
  if (state.iterations() > 0)
    state.counters["work_ms"] = (ProcessSeconds() - startCpu) * 1e3 / static_cast<double>(state.iterations());
}

const std::vector<std::string>& TierNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const auto& t : Platform::ShippedTiers()) n.push_back(t.Name);
    return n;
  }();
  return names;
}

// The hall with the performance manager of the shipped scene, in tier `index`.
Showroom HallInTier(benchmark::State& state, int index) {
  QualitySettings::ResetToDefaults();
  Showroom s = Build(state);
  if (!s.ok) return s;
  // A side panel over the view, as the car panel stands, its backdrop the camera's blurred copy in
  // the tiers that have one.
  auto* source = s.camera->gameObject()->AddComponent<ui::TranslucentImageSource>();
  GameObject* canvasGo = GameObject::Create("Side canvas");
  canvasGo->AddComponent<ui::Canvas>();
  ui::RectTransform::Of(canvasGo);
  GameObject* side = GameObject::Create("Side panel", canvasGo);
  ui::RectTransform::Of(side)->Set({0.7f, 0.15f}, {0.98f, 0.95f}, {0, 0}, {0, 0}, {0.5f, 0.5f});
  auto* panel = side->AddComponent<ui::TranslucentImage>();
  panel->SetColor(Color(0.08f, 0.09f, 0.1f, 0.45f));
  panel->source = source;
  Platform::BuildPerfScene();
  auto* pm = Base::InstanceManifest::GetInstance<Platform::PerformanceManager>();
  pm->ApplyTier(&pm->tiers[static_cast<size_t>(index)], index, true);
  // The new options reach Filament; shaders for them compile outside the measurement.
  for (int i = 0; i < 5; ++i) Player::Step();
  s.backend->gpu().Finish();
  // VELLMORA_TIER_SHOTS=folder: a picture of the hall in each tier, for a look.
  if (const char* folder = std::getenv("VELLMORA_TIER_SHOTS"))
    s.backend->Screenshot(std::string(folder) + "/hall_" + pm->tiers[static_cast<size_t>(index)].Name + ".png");
  return s;
}

void Ours(benchmark::State& state, int index) {
  Showroom s = HallInTier(state, index);
  if (s.ok) {
    const double cpu = ProcessSeconds();
    for (auto _ : state) {
      Player::Step();
      s.backend->gpu().Finish();
    }
    CountWork(state, cpu);
  }
  TearDown(s);
  QualitySettings::ResetToDefaults();
}

void Bare(benchmark::State& state, int index) {
  Showroom s = HallInTier(state, index);
  if (s.ok) {
    desktop::Gpu& gpu = s.backend->gpu();
    const std::vector<filament::View*> views = s.backend->scene().drawnViews();
    const double cpu = ProcessSeconds();
    for (auto _ : state) {
      gpu.RenderViews(views);
      gpu.Finish();
    }
    CountWork(state, cpu);
  }
  TearDown(s);
  QualitySettings::ResetToDefaults();
}

// The engine's frame of an empty scene.
void BM_EngineFrame_Empty(benchmark::State& state) {
  Player::Reset();
  for (auto _ : state) Player::Step();
  Player::Reset();
}
BENCHMARK(BM_EngineFrame_Empty)->Unit(benchmark::kMicrosecond);

// The measurement's share of a frame: the manager's update while measuring, between intervals.
void BM_TierMeasurement(benchmark::State& state) {
  Player::Reset();
  Platform::BuildPerfScene();
  auto* pm = Base::InstanceManifest::GetInstance<Platform::PerformanceManager>();
  pm->updateInterval = 1e9f;
  pm->SetAutomaticPerformance(true);
  for (auto _ : state) pm->Update();
  Player::Reset();
  Base::InstanceManifest::Clear();
}
BENCHMARK(BM_TierMeasurement)->Unit(benchmark::kNanosecond);
RATIO("BM_TierMeasurement", "BM_EngineFrame_Empty");

const bool registered = [] {
  for (size_t i = 0; i < TierNames().size(); ++i) {
    const int index = static_cast<int>(i);
    const std::string ours = "BM_Hall720_" + TierNames()[i] + "_Ours";
    const std::string bare = "BM_Hall720_" + TierNames()[i] + "_BareFilament";
    benchmark::RegisterBenchmark(bare.c_str(), [index](benchmark::State& st) { Bare(st, index); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(2.0);
    benchmark::RegisterBenchmark(ours.c_str(), [index](benchmark::State& st) { Ours(st, index); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(2.0);
    benchratio::Add(ours, bare, 2.0);
  }
  return true;
}();

}  // namespace

int main(int argc, char** argv) {
  return benchratio::RunWithRatios(argc, argv, [](const benchratio::Times& t) {
    for (const auto& name : TierNames()) {
      for (const char* kind : {"Ours", "BareFilament"}) {
        auto it = t.find("BM_Hall720_" + name + "_" + kind);
        if (it == t.end() || it->second <= 0) continue;
        std::printf("tier %-6s %-12s %7.2f ms a frame = %6.1f frames a second\n", name.c_str(), kind,
                    it->second * 1e3, 1.0 / it->second);
      }
    }
    auto m = t.find("BM_TierMeasurement");
    if (m != t.end()) {
      std::printf("tier measurement %.4f us a frame (%s)\n", m->second * 1e6,
                  benchratio::Verdict(true, m->second * 1e6, 0.1, true, " us").c_str());
    }
  });
}
