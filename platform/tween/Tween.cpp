/*
 * Runs the tweens. Register puts a core into the runner's list, and a player hook calls
 * UpdateTweens, which hands the live top-level cores to Advance. Advance waits out the delay, has
 * Startup capture the start value, closes the loops that ended and renders the rest; a sequence is
 * itself a core whose Render places its members on a timeline. Handles share the core, so setters
 * and callbacks can kill a tween in the middle of a step: that is why alive is tested again after
 * calls into user code.
 */
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Player.h"
#include "platform/core/Time.h"

namespace engine {

namespace detail {

namespace {

// Holds either a tween or a callback. Render dereferences core whenever callback is empty, so one
// of them must be set.
struct Member {
  float at = 0;  // start on the sequence's timeline (the member's own delay follows)
  std::shared_ptr<TweenCore> core;
  std::function<void()> callback;  // a callback member instead of a tween
  bool fired = false;
};

// Frame times add up with rounding error: a tween that is this close to its end has reached it.
constexpr float kSlack = 1e-5f;

// Forwards loops play forwards; the odd loops of a yoyo play backwards.
bool Forward(const TweenCore& c, int loopIndex) { return c.loopType != LoopType::Yoyo || loopIndex % 2 == 0; }

// Marks the tween started first, which freezes its delay, loops and relative flag, then captures
// before onStart, so values changed by onStart do not alter the start value. Returns false when
// onStart killed the tween.
bool Startup(TweenCore& c) {
  c.started = true;
  c.Capture();
  c.Fire(&TweenCore::Callbacks::onStart);
  return c.alive;
}

// The flags change before the callback, so a handle used inside onComplete already reports a
// complete, inactive tween.
void Finish(TweenCore& c) {
  c.completed = true;
  c.alive = false;
  c.Fire(&TweenCore::Callbacks::onComplete);
}

// Jumps a tween that has an end to it and completes it.
void CompleteNow(TweenCore& c) {
  if (c.finishing) return;  // asked again from one of its own callbacks
  if (!c.alive || c.loops < 0) {
    c.alive = false;
    return;
  }
  // Set before Startup, because onStart may itself ask for completion and would otherwise enter
  // here again.
  c.finishing = true;
  if (!c.started && !Startup(c)) return;
  // The index of the last loop decides where the tween ends: a yoyo of 2 loops ends on loop 1,
  // which plays backwards, so it lands on its start value.
  int last = std::max(c.loops, 1) - 1;
  c.completedLoops = std::max(c.loops, 1);
  c.position = c.duration;
  c.Render(c.duration, Forward(c, last));
  if (!c.alive) return;
  c.FireUpdate();
  if (!c.alive) return;
  c.Fire(&TweenCore::Callbacks::onStepComplete);
  if (!c.alive) return;
  Finish(c);
}

// Moves a running tween by dt seconds.
void Advance(TweenCore& c, float dt) {
  if (!c.alive || c.paused) return;
  if (c.TargetLost()) {
    c.alive = false;
    return;
  }
  if (!c.started) {
    c.delayElapsed += dt;
    if (c.delayElapsed < c.delay - kSlack) return;
    // Time beyond the delay goes into the first loop: a delay of 0.5 passed at 0.52 leaves 0.02 to
    // play.
    dt = std::max(c.delayElapsed - c.delay, 0.0f);
    if (!Startup(c)) return;
  }
  c.position += dt;
  // Loops that ended during this step; a zero-length tween ends one loop per frame, and a very
  // long step skips whole loops beyond a bound.
  int guard = 0;
  while (c.position >= c.duration - kSlack) {
    if (++guard > 10000) {
      c.position = std::fmod(c.position, c.duration);
      break;
    }
    bool last = c.loops >= 0 && c.completedLoops + 1 >= c.loops;
    // The end of a loop is shown before it is counted and reported, so a long frame does not skip
    // the end value. With a duration of 1, position 0.9 and dt 0.3, loop 0 renders its end and the
    // next one begins at 0.2.
    c.Render(c.duration, Forward(c, c.completedLoops));
    if (!c.alive) return;
    ++c.completedLoops;
    if (last) {
      c.position = c.duration;
      c.FireUpdate();
      if (!c.alive) return;
      c.Fire(&TweenCore::Callbacks::onStepComplete);
      if (!c.alive) return;
      Finish(c);
      return;
    }
    // The loop may have ended up to kSlack early, so the remainder is kept from going below zero.
    c.position = c.duration > 0 ? std::max(c.position - c.duration, 0.0f) : 0;
    c.Fire(&TweenCore::Callbacks::onStepComplete);
    if (!c.alive) return;
    // Rewinding comes after onStepComplete, which therefore still sees the end state. Yoyo loops
    // are not rewound, so a sequence's callback members do not fire again in them.
    if (c.loopType == LoopType::Restart) c.Restart();
    if (c.duration <= kSlack) break;
  }
  c.Render(c.position, Forward(c, c.completedLoops));
  if (!c.alive) return;
  c.FireUpdate();
}

class SequenceCore : public TweenCore {
 public:
  std::vector<Member> members;
  float lastStart = 0;

