#pragma once
// Pointer events for the interface: each frame the event system casts the pointer (the mouse, or
// every touch) against the graphics of the canvases and sends enter, exit, down, up, click, begin
// drag, drag, end drag, drop and scroll to the handlers of the object under it. Canvas groups that
// do not block raycasts let the pointer through; the topmost graphic that is a raycast target wins,
// so an overlay that blocks hides whatever lies under it. It also keeps the selected object.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/math/Math.h"
#include "platform/ui/UIEvent.h"

namespace engine::ui {

class Graphic;
class Canvas;

enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

struct RaycastResult {
  GameObject* gameObject = nullptr;
  Graphic* graphic = nullptr;
  Canvas* canvas = nullptr;
  Vector2 screenPosition;
  explicit operator bool() const { return gameObject != nullptr; }
};

struct PointerEventData {
  int pointerId = -1;  // -1 the mouse, otherwise the finger id
  Vector2 position;
  Vector2 delta;
  Vector2 pressPosition;
  Vector2 scrollDelta;
  PointerButton button = PointerButton::Left;
  int clickCount = 0;
  float clickTime = 0;
  bool dragging = false;
  bool eligibleForClick = false;
  bool useDragThreshold = true;
  bool used = false;
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  Ref<GameObject> pointerEnter;
  Ref<GameObject> pointerPress;
  Ref<GameObject> rawPointerPress;
  Ref<GameObject> pointerClick;
  Ref<GameObject> pointerDrag;
  std::vector<Ref<GameObject>> hovered;
  void Use() { used = true; }
  bool IsPointerMoving() const { return delta.sqrMagnitude() > 0; }
};

class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData&) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData&) = 0;
};
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData&) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData&) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData&) = 0;
};
class IInitializePotentialDragHandler {
 public:
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData&) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData&) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData&) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData&) = 0;
};
class IDropHandler {
 public:
  virtual ~IDropHandler() = default;
  virtual void OnDrop(PointerEventData&) = 0;
};
class IScrollHandler {
 public:
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(PointerEventData&) = 0;
};
class ISelectHandler {
 public:
  virtual ~ISelectHandler() = default;
  virtual void OnSelect() = 0;
};
class IDeselectHandler {
 public:
  virtual ~IDeselectHandler() = default;
  virtual void OnDeselect() = 0;
};
// Called every frame on the selected object (text fields read typed text here).
class IUpdateSelectedHandler {
 public:
  virtual ~IUpdateSelectedHandler() = default;
  virtual void OnUpdateSelected() = 0;
};

namespace ExecuteEvents {
// The first object from go upwards with an active, enabled component implementing I.
template <typename I>
GameObject* GetEventHandler(GameObject* go) {
  for (GameObject* g = go; g; g = g->parentObject())
    for (const auto& c : g->components())
      if (c->isActiveAndEnabled() && dynamic_cast<I*>(c.get())) return g;
  return nullptr;
}
// Runs fn on every active, enabled component of go implementing I; true when there was one.
template <typename I>
bool Execute(GameObject* go, const std::function<void(I*)>& fn) {
  if (!go) return false;
  std::vector<Ref<Component>> targets;
  for (const auto& c : go->components())
    if (c->isActiveAndEnabled() && dynamic_cast<I*>(c.get())) targets.emplace_back(c.get());
  for (auto& t : targets)
    if (Component* c = t.get(); c && c->isActiveAndEnabled()) fn(dynamic_cast<I*>(c));
  return !targets.empty();
}
// Execute on the first handler from go upwards; gives the object that handled it.
template <typename I>
GameObject* ExecuteHierarchy(GameObject* go, const std::function<void(I*)>& fn) {
  GameObject* h = GetEventHandler<I>(go);
  if (h) Execute<I>(h, fn);
  return h;
}
}  // namespace ExecuteEvents

class EventSystem {
 public:
  // Processing on or off (modes that take the whole screen may switch it off).
  static inline bool enabled = true;
  // Pixels a pressed pointer must travel before a drag begins.
  static inline float pixelDragThreshold = 10;

  // The topmost raycast target under a screen point, respecting canvas groups and masks.
  static RaycastResult Raycast(Vector2 screenPoint);
  // Every raycast target under the point, topmost first.
  static std::vector<RaycastResult> RaycastAll(Vector2 screenPoint);

  static GameObject* currentSelectedGameObject();
  static void SetSelectedGameObject(GameObject* go);

  // The object the pointer is over (-1: the mouse; a finger id otherwise), or nullptr.
  static GameObject* HoveredObject(int pointerId = -1);
  // True when that pointer is over an interface object.
  static bool IsPointerOverGameObject(int pointerId = -1);
  // True when any pointer of this frame is over an interface object.
  static bool IsPointerOverUI();

  // One frame of pointer routing (the player runs it in the input phase, after the input state
  // was advanced).
  static void Process();
  // Forgets pointer state and the selection.
  static void Reset();
};

// Lets the scene attach callbacks to an object's pointer events.
class EventTrigger : public Component,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
  ENGINE_COMPONENT(EventTrigger)
 public:
  UIEvent<PointerEventData&> onPointerEnter, onPointerExit, onPointerDown, onPointerUp, onPointerClick, onBeginDrag,
      onDrag, onEndDrag;
  void OnPointerEnter(PointerEventData& e) override { onPointerEnter.Invoke(e); }
  void OnPointerExit(PointerEventData& e) override { onPointerExit.Invoke(e); }
  void OnPointerDown(PointerEventData& e) override { onPointerDown.Invoke(e); }
  void OnPointerUp(PointerEventData& e) override { onPointerUp.Invoke(e); }
  void OnPointerClick(PointerEventData& e) override { onPointerClick.Invoke(e); }
  void OnBeginDrag(PointerEventData& e) override { onBeginDrag.Invoke(e); }
  void OnDrag(PointerEventData& e) override { onDrag.Invoke(e); }
  void OnEndDrag(PointerEventData& e) override { onEndDrag.Invoke(e); }
  void VisitFields(Fields&) override {}
};

}  // namespace engine::ui
