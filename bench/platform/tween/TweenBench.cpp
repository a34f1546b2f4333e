// 10,000 running float tweens moved by one frame, against a plain loop that eases and sets the
// same 10,000 values through the same kind of setter.
#include <functional>
#include <vector>

#include "bench/BenchRatio.h"
#include "platform/tween/Tween.h"

using namespace engine;

namespace {

constexpr int kTweens = 10000;
constexpr float kDt = 1.0f / 60.0f;

void BM_TweenFrame(benchmark::State& state) {
  std::vector<float> values(kTweens, 0.0f);
  KillAllTweens();
  for (int i = 0; i < kTweens; ++i) {
    // The lambdas keep this address, so the vector is sized up front and must not grow while
    // tweens exist.
    float* v = &values[static_cast<size_t>(i)];
    TweenTo<float>([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 1.0f + static_cast<float>(i % 7))
        .SetEase(Ease::InOutSine)
        .SetLoops(-1, LoopType::Yoyo);
  }
  UpdateTweens(kDt, kDt);  // every tween reads its start
  for (auto _ : state) {
    UpdateTweens(kDt, kDt);
    benchmark::DoNotOptimize(values.data());
  }
  state.SetItemsProcessed(state.iterations() * kTweens);
  // Done before `values` goes out of scope, because the getters and setters point into it.
  KillAllTweens();
  UpdateTweens(0, 0);
}
BENCHMARK(BM_TweenFrame);

// The state one eased value needs, with a std::function setter so the loop pays for an indirect
// call too.
struct Plain {
  float start = 0, end = 1, duration = 1, position = 0;
  std::function<void(float)> setter;
};

void BM_PlainEasedLoop(benchmark::State& state) {
  std::vector<float> values(kTweens, 0.0f);
  std::vector<Plain> plain(kTweens);
  for (int i = 0; i < kTweens; ++i) {
    float* v = &values[static_cast<size_t>(i)];
    // Durations cycle from 1 to 7 seconds, as for the tweens: i = 9 gives 1 + 2 = 3.
    plain[static_cast<size_t>(i)].duration = 1.0f + static_cast<float>(i % 7);
    plain[static_cast<size_t>(i)].setter = [v](float x) { *v = x; };
  }
  for (auto _ : state) {
    for (auto& p : plain) {
      p.position += kDt;
      // Subtracting keeps the overshoot: with duration 1, a position of 1.01 goes on from 0.01.
      // Once is enough because a step of 1/60 is shorter than any duration here.
      if (p.position >= p.duration) p.position -= p.duration;
      float e = Evaluate(Ease::InOutSine, p.position / p.duration);
      p.setter(p.start + (p.end - p.start) * e);
    }
    benchmark::DoNotOptimize(values.data());
  }
  // Counts values rather than frames, so both benchmarks report throughput per value.
  state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_PlainEasedLoop);
RATIO("BM_TweenFrame", "BM_PlainEasedLoop", 2.0, true);

}  // namespace

int main(int argc, char** argv) { return benchratio::RunWithRatios(argc, argv); }
