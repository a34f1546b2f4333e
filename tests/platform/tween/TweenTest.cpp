/*
 * Drives tweens one frame at a time with Player::Step and checks the written values, the callbacks
 * and the number of active tweens in between. A tween reads its start through one function and
 * writes through another, so plain floats, colours and transforms share one mechanism; sequences
 * take tweens over and run them on their own timeline. Steps such as 0.25 are exact in binary, so
 * their sums hit the expected times without drift. Player and tween state is global, which is why
 * the fixture resets it around each test.
 */
#include "platform/tween/Tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Player.h"
#include "platform/core/Time.h"
#include "platform/tween/TransformTweens.h"

using namespace engine;

namespace {

// Tweens capture this fixture and test locals by reference, so none may live on into another test.
// Player::Reset drops them, both before and after the body.
class Tweens : public ::testing::Test {
 protected:
  void SetUp() override { Player::Reset(); }
  void TearDown() override { Player::Reset(); }

  // A plain float driven by the generic tween.
  float value = 0;
  // With a linear ease the value is start + (end - start) * elapsed / duration, so expected
  // numbers can be worked out by hand. The Tween is returned so that callers can chain delays,
  // loops and callbacks.
  Tween To(float end, float duration) {
    return TweenTo<float>([this] { return value; }, [this](float v) { value = v; }, end, duration)
        .SetEase(Ease::Linear);
  }
};

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace

TEST(Eases, KnownValues) {
  struct Case {
    Ease ease;
    float t;
    float expected;
  };
  // The in, out and in-out forms are tied together. OutBounce at 0.5 is 0.765625, so InBounce is 1
  // - 0.765625 = 0.234375, and InOutBounce at 0.25 is half of that, 0.1171875. Back and elastic
  // eases may leave the range from 0 to 1.
  const Case cases[] = {
      {Ease::Linear, 0.3f, 0.3f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutCubic, 0.75f, 0.9375f},
      {Ease::InQuart, 0.5f, 0.0625f},
      {Ease::OutQuart, 0.5f, 0.9375f},
      {Ease::InOutQuart, 0.25f, 0.03125f},
      {Ease::InQuint, 0.5f, 0.03125f},
      {Ease::OutQuint, 0.5f, 0.96875f},
      {Ease::InOutQuint, 0.25f, 0.015625f},
      {Ease::InSine, 0.5f, 0.2928932f},
      {Ease::OutSine, 0.5f, 0.7071068f},
      {Ease::InOutSine, 0.25f, 0.1464466f},
      {Ease::InExpo, 0.5f, 0.03125f},
      {Ease::OutExpo, 0.5f, 0.96875f},
      {Ease::InOutExpo, 0.25f, 0.015625f},
      {Ease::InCirc, 0.5f, 0.1339746f},
      {Ease::OutCirc, 0.5f, 0.8660254f},
      {Ease::InOutCirc, 0.25f, 0.0669873f},
      {Ease::InBack, 0.5f, -0.0876975f},
      {Ease::OutBack, 0.5f, 1.0876975f},
      {Ease::InOutBack, 0.25f, -0.0996818f},
      {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::InBounce, 0.5f, 0.234375f},
      {Ease::InOutBounce, 0.25f, 0.1171875f},
      {Ease::OutElastic, 0.5f, 1.015625f},
      {Ease::InElastic, 0.5f, -0.015625f},
      {Ease::InOutElastic, 0.5f, 0.5f},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f) << ToString(c.ease) << " at " << c.t;
  }
  // Walks the enum by number, so its values must be contiguous from Linear to InOutBounce; an ease
  // added outside that range is not covered. The ends are compared exactly because a finished
  // tween has to land on its end value.
  for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
    Ease ease = static_cast<Ease>(e);
    EXPECT_EQ(Evaluate(ease, 0), 0.0f) << ToString(ease);
    EXPECT_EQ(Evaluate(ease, 1), 1.0f) << ToString(ease);
  }
  // The extra argument sets the overshoot, and a larger one must carry the curve further past the
  // end.
  EXPECT_GT(Evaluate(Ease::OutBack, 0.5f, {3.0f}), Evaluate(Ease::OutBack, 0.5f));
}