  // The member's length is measured here, so its delay and loops must be set before it is added.
  // At 1 with a delay of 0.5 and a duration of 2, it ends at 3.5. Marking it nested takes it out
  // of the frame's own updates.
  void Add(float at, Member m) {
    lastStart = at;
    float end = at;
    if (m.core) {
      m.core->nested = true;
      end += m.core->delay + (m.core->loops < 0 ? m.core->duration : m.core->TotalDuration());
    }
    m.at = at;
    members.push_back(std::move(m));
    duration = std::max(duration, end);
  }

  // Places every member at sequence time `t`, in timeline order.
  void Render(float t, bool forward) override {
    // Backward loops mirror the time, not the members: 0.25 into a sequence of length 1 shows what
    // stands at 0.75.
    if (!forward) t = duration - t;
    for (auto& m : members) {
      if (!alive) return;
      float local = t - m.at;
      if (m.callback) {
        if (local >= 0 && !m.fired) {
          m.fired = true;
          m.callback();
        }
        continue;
      }
      TweenCore& c = *m.core;
      if (!c.alive) continue;
      if (c.TargetLost()) {
        c.alive = false;
        continue;
      }
      local -= c.delay;
      // A member not yet reached stays unstarted, so it captures its start value after earlier
      // members have moved. One that has started is still rendered, clamped to its beginning, when
      // a backward loop passes before it.
      if (local < 0 && !c.started) continue;
      if (!c.started && !Startup(c)) continue;
      int loops = std::max(c.loops, 1);
      float total = c.duration * static_cast<float>(loops);
      float clamped = std::clamp(local, 0.0f, total);
      // A member of duration 1 with 3 loops at local time 2.25 is in loop 2 at 0.25. At exactly 3
      // the cap keeps it in loop 2, at its end, instead of a fourth loop.
      int index = c.duration > 0 ? std::min(static_cast<int>(clamped / c.duration), loops - 1) : loops - 1;
      c.position = clamped - static_cast<float>(index) * c.duration;
      c.Render(c.position, Forward(c, index));
      if (!c.alive) continue;
      c.FireUpdate();
      if (local >= total && !c.completed && c.alive) {
        // The member stays alive after completing, since a later loop of the sequence may render
        // it again; the flag keeps onComplete from repeating on the following frames.
        c.completed = true;
        c.Fire(&TweenCore::Callbacks::onComplete);
      }
    }
  }

