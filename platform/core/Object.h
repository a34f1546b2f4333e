#pragma once
// Base of every engine object (game objects, components, assets) and the weak handle that reads
// empty once its target is destroyed.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace engine {

class Object;

namespace detail {
struct Life {
  Object* object = nullptr;
  bool alive = true;
};
}  // namespace detail

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  std::string name;

  uint64_t GetInstanceID() const { return id_; }

  // Destroy takes effect at the end of the frame (or after the delay); DestroyImmediate at once.
  // Destroying a game object destroys its children and components; destroying a component removes
  // it from its object.
  static void Destroy(Object* obj, float delaySeconds = 0);
  static void DestroyImmediate(Object* obj);
  // Copies an object tree with its components. References inside the copied tree point to the
  // copies; references outside it are kept. The copy goes under `parent` with the original's local
  // pose (or, with worldPositionStays, its world pose); without a parent it becomes a root.
  static class GameObject* Instantiate(const class GameObject* original, class Transform* parent = nullptr,
                                       bool worldPositionStays = false);
  // False from the moment the object is destroyed (or scheduled destruction has run).
  bool IsAlive() const { return life_->alive; }
  const std::shared_ptr<detail::Life>& Life() const { return life_; }

 protected:
  void MarkDead() { life_->alive = false; }

 private:
  uint64_t id_;
  std::shared_ptr<detail::Life> life_;
};

// A weak reference to an object (or to an interface of one). Reading it after the target was
// destroyed gives nullptr.
template <typename T>
class Ref {
 public:
  using element_type = T;
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { Reset(p); }
  template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) {
    Reset(o.get());
  }

  void Reset(T* p = nullptr) {
    if (!p) {
      ptr_ = nullptr;
      life_.reset();
      return;
    }
    const Object* obj = AsObject(p);
    if (!obj || !obj->IsAlive()) {
      ptr_ = nullptr;
      life_.reset();
      return;
    }
    ptr_ = p;
    life_ = obj->Life();
  }

  T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  // True when this handle once pointed at something that has since been destroyed.
  bool IsDestroyed() const { return life_ && !life_->alive; }

 private:
  static const Object* AsObject(T* p) {
    if constexpr (std::is_base_of_v<Object, T>) {
      return static_cast<const Object*>(p);
    } else {
      return dynamic_cast<const Object*>(p);
    }
  }
  T* ptr_ = nullptr;
  std::shared_ptr<detail::Life> life_;
};

template <typename T>
Ref<T> MakeRef(T* p) {
  return Ref<T>(p);
}

// Data that scenes and bundles share (meshes, materials, textures). Owned by shared pointers;
// components hold them the same way.
class Asset : public Object, public std::enable_shared_from_this<Asset> {
 public:
  ~Asset() override;
  virtual const char* AssetType() const = 0;
};

}  // namespace engine