TEST_F(Tweens, StartValueIsReadAfterTheDelayAndStartFiresThen) {
  int starts = 0, completes = 0;
  // The tween covers 0.5 s of delay and then 1 s of movement. It starts from 2 and ends at 10, so
  // each quarter second adds 2.
  Tween t = To(10, 1).SetDelay(0.5f).OnStart([&] { ++starts; }).OnComplete([&] { ++completes; });
  Player::Step(0.25f);
  value = 2;  // changed during the delay: the tween starts from here
  EXPECT_EQ(starts, 0);
  // This step uses up the delay exactly: the tween starts with no time left to move, so the value
  // is still 2.
  Player::Step(0.25f);
  EXPECT_EQ(starts, 1);
  EXPECT_FLOAT_EQ(value, 2);
  EXPECT_TRUE(t.HasStarted());
  Player::Step(0.25f);
  EXPECT_FLOAT_EQ(value, 4);
  Player::Step(0.25f);
  Player::Step(0.25f);
  EXPECT_FLOAT_EQ(value, 8);
  EXPECT_EQ(completes, 0);
  Player::Step(0.25f);
  EXPECT_FLOAT_EQ(value, 10);
  EXPECT_EQ(completes, 1);
  // A finished tween is no longer active but still reports that it completed.
  EXPECT_FALSE(t.IsActive());
  EXPECT_TRUE(t.IsComplete());
  // Further frames must not fire either callback again.
  Player::StepFrames(4, 0.25f);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(completes, 1);
}

TEST_F(Tweens, TimeLeftOverFromTheDelayMovesTheTween) {
  // The tween runs although its handle is dropped. Of the 0.3125 s step, 0.25 goes to the delay
  // and 0.0625 is left for the movement.
  To(1, 1).SetDelay(0.25f);
  Player::Step(0.3125f);
  EXPECT_FLOAT_EQ(value, 0.0625f);
}

TEST_F(Tweens, SixtyFramesOfASecondFinishAOneSecondTween) {
  int completes = 0;
  To(1, 1).OnComplete([&] { ++completes; });
  // 1/60 has no exact binary form, so sixty of them may add up to slightly less than 1. The tween
  // must still finish on the sixtieth frame and not one later.
  Player::StepFrames(60, 1.0f / 60);
  EXPECT_EQ(completes, 1);
  EXPECT_FLOAT_EQ(value, 1);
}

TEST_F(Tweens, RestartAndYoyoLoops) {
  int steps = 0, completes = 0;
  To(1, 1).SetLoops(3).OnStepComplete([&] { ++steps; }).OnComplete([&] { ++completes; });
  Player::Step(0.25f);
  EXPECT_FLOAT_EQ(value, 0.25f);
  Player::StepFrames(4, 0.25f);
  EXPECT_FLOAT_EQ(value, 0.25f);  // second loop starts over
  EXPECT_EQ(steps, 1);
  // That makes twelve steps, or 3 s. The last loop counts as a step as well, so steps reaches 3
  // while completion fires once.
  Player::StepFrames(7, 0.25f);
  EXPECT_FLOAT_EQ(value, 1);
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(completes, 1);

  value = 0;
  completes = 0;
  Tween yoyo = To(1, 1).SetLoops(2, LoopType::Yoyo).OnComplete([&] { ++completes; });
  // After 1.25 s the second loop has run for a quarter of its way back: 1 - 0.25 = 0.75.
  Player::StepFrames(5, 0.25f);
  EXPECT_FLOAT_EQ(value, 0.75f);  // on its way back
  Player::StepFrames(3, 0.25f);
  EXPECT_FLOAT_EQ(value, 0);
  EXPECT_EQ(completes, 1);

  value = 0;
  completes = 0;
  Tween forever = To(1, 1).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completes; });
  // 41 quarter seconds are 10.25 s. Ten loops are done, and the one after an even count runs
  // forwards, so the value is 0.25.
  Player::StepFrames(41, 0.25f);  // ten loops and a quarter
  EXPECT_FLOAT_EQ(value, 0.25f);
  EXPECT_EQ(forever.CompletedLoops(), 10);
  EXPECT_TRUE(forever.IsActive());
  forever.Kill(true);  // no end to jump to: only stopped
  EXPECT_FALSE(forever.IsActive());
  EXPECT_EQ(completes, 0);
  EXPECT_FLOAT_EQ(value, 0.25f);
}