  void Restart() override {
    // Rewind the members that have started, the latest first, and let callbacks fire again.
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
      it->fired = false;
      if (it->core && it->core->alive && it->core->started) {
        it->core->completed = false;
        it->core->Render(0, true);
      }
    }
  }
};

struct Runner {
  std::vector<std::shared_ptr<TweenCore>> active;
  std::vector<std::shared_ptr<TweenCore>> added;  // created while the set was running
  bool running = false;
  bool hooked = false;
  uint64_t frameHook = 0;
  uint64_t resetHook = 0;
  std::shared_ptr<int> resetToken;
};

// Built on first use, so a tween created during static initialisation finds it ready.
Runner& R() {
  static Runner r;
  return r;
}

// Handles outside may still own these cores, so they are marked dead before the lists let go of
// them.
void Clear() {
  Runner& r = R();
  for (auto& c : r.active) c->alive = false;
  for (auto& c : r.added) c->alive = false;
  r.active.clear();
  r.added.clear();
}

void EnsureHooked() {
  Runner& r = R();
  if (r.hooked) return;
  r.hooked = true;
  r.frameHook = Player::AddHook(FramePhase::Tweens, [] { UpdateTweens(Time::deltaTime, Time::unscaledDeltaTime); });
  // A reset of the player drops every tween. Hooks may be cleared with it, so the next tween
  // hooks in again; an older reset hook that survived sees a stale token and does nothing.
  Player::RemoveHook(r.resetHook);
  // The hook keeps a weak reference and the runner the strong one, so storing a new token expires
  // the one seen by an older hook.
  auto token = std::make_shared<int>(0);
  r.resetToken = token;
  r.resetHook = Player::AddResetHook([weak = std::weak_ptr<int>(token)] {
    Runner& rr = R();
    auto live = weak.lock();
    if (!live || live != rr.resetToken) return;
    Clear();
    Player::RemoveHook(rr.frameHook);
    rr.hooked = false;
  });
}

}  // namespace

// Backward loops mirror the time before easing, so they retrace the same curve: a quarter of the
// way back, InQuad gives 0.75 * 0.75 = 0.5625. A zero duration counts as full progress.
void TweenCore::Render(float pos, bool forward) {
  float t = duration > 0 ? Mathf::Clamp01(pos / duration) : 1.0f;
  if (!forward) t = 1 - t;
  Apply(ease(t));
}

// For duration 1, vibrato 4 and elasticity 1 there are four swings: sum is 10, the ends are 0.1,
// 0.3, 0.6 and 1, and the offsets 1, -0.75, 0.5 and 0. The final 0 brings the value back to its
// start.
void BuildPunch(float duration, int vibrato, float elasticity, std::vector<float>& offsets, std::vector<float>& ends) {
  elasticity = Mathf::Clamp01(elasticity);
  int swings = static_cast<int>(static_cast<float>(std::max(vibrato, 0)) * duration);
  // At least one swing out and one back. This also keeps the lists non-empty, which ends.back()
  // below and the punch's Render rely on.
  if (swings < 2) swings = 2;
  // Swing i lasts in proportion to i + 1: the swings slow down as they fade.
  float sum = 0;
  for (int i = 0; i < swings; ++i) sum += static_cast<float>(i + 1);
  offsets.assign(static_cast<size_t>(swings), 0.0f);
  ends.assign(static_cast<size_t>(swings), 0.0f);
  float at = 0;
  for (int i = 0; i < swings; ++i) {
    at += duration * static_cast<float>(i + 1) / sum;
    ends[static_cast<size_t>(i)] = at;
    float strength = 1.0f - static_cast<float>(i) / static_cast<float>(swings);
    if (i == swings - 1) {
      offsets[static_cast<size_t>(i)] = 0;
    } else if (i == 0) {
      offsets[0] = 1;
    } else if (i % 2 == 1) {
      offsets[static_cast<size_t>(i)] = -strength * elasticity;
    } else {
      offsets[static_cast<size_t>(i)] = strength;
    }
  }
  // Replaces the accumulated sum with the exact duration, free of rounding error.
  ends.back() = duration;
}

// A tween created during an update waits in added, which UpdateTweens merges after its pass.
std::shared_ptr<TweenCore> Register(std::shared_ptr<TweenCore> core) {
  EnsureHooked();
  Runner& r = R();
  (r.running ? r.added : r.active).push_back(core);
  return core;
}

}  // namespace detail

using detail::R;

// ---- handle --------------------------------------------------------------------------------------

Tween& Tween::SetEase(Ease ease) {
  if (core_) core_->ease = EaseCurve(ease);
  return *this;
}

Tween& Tween::SetEase(Ease ease, float overshootOrAmplitude, float period) {
  if (core_) {
    // A fresh curve also drops an earlier custom function, which would otherwise take precedence
    // over the named ease.
    core_->ease = EaseCurve(ease);
    // One number fills both fields, as back curves read just the overshoot and elastic ones just
    // the amplitude.
    core_->ease.shape.overshoot = overshootOrAmplitude;
    core_->ease.shape.amplitude = overshootOrAmplitude;
    core_->ease.shape.period = period;
  }
  return *this;
}

Tween& Tween::SetEase(const EaseCurve& curve) {
  if (core_) core_->ease = curve;
  return *this;
}

