#pragma once
// Callbacks keyed by type. A handler registered for U runs for every target that is a U (or
// derived from it); keys keep the order of their first registration, and the handlers of one key
// run in the order they were added.
#include <deque>
#include <functional>
#include <typeindex>

#include "platform/core/Event.h"
#include "platform/physics/Physics.h"

template <typename T>
class CustomEventHandlerDictionary {
 public:
  using Handler = std::function<void(T*, const engine::RaycastHit&)>;

  template <typename U>
  void RegisterSelectHandler(std::function<void(U*, const engine::RaycastHit&)> action) {
    if (!action) return;
    Entry& e = EntryFor(typeid(U), [](T* t) { return dynamic_cast<U*>(t) != nullptr; });
    e.callbacks.Add([action = std::move(action)](T* t, const engine::RaycastHit& hit) {
      if (U* u = dynamic_cast<U*>(t)) action(u, hit);
    });
  }

  // With invokeParentCallbacks, runs the handlers of every key the target is an instance of, in
  // key order; otherwise only those registered for the target's exact type.
  void TryInvokeAction(T* target, const engine::RaycastHit& hit, bool invokeParentCallbacks = true) const {
    if (!target) return;
    const std::type_index exact(typeid(*target));
    // Handlers may register more handlers: walk by index over the keys present now.
    const size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
      const Entry& e = entries_[i];
      bool applies = invokeParentCallbacks ? e.matches(target) : e.type == exact;
      if (applies) e.callbacks.Invoke(target, hit);
    }
  }

  size_t KeyCount() const { return entries_.size(); }
  void Clear() { entries_.clear(); }

 private:
  struct Entry {
    std::type_index type;
    std::function<bool(T*)> matches;
    engine::Event<T*, const engine::RaycastHit&> callbacks;
  };
  Entry& EntryFor(const std::type_info& type, std::function<bool(T*)> matches) {
    for (auto& e : entries_)
      if (e.type == std::type_index(type)) return e;
    entries_.push_back({std::type_index(type), std::move(matches), {}});
    return entries_.back();
  }
  std::deque<Entry> entries_;  // stable while handlers add keys
};