TEST_F(Tweens, KilledTweenRunsNoCompletionUnlessAskedTo) {
  auto* go = GameObject::Create("panel");
  int completes = 0, updates = 0;
  // The target is only a tag for finding tweens later; the value still goes through the fixture's
  // own functions.
  Tween a = To(10, 1).SetTarget(go).OnComplete([&] { ++completes; }).OnUpdate([&] { ++updates; });
  Player::Step(0.25f);
  EXPECT_TRUE(IsTweening(go));
  EXPECT_EQ(KillTweensOf(go), 1);
  EXPECT_FALSE(a.IsActive());
  EXPECT_FALSE(IsTweening(go));
  Player::StepFrames(8, 0.25f);
  // The value stays where the kill left it, a quarter of the way to 10, and the one update came
  // from the single frame before.
  EXPECT_FLOAT_EQ(value, 2.5f);
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(updates, 1);

  // complete = true jumps to the end and completes, once; a tween still in its delay starts first.
  value = 1;
  int starts = 0;
  To(5, 1).SetTarget(go).SetDelay(3).OnStart([&] { ++starts; }).OnComplete([&] { ++completes; });
  float other = 0;
  TweenTo<float>([&] { return other; }, [&](float v) { other = v; }, 1, 1);  // no target: untouched
  // Killing with completion cannot wait for the 3 s delay, so the start callback runs first, then
  // the value jumps to 5. Only the tagged tween is counted.
  EXPECT_EQ(KillTweensOf(go, true), 1);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(completes, 1);
  EXPECT_FLOAT_EQ(value, 5);
  Player::StepFrames(4, 0.25f);
  EXPECT_EQ(completes, 1);
  EXPECT_FLOAT_EQ(other, 1);
  EXPECT_EQ(KillTweensOf(go), 0);
  EXPECT_EQ(KillTweensOf(nullptr), 0);
}

TEST_F(Tweens, KillFromItsOwnCallbackStopsAtOnce) {
  int completes = 0;
  Tween t;
  // The callback looks up t when it runs, so the handle must be assigned before the first frame.
  t = To(1, 1).OnUpdate([&] { t.Kill(); }).OnComplete([&] { ++completes; });
  Player::Step(0.25f);
  EXPECT_FALSE(t.IsActive());
  Player::StepFrames(8, 0.25f);
  // The value was written before the update callback ran, so 0.25 remains, but nothing after the
  // kill may follow in that frame.
  EXPECT_FLOAT_EQ(value, 0.25f);
  EXPECT_EQ(completes, 0);

  // Completing from its own update completes it once.
  Tween c;
  c = To(2, 1).OnUpdate([&] { c.Complete(); }).OnComplete([&] { ++completes; });
  Player::Step(0.25f);
  // completes is still 0 from the first half, so 1 means that calling Complete inside the update
  // did not finish the tween a second time.
  EXPECT_EQ(completes, 1);
  EXPECT_FLOAT_EQ(value, 2);
  EXPECT_FALSE(c.IsActive());
}

TEST_F(Tweens, DestroyedTargetStopsItsTweensQuietly) {
  auto* go = GameObject::Create("car");
  Transform* tr = go->transform();
  int completes = 0;
  // One tween writes to the transform itself, the other only carries the object as its target.
  // Both must end with the object, without a completion.
  Tween move = TweenMove(tr, {4, 0, 0}, 1).SetEase(Ease::Linear).OnComplete([&] { ++completes; });
  Tween onObject = To(1, 1).SetTarget(go).OnComplete([&] { ++completes; });
  Player::Step(0.25f);
  Object::Destroy(go);  // at the end of the next frame
  Player::Step(0.25f);
  Player::StepFrames(6, 0.25f);
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(onObject.IsActive());
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(ActiveTweenCount(), 0u);

  auto* other = GameObject::Create("other");
  Tween late = TweenScale(other->transform(), 2.0f, 1);
  Object::DestroyImmediate(other);
  // Killing with completion would normally write the end value, here to a transform that is
  // already gone, so the target has to be checked first.
  late.Kill(true);  // nothing left to complete on
  EXPECT_EQ(completes, 0);
  Player::Step(0.25f);
  EXPECT_EQ(ActiveTweenCount(), 0u);
}

