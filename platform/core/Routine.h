#pragma once
// Routines: C++20 coroutines that run across frames on the main thread. A routine is started on a
// host component (Component::StartRoutine) and stops by itself when the host is disabled,
// deactivated or destroyed. Inside a routine:
//   co_await NextFrame{};  co_await Seconds{1.5f};  co_await RealSeconds{0.5f};
//   co_await EndOfFrame{};  co_await Until{[&] { return ready; }};  co_await someAsync;
//   co_await ChildRoutine();   // runs the child to its end first
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "platform/core/Async.h"

namespace engine {

class Component;

namespace detail {

enum class WaitKind { None, NextFrame, Seconds, RealSeconds, EndOfFrame, Until, Flag };

// The scheduler's record of one started routine (shared by its nested children).
struct RoutineState {
  uint64_t id = 0;
  std::coroutine_handle<> top;        // the routine that was started
  std::coroutine_handle<> innermost;  // the coroutine to resume (a child while one runs)
  Component* host = nullptr;
  WaitKind wait = WaitKind::None;
  int64_t waitFrame = 0;  // frame in which the wait began
  double until = 0;       // time to wait for (scaled or real)
  std::function<bool()> predicate;
  std::shared_ptr<bool> flag;  // set when an awaited result completes
  bool done = false;
  bool stopRequested = false;
  bool running = false;
};

// Wait registration; implemented by the scheduler.
void BeginWait(RoutineState* state, WaitKind kind, double seconds, std::function<bool()> predicate,
               std::shared_ptr<bool> flag);

}  // namespace detail

class Routine {
 public:
  struct promise_type {
    detail::RoutineState* state = nullptr;
    std::coroutine_handle<> continuation;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
        auto& p = h.promise();
        if (p.continuation) {
          if (p.state) p.state->innermost = p.continuation;
          return p.continuation;
        }
        if (p.state) p.state->done = true;
        return std::noop_coroutine();
      }
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  // Hands the coroutine to the scheduler (which then owns it).
  Handle Release() { return std::exchange(handle_, {}); }
  bool valid() const { return static_cast<bool>(handle_); }

  // Awaiting a routine runs it as a child: it starts at once and the parent continues when it ends.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept {
    auto& child = handle_.promise();
    child.state = parent.promise().state;
    child.continuation = parent;
    if (child.state) child.state->innermost = handle_;
    return handle_;
  }
  void await_resume() const noexcept {}

 private:
  Handle handle_;
};

// Identifies a started routine; Component::StopRoutine takes it.
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

namespace detail {
template <typename Self>
struct WaitAwaiter {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { static_cast<const Self*>(this)->Begin(h.promise().state); }
  void await_resume() const noexcept {}
};
}  // namespace detail

// Resumes in the next frame's routine phase.
struct NextFrame : detail::WaitAwaiter<NextFrame> {
  void Begin(detail::RoutineState* s) const { detail::BeginWait(s, detail::WaitKind::NextFrame, 0, {}, {}); }
};
// Resumes once this many scaled seconds have passed (never in the frame it began waiting).
struct Seconds : detail::WaitAwaiter<Seconds> {
  float seconds = 0;
  explicit Seconds(float s) : seconds(s) {}
  void Begin(detail::RoutineState* s) const { detail::BeginWait(s, detail::WaitKind::Seconds, seconds, {}, {}); }
};
// Like Seconds, in real time (ignores the time scale).
struct RealSeconds : detail::WaitAwaiter<RealSeconds> {
  float seconds = 0;
  explicit RealSeconds(float s) : seconds(s) {}
  void Begin(detail::RoutineState* s) const { detail::BeginWait(s, detail::WaitKind::RealSeconds, seconds, {}, {}); }
};
// Resumes after this frame has rendered.
struct EndOfFrame : detail::WaitAwaiter<EndOfFrame> {
  void Begin(detail::RoutineState* s) const { detail::BeginWait(s, detail::WaitKind::EndOfFrame, 0, {}, {}); }
};
// Resumes in the first routine phase (from the next frame on) in which the predicate is true.
struct Until : detail::WaitAwaiter<Until> {
  std::function<bool()> predicate;
  explicit Until(std::function<bool()> p) : predicate(std::move(p)) {}
  void Begin(detail::RoutineState* s) const { detail::BeginWait(s, detail::WaitKind::Until, 0, predicate, {}); }
};

template <typename T>
template <typename H>
void Async<T>::await_suspend(H h) const {
  auto flag = std::make_shared<bool>(false);
  Then([flag](const Async&) { *flag = true; });
  detail::BeginWait(h.promise().state, detail::WaitKind::Flag, 0, {}, flag);
}

}  // namespace engine
