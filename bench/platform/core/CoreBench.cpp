// The frame loop's own cost against plain virtual calls over the same components, routine
// resumption, and event invocation.
#include <memory>
#include <vector>

#include "bench/BenchRatio.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/core/Player.h"
#include "platform/core/Scene.h"

using namespace engine;

namespace {

// Measures what the engine's per-frame and callback machinery costs beside bare C++ calls doing
// the same work. World fills the scene that the frame benchmark and its plain-loop counterpart
// each build for themselves, and the RATIO lines name the pairs to compare. The player is global
// state, so benchmarks that step it reset it first.
constexpr int kComponents = 10000;

class Spinner : public Component {
  ENGINE_COMPONENT(Spinner)
 public:
  float angle = 0;
  // Kept tiny so that the time is mostly the cost of reaching the call.
  void Update() override { angle += 0.5f; }
};

class Idle : public Component {
  ENGINE_COMPONENT(Idle)
};

struct World {
  std::vector<Spinner*> spinners;
  World() {
    Player::Reset();
    for (int i = 0; i < kComponents; ++i) {
      auto* go = GameObject::Create("s");
      spinners.push_back(go->AddComponent<Spinner>());
      go->AddComponent<Idle>();  // components without per-frame steps cost nothing per frame
    }
    // Taken here, before any timing loop, so first-frame work stays out of the measurement.
    Player::Step();  // Start steps
  }
  ~World() { Player::Reset(); }
};

void BM_FrameDispatch(benchmark::State& state) {
  World w;
  for (auto _ : state) {
    Player::Step(1.0f / 60.0f);
    benchmark::DoNotOptimize(w.spinners.front()->angle);
  }
  state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_FrameDispatch);

void BM_PlainVirtualLoop(benchmark::State& state) {
  World w;
  // Holds only the spinners, as base pointers, so Update is dispatched virtually 10000 times per
  // pass.
  std::vector<Component*> all(w.spinners.begin(), w.spinners.end());
  for (auto _ : state) {
    for (Component* c : all) c->Update();
    benchmark::DoNotOptimize(w.spinners.front()->angle);
  }
  state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_PlainVirtualLoop);
RATIO("BM_FrameDispatch", "BM_PlainVirtualLoop", 2.0, true);

// Never finishes: each resumption adds one and suspends again. ticks is a reference, so the
// caller's variable must outlive the routine.
Routine Ticking(long& ticks) {
  for (;;) {
    ++ticks;
    co_await NextFrame{};
  }
}

void BM_RoutineResume(benchmark::State& state) {
  Player::Reset();
  auto* host = GameObject::Create("h")->AddComponent<Idle>();
  long ticks = 0;
  for (int i = 0; i < 1000; ++i) host->StartRoutine(Ticking(ticks));
  for (auto _ : state) Player::Step();
  state.SetItemsProcessed(state.iterations() * 1000);
  Player::Reset();
}
BENCHMARK(BM_RoutineResume);

// The fixed cost of a step with no objects added, a floor for the other frame timings.
void BM_EmptyFrame(benchmark::State& state) {
  Player::Reset();
  for (auto _ : state) Player::Step();
}
BENCHMARK(BM_EmptyFrame);

void BM_EventInvoke(benchmark::State& state) {
  Event<int> ev;
  long sum = 0;
  for (int i = 0; i < 8; ++i) ev.Add([&sum](int v) { sum += v; });
  for (auto _ : state) {
    ev.Invoke(1);
    benchmark::DoNotOptimize(sum);
  }
  // Eight handlers run per Invoke, so items are handler calls, the same unit as in
  // BM_StdFunctionCalls.
  state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(BM_EventInvoke);

void BM_StdFunctionCalls(benchmark::State& state) {
  std::vector<std::function<void(int)>> fns;
  long sum = 0;
  for (int i = 0; i < 8; ++i) fns.push_back([&sum](int v) { sum += v; });
  for (auto _ : state) {
    for (auto& f : fns) f(1);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(BM_StdFunctionCalls);
RATIO("BM_EventInvoke", "BM_StdFunctionCalls");

}  // namespace

int main(int argc, char** argv) { return benchratio::RunWithRatios(argc, argv); }