TEST_F(Tweens, RealTimeIgnoresTimeScale) {
  float scaled = 0, real = 0;
  TweenTo<float>([&] { return scaled; }, [&](float v) { scaled = v; }, 1, 1).SetEase(Ease::Linear);
  TweenTo<float>([&] { return real; }, [&](float v) { real = v; }, 1, 1).SetEase(Ease::Linear).SetRealtime();
  int scaledCalls = 0, realCalls = 0;
  DelayedCall(0.5f, [&] { ++scaledCalls; });
  DelayedCall(
      0.5f, [&] { ++realCalls; }, true);
  // At a scale of 0 the frames carry no scaled time, so only the real-time tween and the real-time
  // call move on.
  Time::timeScale = 0;
  Player::StepFrames(2, 0.25f);
  EXPECT_FLOAT_EQ(scaled, 0);
  EXPECT_FLOAT_EQ(real, 0.5f);
  EXPECT_EQ(scaledCalls, 0);
  EXPECT_EQ(realCalls, 1);
  Time::timeScale = 2;
  // A scale of 2 turns this 0.25 s step into 0.5 s of scaled time. That moves the scaled tween
  // halfway and makes the scaled call due, while real time advances by 0.25 as before.
  Player::Step(0.25f);
  EXPECT_FLOAT_EQ(scaled, 0.5f);
  EXPECT_FLOAT_EQ(real, 0.75f);
  EXPECT_EQ(scaledCalls, 1);
}

TEST_F(Tweens, DelayedCallsFireOnceAndCancel) {
  std::vector<std::string> log;
  Tween a = Invoke(0.75f, [&] { log.push_back("a"); });
  Tween b = DelayedCall(0.5f, [&] { log.push_back("b"); });
  Tween c = DelayedCall(0.5f, [&] { log.push_back("c"); });
  Tween d = DelayedCall(10, [&] { log.push_back("d"); });
  // A delay of 0 does not run inside the call that creates it; it waits for the next frame.
  Tween zero = DelayedCall(0, [&] { log.push_back("zero"); });
  c.Kill();
  // Killing with completion runs the call early, whereas the plain kill of c above drops it. The
  // remaining calls fire by due time, not in the order they were created.
  d.Kill(true);  // runs now
  EXPECT_EQ(log, (std::vector<std::string>{"d"}));
  Player::Step(0.25f);
  EXPECT_EQ(log, (std::vector<std::string>{"d", "zero"}));
  Player::Step(0.25f);
  EXPECT_EQ(log, (std::vector<std::string>{"d", "zero", "b"}));
  EXPECT_TRUE(a.IsActive());
  Player::Step(0.25f);
  Player::StepFrames(4, 0.25f);
  EXPECT_EQ(log, (std::vector<std::string>{"d", "zero", "b", "a"}));
  EXPECT_FALSE(a.IsActive());
  a.Kill();  // cancelling a finished call is harmless
  // A handle that was never assigned refers to no tween and accepts the same calls.
  Tween none;
  none.Kill();
  EXPECT_FALSE(none.IsActive());
}

TEST_F(Tweens, TweenStartedDuringTheTweenPhaseMovesFromTheNextFrame) {
  float second = 0;
  Tween inner;
  DelayedCall(0.25f, [&] {
    // This tween is created while other tweens are being updated. Had it joined the same frame it
    // would already have started, and the next step would bring it to 0.5 instead of 0.25.
    inner = TweenTo<float>([&] { return second; }, [&](float v) { second = v; }, 1, 1).SetEase(Ease::Linear);
  });
  Player::Step(0.25f);
  EXPECT_TRUE(inner.IsActive());
  EXPECT_FALSE(inner.HasStarted());
  Player::Step(0.25f);
  EXPECT_FLOAT_EQ(second, 0.25f);
}

namespace {
// Records the tweened value as Update and LateUpdate see it.
class Watcher : public Component {
 public:
  // Must be set before the first frame, since both callbacks read through it without a check.
  float* value = nullptr;
  // One entry per frame, so the same index in both lists belongs to the same frame.
  std::vector<float> inUpdate, inLate;
  void Update() override { inUpdate.push_back(*value); }
  void LateUpdate() override { inLate.push_back(*value); }
};
}  // namespace

TEST_F(Tweens, RunAfterUpdateAndBeforeLateUpdate) {
  auto* w = GameObject::Create("w")->AddComponent<Watcher>();
  w->value = &value;
  Player::Step(0.25f);  // the watcher's first frame
  To(1, 1);
  // In this frame Update still sees 0 and LateUpdate already sees 0.25, which places the tween
  // phase between them. Index 1 is used because the watcher had one frame before the tween
  // existed.
  Player::Step(0.25f);
  ASSERT_EQ(w->inUpdate.size(), 2u);
  EXPECT_FLOAT_EQ(w->inUpdate[1], 0);
  EXPECT_FLOAT_EQ(w->inLate[1], 0.25f);
}

