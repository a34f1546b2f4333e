#pragma once
// Ordered multicast callbacks. Add returns a token for Remove; Invoke runs the callbacks present
// when the call starts, in the order they were added; a callback may remove itself or others.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

using EventToken = uint64_t;

template <typename... Args>
class Event {
 public:
  using Callback = std::function<void(Args...)>;

  EventToken Add(Callback cb) {
    if (!cb) return 0;
    EventToken t = ++nextToken_;
    Mutable().push_back({t, std::move(cb)});
    return t;
  }
  // Adds a callback that removes itself after its first call.
  EventToken AddOnce(Callback cb) {
    auto token = std::make_shared<EventToken>(0);
    *token = Add([this, token, cb = std::move(cb)](Args... args) {
      Remove(*token);
      cb(args...);
    });
    return *token;
  }
  bool Remove(EventToken t) {
    if (!entries_) return false;
    auto& v = Mutable();
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (it->token == t) {
        v.erase(it);
        return true;
      }
    }
    return false;
  }
  void Clear() { entries_.reset(); }
  size_t Count() const { return entries_ ? entries_->size() : 0; }
  bool Empty() const { return Count() == 0; }

  void Invoke(Args... args) const {
    if (!entries_ || entries_->empty()) return;
    // Holding the list keeps it unchanged while callbacks add or remove entries (copy on write).
    std::shared_ptr<const List> snapshot = entries_;
    for (const auto& e : *snapshot) e.cb(args...);
  }
  void operator()(Args... args) const { Invoke(args...); }

  EventToken operator+=(Callback cb) { return Add(std::move(cb)); }

 private:
  struct Entry {
    EventToken token;
    Callback cb;
  };
  using List = std::vector<Entry>;

  List& Mutable() {
    if (!entries_) {
      entries_ = std::make_shared<List>();
    } else if (entries_.use_count() > 1) {
      entries_ = std::make_shared<List>(*entries_);
    }
    return *entries_;
  }

  std::shared_ptr<List> entries_;
  EventToken nextToken_ = 0;
};

}  // namespace engine
