#pragma once
// Tweens: a value driven from its current value (read when the tween starts, after its delay) to
// an end value over a duration with an easing curve. Tweens run once per frame in the player's
// tween phase (after routines, before LateUpdate), in the order they were created; one created
// during that phase first moves in the next frame.
//
// A finished or killed tween is inactive and never runs again. Kill(false) stops a tween where it
// is and runs none of its later callbacks; Kill(true) jumps it to its end and runs its completion
// (tweens that loop forever have no end: they are only stopped). A tween whose target object is
// destroyed is stopped quietly, without callbacks. The default ease is OutQuad.
//
//   TweenLocalMove(t, {0, 1, 0}, 0.5f).SetEase(Ease::InOutSine).OnComplete([] { ... });
//   TweenTo<float>([&] { return distance; }, [&](float v) { distance = v; }, 3.0f, 1.0f).SetTarget(this);
//   auto handle = DelayedCall(0.5f, [] { ... }, /*realtime=*/true);  handle.Kill();
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Math.h"
#include "platform/tween/Ease.h"

namespace engine {

enum class LoopType { Restart = 0, Yoyo = 1 };

namespace detail {

class TweenCore {
 public:
  virtual ~TweenCore() = default;

  // Settings.
  float duration = 0;  // one loop, seconds
  float delay = 0;     // before the first loop only
  int loops = 1;       // -1: forever
  LoopType loopType = LoopType::Restart;
  EaseCurve ease;
  bool realtime = false;
  bool relative = false;
  bool hasTarget = false;

  // State (next to the settings that every frame reads).
  bool alive = true;
  bool paused = false;
  bool started = false;
  bool completed = false;
  bool nested = false;     // driven by a sequence, not by the frame
  bool finishing = false;  // jumping to its end
  float delayElapsed = 0;
  float position = 0;  // seconds into the current loop
  int completedLoops = 0;

  Ref<Object> target;
  // Callbacks live apart: most tweens have none, and the running set stays compact.
  struct Callbacks {
    std::function<void()> onStart, onUpdate, onStepComplete, onComplete;
  };
  std::unique_ptr<Callbacks> callbacks;
  Callbacks& EnsureCallbacks() {
    if (!callbacks) callbacks = std::make_unique<Callbacks>();
    return *callbacks;
  }
  // Runs one callback; a copy runs, so the callback may replace itself.
  void Fire(std::function<void()> Callbacks::*which) {
    if (callbacks && callbacks.get()->*which) {
      auto fn = callbacks.get()->*which;
      fn();
    }
  }
  void FireUpdate() {
    if (callbacks && callbacks->onUpdate) callbacks->onUpdate();
  }

  bool TargetLost() const { return hasTarget && !target; }
  // Reads the start value.
  virtual void Capture() {}
  // Shows the value `pos` seconds into a loop that plays forwards (or backwards, for the odd loops
  // of a yoyo).
  virtual void Render(float pos, bool forward);
  // Shows the value at eased progress `e` (0 start, 1 end).
  virtual void Apply(float) {}
  // Back to the start of a loop (sequences rewind their members).
  virtual void Restart() {}
  // Length of all loops; 0 when the tween loops forever.
  float TotalDuration() const { return loops < 0 ? 0 : duration * static_cast<float>(loops); }
};

template <typename T>
struct TweenValue {
  static T Lerp(const T& a, const T& b, float t) { return a + (b - a) * t; }
  static T Add(const T& a, const T& b) { return a + b; }
};
template <>
struct TweenValue<Quaternion> {
  static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
    return Quaternion::SlerpUnclamped(a, b, t);
  }
  static Quaternion Add(const Quaternion& a, const Quaternion& b) { return a * b; }
};

template <typename T>
class ValueCore : public TweenCore {
 public:
  std::function<T()> getter;
  std::function<void(T)> setter;
  T start{}, end{}, given{};
  void Capture() override {
    start = getter();
    end = relative ? TweenValue<T>::Add(start, given) : given;
  }
  void Apply(float e) override { setter(TweenValue<T>::Lerp(start, end, e)); }
  void Render(float pos, bool forward) override {
    float t = duration > 0 ? Mathf::Clamp01(pos / duration) : 1.0f;
    setter(TweenValue<T>::Lerp(start, end, ease(forward ? t : 1 - t)));
  }
};

// Offsets (as multiples of the punch direction) and end times of the punch's swings.
void BuildPunch(float duration, int vibrato, float elasticity, std::vector<float>& offsets, std::vector<float>& ends);

template <typename T>
class PunchCore : public TweenCore {
 public:
  std::function<T()> getter;
  std::function<void(T)> setter;
  T start{}, direction{};
  std::vector<float> offsets, ends;
  void Capture() override { start = getter(); }
  void Render(float pos, bool forward) override {
    if (!forward) pos = duration - pos;
    size_t i = 0;
    while (i + 1 < ends.size() && pos >= ends[i]) ++i;
    float from = i == 0 ? 0.0f : offsets[i - 1];
    float begin = i == 0 ? 0.0f : ends[i - 1];
    float len = ends[i] - begin;
    float local = len > 0 ? Mathf::Clamp01((pos - begin) / len) : 1.0f;
    float k = from + (offsets[i] - from) * ease(local);
    setter(start + direction * k);
  }
};

// Adds a tween to the running set (and hooks the set into the frame on first use).
std::shared_ptr<TweenCore> Register(std::shared_ptr<TweenCore> core);

}  // namespace detail