TEST_F(Tweens, ResetDropsEveryTweenAndTweensRunAgainAfterIt) {
  int completes = 0;
  To(1, 1).OnComplete([&] { ++completes; });
  Player::Step(0.25f);
  Player::Reset();
  EXPECT_EQ(ActiveTweenCount(), 0u);
  Player::StepFrames(8, 0.25f);
  EXPECT_EQ(completes, 0);
  // The tween phase must be hooked into the frame again when the next tween is made; otherwise the
  // value would stay put.
  Player::Reset(true);  // hooks cleared too
  To(2, 0.5f);
  Player::StepFrames(2, 0.25f);
  EXPECT_FLOAT_EQ(value, 2);
}

TEST_F(Tweens, TransformShortcuts) {
  auto* parent = GameObject::Create("parent");
  // The offset parent makes world and local positions differ, so a mix-up of the two would show.
  parent->transform()->SetPosition({10, 0, 0});
  auto* go = GameObject::Create("child", parent);
  Transform* t = go->transform();

  TweenMove(t, {12, 2, 0}, 1).SetEase(Ease::Linear);
  TweenScale(t, 3.0f, 1).SetEase(Ease::Linear);
  TweenRotate(t, Quaternion::Euler(0, 90, 0), 1).SetEase(Ease::Linear);
  // Half of the second has passed. The world position goes from (10, 0, 0) to (12, 2, 0) and is at
  // (11, 1, 0), which is (1, 1, 0) locally. Scale is halfway from 1 to 3.
  Player::StepFrames(2, 0.25f);
  ExpectNear(t->position(), {11, 1, 0});
  ExpectNear(t->localPosition(), {1, 1, 0});
  ExpectNear(t->localScale(), {2, 2, 2});
  EXPECT_NEAR(t->eulerAngles().y, 45, 1e-3f);
  Player::StepFrames(2, 0.25f);
  ExpectNear(t->position(), {12, 2, 0});
  EXPECT_NEAR(Quaternion::Angle(t->rotation(), Quaternion::Euler(0, 90, 0)), 0, 1e-2f);
  EXPECT_FALSE(IsTweening(t));

  // Single axes run side by side on one transform; each reads its own start.
  t->SetLocalPosition({0, 0, 0});
  TweenLocalMoveX(t, 4, 1).SetEase(Ease::Linear);
  TweenLocalMoveY(t, -2, 0.5f).SetEase(Ease::Linear);
  TweenScaleX(t, 1, 0.5f).SetEase(Ease::Linear);
  // After 0.5 s x is halfway to 4, while y and the x scale are done. Each single-axis tween writes
  // only its own axis, so the others are not set back.
  Player::StepFrames(2, 0.25f);
  ExpectNear(t->localPosition(), {2, -2, 0});
  ExpectNear(t->localScale(), {1, 3, 3});
  EXPECT_EQ(KillTweensOf(t), 1);  // the x move was still running

  // Local rotation by quaternion and by Euler angles.
  t->SetLocalRotation(Quaternion::identity());
  TweenLocalRotate(t, Vector3(0, 0, 90), 0.5f).SetEase(Ease::Linear);
  Player::Step(0.25f);
  EXPECT_NEAR(t->localEulerAngles().z, 45, 1e-3f);
  Player::Step(0.25f);
  EXPECT_NEAR(t->localEulerAngles().z, 90, 1e-3f);
  t->SetLocalRotation(Quaternion::identity());
  TweenLocalEulerAngles(t, {0, 0, 270}, 1).SetEase(Ease::Linear);  // the long way, through 135
  // The angle numbers themselves are tweened, so halfway to 270 is 135. A rotation by quaternion
  // would take the short way round and pass 315.
  Player::StepFrames(2, 0.25f);
  EXPECT_NEAR(t->localEulerAngles().z, 135, 1e-2f);

  // Relative: the end is added to the start.
  t->SetLocalPosition({1, 1, 1});
  // The end becomes (1, 1, 1) + (0, 2, 0). The ease does not matter because the one step covers
  // the whole duration.
  TweenLocalMove(t, {0, 2, 0}, 0.25f).SetRelative();
  Player::Step(0.25f);
  ExpectNear(t->localPosition(), {1, 3, 1});
}

