#pragma once
// The interface's listener lists (a button's click, a toggle's change, ...): listeners are added and
// removed one by one or all at once, and run in the order they were added.
#include <functional>
#include <utility>

#include "platform/core/Event.h"

namespace engine::ui {

template <typename... Args>
class UIEvent {
 public:
  using Listener = std::function<void(Args...)>;
  EventToken AddListener(Listener fn) { return event_.Add(std::move(fn)); }
  bool RemoveListener(EventToken token) { return event_.Remove(token); }
  void RemoveAllListeners() { event_.Clear(); }
  void Invoke(Args... args) const { event_.Invoke(args...); }
  size_t GetListenerCount() const { return event_.Count(); }

 private:
  Event<Args...> event_;
};

}  // namespace engine::ui
