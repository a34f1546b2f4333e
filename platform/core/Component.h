#pragma once
// Components: behaviour attached to a game object. The player calls the overridden steps:
// Awake (creation), OnEnable, Start (once, before the first Update), FixedUpdate, Update,
// LateUpdate, OnDisable, OnDestroy.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/Fields.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace engine {

class GameObject;
class Transform;

enum StepBits : uint32_t {
  kStepUpdate = 1u << 0,
  kStepLateUpdate = 1u << 1,
  kStepFixedUpdate = 1u << 2,
  kStepAll = kStepUpdate | kStepLateUpdate | kStepFixedUpdate,
};

class Component : public Object {
 public:
  Component();
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  // Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const { return live_; }

  // Lifecycle steps.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  // The single declaration of the component's copied / loaded fields.
  virtual void VisitFields(Fields&) {}
  // Registered type name (bundles, dumps) and a fresh instance of the same type.
  virtual std::string TypeName() const;
  virtual std::unique_ptr<Component> CreateSame() const { return nullptr; }
  // Which per-frame steps this type overrides (set by ENGINE_COMPONENT, all of them otherwise).
  virtual uint32_t StepMask() const { return kStepAll; }

  template <typename T>
  T* GetComponent() const;
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  T* GetComponentInParent() const;
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  // Routines on this host.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

 private:
  friend class GameObject;
  friend class Player;
  friend struct StepAccess;
  friend struct LifecycleAccess;
  friend struct DestroyAccess;

  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool live_ = false;  // OnEnable ran and OnDisable has not
  bool started_ = false;
  bool destroying_ = false;
  bool startQueued_ = false;
  uint32_t steps_ = 0;
  int32_t slot_[3] = {-1, -1, -1};  // positions in the player's step lists
};

namespace detail {
template <typename T>
constexpr uint32_t StepsOf() {
  uint32_t m = 0;
  if (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kStepUpdate;
  if (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= kStepLateUpdate;
  if (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= kStepFixedUpdate;
  return m;
}
}  // namespace detail

}  // namespace engine

// Put inside every concrete component class: gives it its type name, copying and step detection.
#define ENGINE_COMPONENT(T)                                                       \
 public:                                                                          \
  [[maybe_unused]] static constexpr const char* kTypeName = #T;                   \
  std::string TypeName() const override { return #T; }                            \
  std::unique_ptr<::engine::Component> CreateSame() const override {              \
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) { \
      return std::make_unique<T>();                                               \
    } else {                                                                      \
      return nullptr;                                                             \
    }                                                                             \
  }                                                                               \
  uint32_t StepMask() const override { return ::engine::detail::StepsOf<T>(); }   \
                                                                                  \
 public:
