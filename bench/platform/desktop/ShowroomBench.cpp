// The showroom-sized scene (the large hall with the ten generated cars) drawn offscreen:
//  - mirroring the engine's scene into Filament with nothing changed, against the engine's own
//    frame (goal: mirroring adds at most 20 %);
//  - whole frames at 1280x720 with post-processing on, against the same frames with it off.
// The memory soak of the same scene is a program of its own (MemorySoak.cpp).
#include <benchmark/benchmark.h>

#include "bench/BenchRatio.h"
#include "bench/platform/desktop/BenchShowroom.h"
#include "platform/backend/desktop/Gpu.h"
#include "platform/backend/desktop/SceneRenderer.h"
#include "platform/core/Player.h"
#include "platform/render/Camera.h"

namespace {

using namespace engine;
using benchshowroom::Build;
using benchshowroom::Showroom;
using benchshowroom::TearDown;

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

}  // namespace