// A handle to a tween; copies refer to the same tween. Setters return the handle for chaining and
// take effect if called before the tween starts (the ease and callbacks at any time).
class Tween {
 public:
  Tween() = default;
  explicit Tween(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}

  Tween& SetEase(Ease ease);
  // Overshoot of back curves or amplitude of elastic ones, and the elastic period.
  Tween& SetEase(Ease ease, float overshootOrAmplitude, float period = 0);
  Tween& SetEase(const EaseCurve& curve);
  Tween& SetEase(std::function<float(float)> curve);
  Tween& SetDelay(float seconds);
  // Number of loops (-1 forever); yoyo loops play every second loop backwards.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  // Real time ignores Time::timeScale.
  Tween& SetRealtime(bool realtime = true);
  // The end value is added to the start value.
  Tween& SetRelative(bool relative = true);
  // The object the tween belongs to: KillTweensOf finds it by it, and its destruction stops it.
  Tween& SetTarget(Object* target);
  Tween& OnStart(std::function<void()> fn);         // once, when the delay has passed
  Tween& OnUpdate(std::function<void()> fn);        // every frame the value changes
  Tween& OnStepComplete(std::function<void()> fn);  // at the end of every loop
  Tween& OnComplete(std::function<void()> fn);      // once, at the end of the last loop

  void Kill(bool complete = false);
  void Complete() { Kill(true); }
  void Pause();
  void Play();

  // Not yet finished nor killed.
  bool IsActive() const;
  // Active and not paused (also while waiting for its delay).
  bool IsPlaying() const;
  bool IsComplete() const;
  bool HasStarted() const;
  float Duration() const;
  float Elapsed() const;  // seconds into the current loop
  int CompletedLoops() const;
  Object* target() const;

  explicit operator bool() const { return IsActive(); }
  bool operator==(const Tween& o) const { return core_ == o.core_; }
  const std::shared_ptr<detail::TweenCore>& core() const { return core_; }

 protected:
  std::shared_ptr<detail::TweenCore> core_;
};

// Tweens (and intervals and callbacks) laid out on one timeline and run as one tween. A member's
// own delay counts as a pause before it; members that loop forever play once.
class Sequence : public Tween {
 public:
  Sequence() = default;
  explicit Sequence(std::shared_ptr<detail::TweenCore> core) : Tween(std::move(core)) {}

  // At the current end of the timeline.
  Sequence& Append(Tween tween);
  // At the start of the last appended or inserted member.
  Sequence& Join(Tween tween);
  Sequence& Insert(float at, Tween tween);
  Sequence& AppendInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> fn);
  Sequence& InsertCallback(float at, std::function<void()> fn);
};

// ---- creating tweens ----------------------------------------------------------------------------

// The generic tween: any value with a getter and a setter. The getter is read when the tween starts.
template <typename T>
Tween TweenTo(std::function<T()> getter, std::function<void(T)> setter, T end, float duration) {
  auto core = std::make_shared<detail::ValueCore<T>>();
  core->getter = std::move(getter);
  core->setter = std::move(setter);
  core->given = end;
  core->duration = duration > 0 ? duration : 0;
  return Tween(detail::Register(std::move(core)));
}

// A tween of one property of an object, targeted at the object: the getter and setter receive the
// object and are not called once it is gone. The base of the per-type shortcuts:
//   TweenProperty<float>(group, [](CanvasGroup& g) { return g.alpha; },
//                        [](CanvasGroup& g, float a) { g.alpha = a; }, 1.0f, 0.5f);
template <typename T, typename O, typename Get, typename Set>
Tween TweenProperty(O* object, Get get, Set set, T end, float duration) {
  Ref<O> ref(object);
  Tween t = TweenTo<T>(
      [ref, get]() -> T {
        O* o = ref.get();
        return o ? static_cast<T>(get(*o)) : T{};
      },
      [ref, set](T v) {
        if (O* o = ref.get()) set(*o, v);
      },
      end, duration);
  t.SetTarget(object);
  return t;
}

// A punch: the value swings out by `direction` and back, `vibrato` swings per second with the
// backward swings scaled by `elasticity` (0..1), each smaller than the last, ending where it
// started. Each swing is eased with the tween's ease.
template <typename T>
Tween TweenPunch(std::function<T()> getter, std::function<void(T)> setter, T direction, float duration,
                 int vibrato = 10, float elasticity = 1) {
  auto core = std::make_shared<detail::PunchCore<T>>();
  core->getter = std::move(getter);
  core->setter = std::move(setter);
  core->direction = direction;
  core->duration = duration > 0 ? duration : 0;
  detail::BuildPunch(core->duration, vibrato, elasticity, core->offsets, core->ends);
  return Tween(detail::Register(std::move(core)));
}

Sequence NewSequence();

// Runs `fn` once after `seconds` (of real time when `realtime`). Kill() on the handle cancels it;
// Kill(true) runs it at once.
Tween DelayedCall(float seconds, std::function<void()> fn, bool realtime = false);
inline Tween Invoke(float seconds, std::function<void()> fn, bool realtime = false) {
  return DelayedCall(seconds, std::move(fn), realtime);
}

// ---- running tweens -------------------------------------------------------------------------------

// Kills every active tween whose target is `target`; returns how many.
int KillTweensOf(const Object* target, bool complete = false);
bool IsTweening(const Object* target);
int KillAllTweens(bool complete = false);
size_t ActiveTweenCount();
// Moves every tween by one frame; the player's tween phase calls this with the frame's times.
void UpdateTweens(float deltaTime, float unscaledDeltaTime);

}  // namespace engine