Tween& Tween::SetEase(std::function<float(float)> curve) {
  if (core_) core_->ease = EaseCurve(std::move(curve));
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (core_ && !core_->started) core_->delay = seconds > 0 ? seconds : 0;
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (core_ && !core_->started) {
    // Negative counts become -1, and 0 becomes a single loop.
    core_->loops = loops < 0 ? -1 : std::max(loops, 1);
    core_->loopType = type;
  }
  return *this;
}

Tween& Tween::SetRealtime(bool realtime) {
  if (core_) core_->realtime = realtime;
  return *this;
}

Tween& Tween::SetRelative(bool relative) {
  if (core_ && !core_->started) core_->relative = relative;
  return *this;
}

Tween& Tween::SetTarget(Object* target) {
  if (core_) {
    core_->target.Reset(target);
    // Tells a tween that never had a target from one whose target is gone; TargetLost needs both
    // facts.
    core_->hasTarget = target != nullptr;
    // A target that is already gone stops the tween at its first step.
    if (target && !core_->target) core_->alive = false;
  }
  return *this;
}

Tween& Tween::OnStart(std::function<void()> fn) {
  if (core_) core_->EnsureCallbacks().onStart = std::move(fn);
  return *this;
}

Tween& Tween::OnUpdate(std::function<void()> fn) {
  if (core_) core_->EnsureCallbacks().onUpdate = std::move(fn);
  return *this;
}

Tween& Tween::OnStepComplete(std::function<void()> fn) {
  if (core_) core_->EnsureCallbacks().onStepComplete = std::move(fn);
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
  if (core_) core_->EnsureCallbacks().onComplete = std::move(fn);
  return *this;
}

void Tween::Kill(bool complete) {
  if (!core_ || !core_->alive) return;
  // Without this return a second Kill(true) from a callback would clear alive below, and the
  // completion under way would stop before onComplete. A plain Kill still cancels it.
  if (complete && core_->finishing) return;  // already on its way to the end
  if (complete && !core_->TargetLost()) {
    detail::CompleteNow(*core_);
  }
  core_->alive = false;
}

void Tween::Pause() {
  if (core_) core_->paused = true;
}

void Tween::Play() {
  if (core_) core_->paused = false;
}

bool Tween::IsActive() const { return core_ && core_->alive; }
bool Tween::IsPlaying() const { return IsActive() && !core_->paused; }
bool Tween::IsComplete() const { return core_ && core_->completed; }
bool Tween::HasStarted() const { return core_ && core_->started; }
float Tween::Duration() const { return core_ ? core_->duration : 0; }
float Tween::Elapsed() const { return core_ ? core_->position : 0; }
int Tween::CompletedLoops() const { return core_ ? core_->completedLoops : 0; }
Object* Tween::target() const { return core_ ? core_->target.get() : nullptr; }

// ---- sequences -----------------------------------------------------------------------------------

namespace {
// The cast is unchecked: a Sequence must wrap a core made by NewSequence.
detail::SequenceCore* AsSequence(const std::shared_ptr<detail::TweenCore>& core) {
  return static_cast<detail::SequenceCore*>(core.get());
}
// A member must be a fresh tween: not started, not in another sequence, not the sequence itself.
bool Accepts(const std::shared_ptr<detail::TweenCore>& seq, const Tween& t) {
  const auto& c = t.core();
  // A refused tween is ignored without notice and keeps running on its own. Once the sequence has
  // started, nothing more can be added.
  return seq && c && c != seq && c->alive && !c->started && !c->nested && !seq->started;
}
}  // namespace

Sequence& Sequence::Append(Tween tween) {
  if (Accepts(core_, tween)) {
    auto* s = AsSequence(core_);
    detail::Member m;
    m.core = tween.core();
    // The timeline's length is also the append point: after a 1 second tween joined by a 2 second
    // one, the next starts at 2.
    s->Add(s->duration, std::move(m));
  }
  return *this;
}

Sequence& Sequence::Join(Tween tween) {
  if (Accepts(core_, tween)) {
    auto* s = AsSequence(core_);
    detail::Member m;
    m.core = tween.core();
    s->Add(s->lastStart, std::move(m));
  }
  return *this;
}

