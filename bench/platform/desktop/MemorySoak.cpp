// A bounded soak (VELLMORA_SOAK_SECONDS, 60 by default) of the showroom scene that moves the
// camera, repaints a car and changes a label every frame, printing resident memory over time and
// its end-to-start ratio (goal: flat within 5 %). It runs in a process of its own: benchmarks run
// before it in the same process would leave their allocations and the allocator's pools behind
// and make the start far larger than the scene needs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/BenchRatio.h"
#include "bench/platform/desktop/BenchShowroom.h"
#include "platform/backend/desktop/Gpu.h"
#include "platform/core/GameObject.h"
#include "platform/core/Player.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace {

using namespace engine;
using benchshowroom::Build;
using benchshowroom::Showroom;
using benchshowroom::TearDown;

double ResidentMiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Frames for a bounded time with a little of everything changing each frame.
void BM_MemorySoak(benchmark::State& state) {
  Showroom s = Build(state);
  if (!s.ok) {
    std::printf("ratio soak_resident_end / soak_resident_after_settling (%s)\n",
                benchratio::Verdict(false, 0, 1.05, true).c_str());
    return TearDown(s);
  }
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
    const auto settle =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds * 0.1));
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
        std::printf("soak %6.1f s: %ld frames, resident %.1f MiB\n", std::chrono::duration<double>(now - start).count(),
                    frames, last);
        std::fflush(stdout);
        nextReport = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds / 12));
      }
    }
    s.backend->gpu().Finish();
    last = ResidentMiB();
  }
  const bool measured = baseline > 0 && last > 0;
  const double ratio = measured ? last / baseline : 0;
  state.counters["rss_start_MiB"] = baseline;
  state.counters["rss_end_MiB"] = last;
  state.counters["rss_peak_MiB"] = peak;
  std::printf("ratio soak_resident_end / soak_resident_after_settling = %.3f (%s), %ld frames\n", ratio,
              benchratio::Verdict(measured, ratio, 1.05, true).c_str(), frames);
  TearDown(s);
}
BENCHMARK(BM_MemorySoak)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return benchratio::RunWithRatios(argc, argv); }
