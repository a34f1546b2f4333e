#pragma once
// Keeps a list of every live instance of a type, for systems that walk all of them each frame
// (renderers, colliders, cameras, lights). Derive as `class MeshRenderer : public Component,
// public Registered<MeshRenderer>` and call Enroll(this) in the constructor (the derived object
// exists by then); with RegistryOrder::Creation the list keeps creation order (removal shifts),
// otherwise a removal moves the last entry into the gap.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace engine {

enum class RegistryOrder { Any, Creation };

template <typename T, RegistryOrder order = RegistryOrder::Any>
class Registered {
 public:
  static const std::vector<T*>& Instances() { return List(); }

 protected:
  Registered() = default;
  void Enroll(T* self) {
    if (self_) return;
    self_ = self;
    index_ = List().size();
    List().push_back(self);
  }
  ~Registered() {
    if (!self_) return;
    auto& all = List();
    if constexpr (order == RegistryOrder::Creation) {
      auto it = std::find(all.begin(), all.end(), self_);
      if (it != all.end()) all.erase(it);
    } else if (index_ < all.size() && all[index_] == self_) {
      all[index_] = all.back();
      static_cast<Registered*>(all[index_])->index_ = index_;
      all.pop_back();
    }
  }
  Registered(const Registered&) = delete;
  Registered& operator=(const Registered&) = delete;

 private:
  static std::vector<T*>& List() {
    static std::vector<T*> list;
    return list;
  }
  T* self_ = nullptr;
  size_t index_ = 0;
};

}  // namespace engine