TEST_F(Tweens, PunchSwingsOutAndComesBack) {
  auto* go = GameObject::Create("button");
  Transform* t = go->transform();
  // One vibration: out to start + punch over the first third, back over the other two thirds.
  TweenPunchScale(t, {0.5f, 0.5f, 0.5f}, 0.75f, 1, 1).SetEase(Ease::Linear);
  // A third of 0.75 s is 0.25 s, so this step lands on the peak of 1 + 0.5. The next one is
  // halfway through the 0.5 s return.
  Player::Step(0.25f);
  ExpectNear(t->localScale(), {1.5f, 1.5f, 1.5f});
  Player::Step(0.25f);
  ExpectNear(t->localScale(), {1.25f, 1.25f, 1.25f});
  Player::Step(0.25f);
  ExpectNear(t->localScale(), {1, 1, 1});

  // Ten swings a second, alternating sides, each smaller, ending at the start.
  t->SetLocalPosition({0, 5, 0});
  // Filled by the update callback on each frame. The start has x = 0, so every sample is the punch
  // offset itself.
  std::vector<float> xs;
  Tween p =
      TweenPunchPosition(t, {1, 0, 0}, 1).SetEase(Ease::Linear).OnUpdate([&] { xs.push_back(t->localPosition().x); });
  Player::StepFrames(100, 0.01f);
  EXPECT_FALSE(p.IsActive());
  ExpectNear(t->localPosition(), {0, 5, 0});
  float maxX = 0, minX = 0;
  int signChanges = 0;
  for (size_t i = 0; i < xs.size(); ++i) {
    maxX = std::max(maxX, xs[i]);
    minX = std::min(minX, xs[i]);
    // A new sign counts only when the sample is clearly away from zero, so rounding noise around
    // the start adds no false swings.
    if (i > 0 && (xs[i] > 0) != (xs[i - 1] > 0) && std::fabs(xs[i]) > 1e-4f) ++signChanges;
  }
  EXPECT_GT(maxX, 0.8f);
  EXPECT_LE(maxX, 1 + 1e-4f);
  EXPECT_LT(minX, -0.5f);
  EXPECT_GE(minX, -0.9f - 1e-4f);  // the first swing back is already smaller
  EXPECT_GE(signChanges, 6);

  // Rotation punches the local Euler angles.
  TweenPunchRotation(t, {0, 0, 30}, 0.75f, 1).SetEase(Ease::Linear);
  Player::Step(0.25f);
  EXPECT_NEAR(t->localEulerAngles().z, 30, 1e-2f);
  // The angle between rotations is compared because an Euler angle close to zero may read as
  // almost 360.
  Player::StepFrames(2, 0.25f);
  EXPECT_NEAR(Quaternion::Angle(t->localRotation(), Quaternion::identity()), 0, 1e-2f);
}

