/*
 * Checks when a routine resumes after each kind of wait and what ends it early. A test starts a
 * routine on a host component, where it runs at once up to its first wait, then steps frames and
 * looks at what the routine wrote through its reference parameters. Those references live on in
 * the suspended routine, so the variables must outlast it. One test also passes a result from a
 * worker through the main thread's queue to a waiting routine.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "platform/core/MainThread.h"
#include "platform/core/Player.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

using namespace engine;

namespace {

class Host : public Component {
  ENGINE_COMPONENT(Host)
};

class Routines : public ::testing::Test {
 protected:
  void SetUp() override {
    Player::Reset();
    host = GameObject::Create("host")->AddComponent<Host>();
  }
  void TearDown() override { Player::Reset(); }
  Host* host = nullptr;
};

// Records the frame before each of the n waits and once after the last, so n + 1 entries: started
// in frame 1 with n = 2, it gives 1, 2, 3.
Routine CountFrames(std::vector<int64_t>& seen, int n) {
  for (int i = 0; i < n; ++i) {
    seen.push_back(Time::frameCount);
    co_await NextFrame{};
  }
  seen.push_back(Time::frameCount);
}

TEST_F(Routines, WaitingOneFrameResumesExactlyOneFrameLater) {
  std::vector<int64_t> seen;
  Player::Step();  // frame 1
  host->StartRoutine(CountFrames(seen, 2));
  EXPECT_EQ(seen, (std::vector<int64_t>{1}));
  Player::Step();
  EXPECT_EQ(seen, (std::vector<int64_t>{1, 2}));
  Player::Step();
  EXPECT_EQ(seen, (std::vector<int64_t>{1, 2, 3}));
  EXPECT_EQ(Player::RoutineCount(), 0u);
}

Routine WaitSeconds(std::vector<float>& at, float s, bool real) {
  if (real) co_await RealSeconds{s};
  else co_await Seconds{s};
  // Logs unscaled time after either kind of wait, so the two can be compared on one clock.
  at.push_back(Time::unscaledTime);
}

TEST_F(Routines, SecondsFollowTheTimeScaleAndRealSecondsDoNot) {
  std::vector<float> scaled, real;
  Time::timeScale = 0.5f;
  host->StartRoutine(WaitSeconds(scaled, 0.5f, false));
  host->StartRoutine(WaitSeconds(real, 0.5f, true));
  // Five frames of 0.1 s make 0.5 s of real time but 0.25 s scaled at half speed. The scaled wait
  // needs ten frames and ends at 1.0 s real.
  Player::StepFrames(5, 0.1f);
  EXPECT_TRUE(scaled.empty());
  ASSERT_EQ(real.size(), 1u);
  EXPECT_NEAR(real[0], 0.5f, 1e-4);
  Player::StepFrames(5, 0.1f);
  ASSERT_EQ(scaled.size(), 1u);
  EXPECT_NEAR(scaled[0], 1.0f, 1e-4);
}

TEST_F(Routines, ZeroSecondsStillWaitsForTheNextFrame) {
  std::vector<float> at;
  Player::Step();
  host->StartRoutine(WaitSeconds(at, 0, false));
  EXPECT_TRUE(at.empty());
  Player::Step();
  EXPECT_EQ(at.size(), 1u);
}

class Late : public Component {
  ENGINE_COMPONENT(Late)
 public:
  // Must be set before the next frame, because LateUpdate dereferences it.
  std::vector<std::string>* order = nullptr;
  void LateUpdate() override { order->push_back("late"); }
};

Routine AtEndOfFrame(std::vector<std::string>& order) {
  co_await EndOfFrame{};
  order.push_back("end");
}

TEST_F(Routines, EndOfFrameResumesAfterLateUpdateOfTheSameFrame) {
  std::vector<std::string> order;
  host->gameObject()->AddComponent<Late>()->order = &order;
  Player::Step();
  order.clear();
  uint64_t hook = Player::AddHook(FramePhase::Tweens, [&] {
    // An empty log means LateUpdate has not written yet this frame, so the routine starts ahead of
    // it and must resume behind it.
    if (order.empty()) host->StartRoutine(AtEndOfFrame(order));
  });
  Player::Step();
  Player::RemoveHook(hook);
  EXPECT_EQ(order, (std::vector<std::string>{"late", "end"}));
}

Routine WaitUntil(bool& flag, int& resumed) {
  // The predicate holds flag by reference, so the test can switch it between frames.
  co_await Until{[&] { return flag; }};
  ++resumed;
}

Routine Child(std::vector<std::string>& log) {
  log.push_back("child start");
  co_await NextFrame{};
  log.push_back("child end");
}

Routine Parent(std::vector<std::string>& log) {
  log.push_back("parent start");
  // The child runs at once up to its own wait, and the parent carries on in the same frame in
  // which the child ends.
  co_await Child(log);
  log.push_back("parent end");
}

TEST_F(Routines, UntilAndChildRoutines) {
  bool flag = false;
  int resumed = 0;
  host->StartRoutine(WaitUntil(flag, resumed));
  Player::StepFrames(3);
  EXPECT_EQ(resumed, 0);
  flag = true;
  Player::Step();
  EXPECT_EQ(resumed, 1);

  std::vector<std::string> log;
  host->StartRoutine(Parent(log));
  EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start"}));
  Player::Step();
  EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start", "child end", "parent end"}));
}

Routine AwaitResult(Async<int> result, int& got, bool& failed) {
  auto r = co_await result;
  failed = r.failed();
  got = r.value();
}

TEST_F(Routines, AsyncCompletedFromAWorkerReachesTheRoutineOnTheMainThread) {
  Async<int> result;
  int got = 0;
  // Starts as true, so that the later false shows the routine wrote it.
  bool failed = true;
  host->StartRoutine(AwaitResult(result, got, failed));
  std::atomic<bool> posted{false};
  Workers::Run([result, &posted]() mutable {
    // The worker just queues the resolve; the closure runs on the main thread when the next Step
    // takes it up. The captured copy and the one the routine awaits share one result.
    MainThread::Post([result]() mutable { result.Resolve(42); });
    posted = true;
  });
  Workers::WaitIdle();
  ASSERT_TRUE(posted);
  EXPECT_EQ(got, 0) << "nothing completes off the main thread";
  Player::Step();
  EXPECT_EQ(got, 42);
  EXPECT_FALSE(failed);

  Async<int> failing = Async<int>::Rejected("no");
  // Already rejected, so the routine runs through to its end inside StartRoutine.
  host->StartRoutine(AwaitResult(failing, got, failed));
  EXPECT_TRUE(failed);
}

Routine Forever(int& ticks) {
  for (;;) {
    ++ticks;
    co_await NextFrame{};
  }
}

TEST_F(Routines, StopWhenTheHostIsDisabledDeactivatedOrDestroyed) {
  struct Case {
    const char* what;
    std::function<void(Host*)> stop;
  };
  std::vector<Case> cases = {
      {"disabled", [](Host* h) { h->SetEnabled(false); }},
      {"deactivated", [](Host* h) { h->gameObject()->SetActive(false); }},
      {"destroyed", [](Host* h) { Object::DestroyImmediate(h->gameObject()); }},
      {"stopped", [](Host* h) { h->StopAllRoutines(); }},
  };
  for (auto& c : cases) {
    auto* h = GameObject::Create(c.what)->AddComponent<Host>();
    // Lives for one pass of the loop, so the routine that refers to it must have ended before the
    // pass does. The start and one frame bring it to 2, and it must stay there after the stop.
    int ticks = 0;
    h->StartRoutine(Forever(ticks));
    Player::Step();
    EXPECT_EQ(ticks, 2) << c.what;
    c.stop(h);
    Player::StepFrames(2);
    EXPECT_EQ(ticks, 2) << c.what;
  }
  EXPECT_EQ(Player::RoutineCount(), 0u);
}

Routine DisableSelfThenWait(Host* h, int& after) {
  h->SetEnabled(false);
  ++after;  // the routine keeps running until its next wait
  co_await NextFrame{};
  ++after;
}

TEST_F(Routines, ARoutineThatStopsItsOwnHostEndsAtItsNextWait) {
  int after = 0;
  host->StartRoutine(DisableSelfThenWait(host, after));
  Player::StepFrames(2);
  // The first increment happens after the host is disabled; the second lies behind the wait and is
  // never reached.
  EXPECT_EQ(after, 1);
  EXPECT_EQ(Player::RoutineCount(), 0u);
}

TEST_F(Routines, StartingOnAnInactiveHostIsRefused) {
  int ticks = 0;
  host->SetEnabled(false);
  EXPECT_FALSE(host->StartRoutine(Forever(ticks)));
  // The refusal comes before the body starts: not even the code ahead of the first wait runs.
  EXPECT_EQ(ticks, 0);
}

}  // namespace
