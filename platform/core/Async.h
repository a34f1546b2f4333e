#pragma once
// A result that completes once, on the main thread: success with a value or failure with a reason.
// Routines await it (co_await); anyone may observe it with Then.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

namespace detail {
template <typename T>
struct AsyncState {
  bool done = false;
  bool ok = false;
  std::optional<T> value;
  std::string error;
  std::vector<std::function<void()>> observers;
};
}  // namespace detail

struct Unit {};

template <typename T = Unit>
class Async {
 public:
  Async() : state_(std::make_shared<detail::AsyncState<T>>()) {}

  bool done() const { return state_->done; }
  bool ok() const { return state_->done && state_->ok; }
  bool failed() const { return state_->done && !state_->ok; }
  // The value of a successful result (a default value otherwise).
  const T& value() const {
    static const T empty{};
    return state_->value ? *state_->value : empty;
  }
  const std::string& error() const { return state_->error; }

  // Completes with a value. Main thread only; a second completion is ignored.
  void Resolve(T v = T{}) {
    if (state_->done) return;
    state_->value = std::move(v);
    state_->ok = true;
    Finish();
  }
  void Reject(std::string reason) {
    if (state_->done) return;
    state_->error = std::move(reason);
    Finish();
  }
  // Runs fn(result) when the result completes (at once when it already has).
  const Async& Then(std::function<void(const Async&)> fn) const {
    if (!fn) return *this;
    if (state_->done) {
      fn(*this);
    } else {
      // The observer holds the result weakly: a result nobody can complete any more (its completer
      // gone with a stopped routine or a discarded main-thread queue) is freed with its observers.
      // Whoever completes it holds it while the observers run.
      std::weak_ptr<detail::AsyncState<T>> weak = state_;
      state_->observers.push_back([weak, fn = std::move(fn)] {
        if (auto state = weak.lock()) fn(Async(std::move(state)));
      });
    }
    return *this;
  }

  static Async Resolved(T v = T{}) {
    Async a;
    a.Resolve(std::move(v));
    return a;
  }
  static Async Rejected(std::string reason) {
    Async a;
    a.Reject(std::move(reason));
    return a;
  }

  // co_await support: waits until done, gives back the result.
  bool await_ready() const noexcept { return state_->done; }
  template <typename Handle>
  void await_suspend(Handle h) const;
  Async await_resume() const noexcept { return *this; }

 private:
  void Finish() {
    state_->done = true;
    auto observers = std::move(state_->observers);
    state_->observers.clear();
    for (auto& o : observers) o();
  }
  explicit Async(std::shared_ptr<detail::AsyncState<T>> state) : state_(std::move(state)) {}
  std::shared_ptr<detail::AsyncState<T>> state_;
};

}  // namespace engine