TEST_F(Tweens, SequencesLayOutMembersAndLoop) {
  std::vector<std::string> log;
  float a = 0, b = 0;
  auto tweenA = TweenTo<float>([&] { return a; }, [&](float v) { a = v; }, 1, 0.5f).SetEase(Ease::Linear);
  auto tweenB = TweenTo<float>([&] { return b; }, [&](float v) { b = v; }, 1, 0.5f).SetEase(Ease::Linear);
  tweenB.OnStart([&] { log.push_back("b start"); }).OnComplete([&] { log.push_back("b done"); });
  Sequence s = NewSequence();
  // The interval fills 0 to 0.25 s, and tweenA follows from 0.25 to 0.75. Join gives tweenB the
  // same start as tweenA, so it adds no length, and the callback sits at 0.75.
  s.AppendInterval(0.25f).Append(tweenA).Join(tweenB).AppendCallback([&] { log.push_back("call"); });
  s.OnComplete([&] { log.push_back("seq done"); });
  EXPECT_EQ(ActiveTweenCount(), 1u);  // members run inside the sequence
  EXPECT_FLOAT_EQ(s.Duration(), 0.75f);
  Player::Step(0.125f);
  EXPECT_TRUE(log.empty());
  Player::Step(0.125f);  // the members begin at the end of the interval
  EXPECT_FLOAT_EQ(a, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"b start"}));
  Player::Step(0.25f);
  EXPECT_FLOAT_EQ(a, 0.5f);
  EXPECT_FLOAT_EQ(b, 0.5f);
  Player::Step(0.25f);
  EXPECT_FLOAT_EQ(a, 1);
  // When several things fall on the same moment, the member completes first, then the callback
  // placed after it runs, and the sequence itself completes last.
  EXPECT_EQ(log, (std::vector<std::string>{"b start", "b done", "call", "seq done"}));
  EXPECT_FALSE(s.IsActive());

  // The endless attention pulse: a pause, then a punch that waits its own delay, forever.
  auto* go = GameObject::Create("scroll button");
  Transform* t = go->transform();
  Sequence pulse = NewSequence();
  // The delay of an appended tween counts towards the length: 0.5 + 0.5 + 0.75 = 1.75 s. The punch
  // starts at 1 s and peaks a third of its length later, at 1.25 s, which is the fifth
  // quarter-second step.
  pulse.AppendInterval(0.5f).Append(TweenPunchScale(t, {1, 1, 1}, 0.75f, 1, 1).SetDelay(0.5f).SetEase(Ease::Linear));
  // An endless sequence never completes by itself, so the target gives a way to find and stop it.
  pulse.SetLoops(-1).SetTarget(go);
  EXPECT_FLOAT_EQ(pulse.Duration(), 1.75f);
  Player::StepFrames(4, 0.25f);
  ExpectNear(t->localScale(), {1, 1, 1});
  Player::Step(0.25f);
  ExpectNear(t->localScale(), {2, 2, 2});
  Player::StepFrames(2, 0.25f);
  ExpectNear(t->localScale(), {1, 1, 1});
  // The loop ended at 1.75 s, and five more steps are 1.25 s into the next one, at its peak.
  Player::StepFrames(5, 0.25f);  // second loop: peak again
  ExpectNear(t->localScale(), {2, 2, 2});
  EXPECT_EQ(pulse.CompletedLoops(), 1);
  EXPECT_EQ(KillTweensOf(t), 0);  // the punch belongs to the sequence
  EXPECT_EQ(KillTweensOf(go), 1);
  Player::StepFrames(4, 0.25f);
  ExpectNear(t->localScale(), {2, 2, 2});  // stopped where it was
}

TEST_F(Tweens, CustomCurvesPausesAndColours) {
  // A custom curve (an authored animation curve) replaces the ease.
  To(10, 1).SetEase([](float t) { return t < 0.5f ? 0.0f : 1.0f; });
  Player::Step(0.25f);
  EXPECT_FLOAT_EQ(value, 0);
  // The curve is evaluated at 0.5 and jumps to 1, so the end value appears before the duration is
  // over.
  Player::Step(0.25f);
  EXPECT_FLOAT_EQ(value, 10);

  Color c = Color::white();
  Tween fade = TweenTo<Color>([&] { return c; }, [&](Color v) { c = v; }, Color(1, 0, 0, 0), 1).SetEase(Ease::Linear);
  Player::Step(0.25f);
  // A paused tween stays active but no longer plays. The four frames that follow are lost to it,
  // so alpha stays at the 0.75 reached after a quarter second.
  fade.Pause();
  EXPECT_FALSE(fade.IsPlaying());
  EXPECT_TRUE(fade.IsActive());
  Player::StepFrames(4, 0.25f);
  EXPECT_NEAR(c.a, 0.75f, 1e-5f);
  fade.Play();
  // After Play it continues from where it stopped: 0.5 s in total puts green at 0.5. Red is 1 at
  // both ends and must not change.
  Player::Step(0.25f);
  EXPECT_NEAR(c.g, 0.5f, 1e-5f);
  EXPECT_NEAR(c.r, 1, 1e-5f);

  // Back eases overshoot the end on the way.
  float v = 0, peak = 0;
  TweenTo<float>([&] { return v; },
                 [&](float x) {
                   v = x;
                   // The peak is recorded on each write, because the final value alone would not
                   // show that the curve went past the end.
                   peak = std::max(peak, x);
                 },
                 1, 1)
      .SetEase(Ease::OutBack);
  Player::StepFrames(16, 1.0f / 16);
  EXPECT_GT(peak, 1.05f);
  EXPECT_FLOAT_EQ(v, 1);
}
