#pragma once
// Game objects: a name, a transform, an ordered list of components, activation, a layer and the
// scene they belong to. Parents own their children; scenes own root objects.
#include <algorithm>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace engine {

class Scene;

class GameObject : public Object {
 public:
  // Creates an object under `parent` (or as a root of the scene being built, else the active scene).
  static GameObject* Create(const std::string& name = "GameObject", Transform* parent = nullptr);
  static GameObject* Create(const std::string& name, GameObject* parent) {
    return Create(name, parent ? parent->transform() : nullptr);
  }
  ~GameObject() override;

  Transform* transform() const { return transform_; }
  Scene* scene() const { return scene_; }
  int layer = 0;
  std::string tag;

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool on);

  template <typename T, typename... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c), detail::StepsOf<T>());
    return raw;
  }
  // Adds an already made component (registry, copies).
  Component* AddComponent(std::unique_ptr<Component> c);

  template <typename T>
  T* GetComponent() const {
    const auto& all = Lookup<T>();
    return all.empty() ? nullptr : static_cast<T*>(all.front().typed);
  }
  // Calls fn(T*) for every component of type T, in order (with liveOnly, only those enabled on an
  // active object). The list is kept per type until the components change, so repeated lookups
  // (layout, interaction) cost no casts.
  template <typename T, typename F>
  void ForEachComponent(F&& fn, bool liveOnly = false) const {
    // A callback may change the component list: iterate over a copy (on the stack when small).
    const auto& all = Lookup<T>();
    Found small[8];
    std::vector<Found> large;
    Found* items = small;
    size_t n = all.size();
    if (n > 8) {
      large = all;
      items = large.data();
    } else {
      std::copy(all.begin(), all.end(), small);
    }
    for (size_t i = 0; i < n; ++i)
      if (!liveOnly || items[i].component->isActiveAndEnabled()) fn(static_cast<T*>(items[i].typed));
  }
  template <typename T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) out.push_back(t);
    return out;
  }
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const auto& child : children_)
      if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  template <typename T>
  T* GetComponentInParent() const {
    for (const GameObject* g = this; g; g = g->parentObject())
      if (T* t = g->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  GameObject* parentObject() const { return parent_; }
  const std::vector<std::unique_ptr<GameObject>>& childObjects() const { return children_; }

  // Finds an active object by name in the loaded scenes.
  static GameObject* Find(const std::string& name);

 private:
  friend class Transform;
  friend class Scene;
  friend class SceneManager;
  friend class Player;
  friend struct LifecycleAccess;
  friend struct DestroyAccess;
  friend struct TransformAccess;
  friend class Object;

  explicit GameObject(std::string name);
  void Attach(std::unique_ptr<Component> c, uint32_t steps);
  template <typename T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) out.push_back(t);
    for (const auto& child : children_) child->CollectInChildren(out, includeInactive);
  }
  void RefreshActive(bool parentActive);
  void SetScene(Scene* s);

  Transform* transform_ = nullptr;
  Scene* scene_ = nullptr;
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<std::unique_ptr<GameObject>> children_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroying_ = false;
  struct Found {
    void* typed;           // the component as the looked-up type
    Component* component;  // the same component
  };
  template <typename T>
  const std::vector<Found>& Lookup() const {
    const std::type_info* key = &typeid(T);
    for (const auto& entry : lookupCache_)
      if (entry.first == key) return entry.second;
    std::vector<Found> found;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) found.push_back({t, c.get()});
    lookupCache_.emplace_back(key, std::move(found));
    return lookupCache_.back().second;
  }
  mutable std::vector<std::pair<const std::type_info*, std::vector<Found>>> lookupCache_;
  void ForgetLookups() { lookupCache_.clear(); }
};

template <typename T>
T* Component::GetComponent() const {
  return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_ ? gameObject_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <typename T>
T* Component::GetComponentInParent() const {
  return gameObject_ ? gameObject_->GetComponentInParent<T>() : nullptr;
}
template <typename T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return gameObject_ ? gameObject_->GetComponentsInChildren<T>(includeInactive) : std::vector<T*>{};
}

// Creation steps (Awake, OnEnable) of everything made while a batch is open run when the outermost
// batch closes, in creation order: a scene's creation steps all run before any of its Start steps.
class AwakeBatch {
 public:
  AwakeBatch();
  ~AwakeBatch();
  AwakeBatch(const AwakeBatch&) = delete;
  AwakeBatch& operator=(const AwakeBatch&) = delete;
};

}  // namespace engine
