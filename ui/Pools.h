#pragma once
// Safe-area fitting, the aspect-fitter switch by screen shape, widget pools and clearing a container.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Screen.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"

// Fits the interface's root rectangle into the device's safe area and extends the background bars
// into the unsafe strips. Applied when it starts and on the first frame after the screen turns.
class SafeZoneHandler : public engine::Component {
  ENGINE_COMPONENT(SafeZoneHandler)
 public:
  std::vector<engine::Ref<engine::ui::RectTransform>> UITop;
  std::vector<engine::Ref<engine::ui::RectTransform>> UIBottom;
  std::vector<engine::Ref<engine::ui::RectTransform>> UIFullWidth;
  engine::ScreenOrientation _lastScreenOrientation = engine::ScreenOrientation::Portrait;
  float _maxSafeAreaOffset = 0;

  void Start() override { Apply(); }
  void Update() override;
  void Apply();
  void VisitFields(engine::Fields& f) override;
};

// Turns an aspect-ratio fitter on only for screens narrower than 16:9.
class Custom_UI_Fitter : public engine::Component {
  ENGINE_COMPONENT(Custom_UI_Fitter)
 public:
  engine::Ref<engine::ui::AspectRatioFitter> uiFitter;
  void OnEnable() override;
  void VisitFields(engine::Fields& f) override { f("uiFitter", uiFitter); }
};

// Pooled widgets implement the hooks the pool calls when an item is taken and returned.
class IPoolable {
 public:
  virtual ~IPoolable() = default;
  virtual void Activate() = 0;
  virtual void DeActivate() = 0;
};

template <typename T>
struct PooledObject {
  bool isUsed = false;
  engine::Ref<T> instance;
};

// A pool of copies of a template widget. Idle items wait under disabledParent; taken items move
// under parent, last, so they show in the order they were taken. The pool grows by 10.
template <typename T>
class WidgetPool {
 public:
  static constexpr int kGrowth = 10;
  std::vector<PooledObject<T>> pool;
  engine::Ref<T> templateItem;
  engine::Ref<engine::Transform> parent;
  engine::Ref<engine::Transform> disabledParent;
  bool initialized = false;

  WidgetPool() = default;
  WidgetPool(T* item, engine::Transform* inUse, engine::Transform* idle)
      : templateItem(item), parent(inUse), disabledParent(idle) {}

  void Initialize(int count, bool forceInitialize = false) {
    if (initialized && !forceInitialize) return;
    // A forced re-initialisation leaves the earlier copies where they are.
    pool.clear();
    for (int i = 0; i < count; ++i) pool.push_back(Create());
    initialized = true;
  }

  T* Get() {
    for (auto& entry : pool)
      if (!entry.isUsed && entry.instance) return Take(entry);
    for (int i = 0; i < kGrowth; ++i) pool.push_back(Create());
    return Take(pool.back());
  }

  void DeactivateAll() {
    if (!initialized) return;
    for (auto& entry : pool) {
      entry.isUsed = false;
      T* item = entry.instance.get();
      if (!item) continue;
      static_cast<IPoolable*>(item)->DeActivate();
      Move(item, disabledParent.get());
    }
  }

  void Clear() {
    pool.clear();
    initialized = false;
  }

  int UsedCount() const {
    int n = 0;
    for (const auto& e : pool) n += e.isUsed ? 1 : 0;
    return n;
  }

 private:
  static void Move(T* item, engine::Transform* to) {
    if (auto* rt = item->template GetComponent<engine::ui::RectTransform>()) rt->SetParent(to, false);
    else item->transform()->SetParent(to, false);
    item->transform()->SetAsLastSibling();
  }

  PooledObject<T> Create() {
    PooledObject<T> entry;
    T* source = templateItem.get();
    if (!source) return entry;
    engine::GameObject* copy = engine::Object::Instantiate(source->gameObject(), disabledParent.get(), false);
    T* item = copy ? copy->GetComponent<T>() : nullptr;
    entry.instance.Reset(item);
    if (item) static_cast<IPoolable*>(item)->DeActivate();
    return entry;
  }

  T* Take(PooledObject<T>& entry) {
    T* item = entry.instance.get();
    if (!item) return nullptr;
    static_cast<IPoolable*>(item)->Activate();
    entry.isUsed = true;
    Move(item, parent.get());
    return item;
  }
};

namespace RandomExtensions {
// Destroys every child of the container at the end of the frame (they still count until then).
void DestroyAllChildren(engine::Transform* transform);
}  // namespace RandomExtensions