Sequence& Sequence::Insert(float at, Tween tween) {
  if (Accepts(core_, tween)) {
    detail::Member m;
    m.core = tween.core();
    AsSequence(core_)->Add(std::max(at, 0.0f), std::move(m));
  }
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  // An interval adds length but no member, so a following Join still lines up with the last member
  // before it.
  if (core_ && !core_->started && seconds > 0) AsSequence(core_)->duration += seconds;
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
  if (core_ && !core_->started && fn) {
    auto* s = AsSequence(core_);
    detail::Member m;
    m.callback = std::move(fn);
    s->Add(s->duration, std::move(m));
  }
  return *this;
}

Sequence& Sequence::InsertCallback(float at, std::function<void()> fn) {
  if (core_ && !core_->started && fn) {
    detail::Member m;
    m.callback = std::move(fn);
    AsSequence(core_)->Add(std::max(at, 0.0f), std::move(m));
  }
  return *this;
}

// The sequence is in the running set at once, so without a delay its members must be added before
// the next update starts it.
Sequence NewSequence() {
  auto core = std::make_shared<detail::SequenceCore>();
  core->ease = EaseCurve(Ease::Linear);
  return Sequence(detail::Register(std::move(core)));
}

// The wait is the duration and the call is onComplete, so setting OnComplete on the returned
// handle replaces fn.
Tween DelayedCall(float seconds, std::function<void()> fn, bool realtime) {
  auto core = std::make_shared<detail::TweenCore>();
  core->duration = seconds > 0 ? seconds : 0;
  core->realtime = realtime;
  core->EnsureCallbacks().onComplete = std::move(fn);
  return Tween(detail::Register(std::move(core)));
}

// ---- the running set -----------------------------------------------------------------------------

int KillTweensOf(const Object* target, bool complete) {
  if (!target) return 0;
  auto& r = R();
  // Collect first: completions may start or kill other tweens.
  std::vector<std::shared_ptr<detail::TweenCore>> hits;
  for (auto* list : {&r.active, &r.added}) {
    for (auto& c : *list) {
      // Members of a sequence are passed over: to be found here, the sequence itself needs the
      // target.
      if (c->alive && !c->nested && c->hasTarget && c->target.get() == target) hits.push_back(c);
    }
  }
  for (auto& c : hits) Tween(c).Kill(complete);
  // Counts the tweens collected, including those that a completion callback of an earlier hit has
  // killed meanwhile.
  return static_cast<int>(hits.size());
}

bool IsTweening(const Object* target) {
  if (!target) return false;
  auto& r = R();
  for (auto* list : {&r.active, &r.added}) {
    for (auto& c : *list) {
      if (c->alive && !c->nested && c->hasTarget && c->target.get() == target) return true;
    }
  }
  return false;
}

int KillAllTweens(bool complete) {
  auto& r = R();
  std::vector<std::shared_ptr<detail::TweenCore>> hits;
  for (auto* list : {&r.active, &r.added}) {
    for (auto& c : *list) {
      if (c->alive && !c->nested) hits.push_back(c);
    }
  }
  for (auto& c : hits) Tween(c).Kill(complete);
  return static_cast<int>(hits.size());
}

// Paused and delayed tweens count too, and a sequence counts as one whatever it holds.
size_t ActiveTweenCount() {
  auto& r = R();
  size_t n = 0;
  for (auto* list : {&r.active, &r.added}) {
    for (auto& c : *list) n += c->alive && !c->nested;
  }
  return n;
}

void UpdateTweens(float deltaTime, float unscaledDeltaTime) {
  auto& r = R();
  // A setter or callback that calls this again gets no second step within the same pass.
  if (r.running) return;
  r.running = true;
  const size_t count = r.active.size();
  for (size_t i = 0; i < count; ++i) {
    detail::TweenCore* c = r.active[i].get();
    // A callback earlier in this pass may have killed the tween or moved it into a sequence.
    if (c->nested || !c->alive) continue;
    detail::Advance(*c, c->realtime ? unscaledDeltaTime : deltaTime);
  }
  r.running = false;
  // Removal waits until the pass is over so that the indexes hold. Nested tweens leave here too,
  // as their sequence keeps them.
  std::erase_if(r.active, [](const std::shared_ptr<detail::TweenCore>& c) { return !c->alive || c->nested; });
  if (!r.added.empty()) {
    for (auto& c : r.added) {
      // New tweens go behind the survivors, which keeps creation order.
      if (c->alive && !c->nested) r.active.push_back(std::move(c));
    }
    r.added.clear();
  }
}

}  // namespace engine
