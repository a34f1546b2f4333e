/*
 * Routes each frame's touches, or else the mouse, to the interface objects under them. Process,
 * run by a player hook in the input phase, advances the input, tends the selected object and hands
 * the pointers to ProcessPointer. That raycasts, then handles press and release, hover and drag in
 * this order on one PointerEventData per pointer id, kept in the shared EventState between frames.
 * Handlers run while this data is being updated, so the order of field changes and calls is part
 * of what they see.
 */
#include "platform/ui/EventSystem.h"

#include <algorithm>
#include <map>

#include "platform/core/Player.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Walk.h"

namespace engine::ui {

namespace {

// A finger's entry in pointers lasts until its release; the mouse's, under -1, stays until Reset.
struct EventState {
  std::map<int, PointerEventData> pointers;
  Ref<GameObject> selected;
  bool installed = false;
};

// Built on first use, so Install can run during static initialisation whatever the order of
// globals.
EventState& E() {
  static EventState s;
  return s;
}

using namespace ExecuteEvents;

// The flag keeps the hooks from being added twice, since the static Installer calls this at
// start-up and Process calls it again each time.
void Install() {
  auto& s = E();
  if (s.installed) return;
  s.installed = true;
  Player::AddHook(FramePhase::Input, [] { EventSystem::Process(); });
  Player::AddResetHook([] { EventSystem::Reset(); });
}

struct Installer {
  Installer() { Install(); }
} installer;

// Appends the canvas's hits to out, topmost first. The point is divided by the scale factor to
// match the walk's canvas units: at a factor of 2, screen (200, 400) is tested as (100, 200).
void CollectHits(Canvas* canvas, Vector2 screen, std::vector<RaycastResult>& out) {
  if (!canvas->receivesPointer) return;
  float sf = canvas->scaleFactor();
  Vector2 p = sf != 0 ? screen / sf : screen;
  std::vector<RaycastResult> hits;
  WalkCanvas(canvas, [&](const WalkNode& n) {
    // A miss still returns true so that the walk goes on to the children, which are tested by
    // their own rectangles and flags.
    if (!n.rt) return true;
    if (!n.blocksRaycasts) return true;
    if (n.clipped && !(p.x >= n.clip.x && p.x <= n.clip.xMax() && p.y >= n.clip.y && p.y <= n.clip.yMax())) return true;
    const Rect& r = n.canvasRect;
    if (!(p.x >= r.x && p.x <= r.xMax() && p.y >= r.y && p.y <= r.yMax())) return true;
    for (const auto& c : n.go->components()) {
      auto* g = dynamic_cast<Graphic*>(c.get());
      if (!g || !g->enabled() || !g->raycastTarget) continue;
      hits.push_back({n.go, g, canvas, screen});
      // One hit per object is enough; its first enabled raycast target stands for it.
      break;
    }
    return true;
  });
  // Later in drawing order is on top.
  out.insert(out.end(), hits.rbegin(), hits.rend());
}

GameObject* FindCommonRoot(GameObject* a, GameObject* b) {
  if (!a || !b) return nullptr;
  for (GameObject* x = a; x; x = x->parentObject())
    for (GameObject* y = b; y; y = y->parentObject())
      if (x == y) return x;
  return nullptr;
}

// Moves the hover to newEnter. Exits climb from the old object up to, but not including, the
// nearest common ancestor, and enters climb from the new one to the same point: going from a to b
// inside one panel exits a and enters b, while the panel hears nothing. Null sends an exit to
// everything in hovered.
void HandlePointerExitAndEnter(PointerEventData& d, GameObject* newEnter) {
  if (!newEnter || !d.pointerEnter) {
    // A copy, so that a handler changing hovered does not disturb the loop.
    auto hovered = d.hovered;
    for (auto& h : hovered)
      if (GameObject* g = h.get())
        Execute<IPointerExitHandler>(g, [&](IPointerExitHandler* x) { x->OnPointerExit(d); });
    d.hovered.clear();
    if (!newEnter) {
      d.pointerEnter.Reset();
      return;
    }
  }
  if (d.pointerEnter.get() == newEnter) return;
  GameObject* commonRoot = FindCommonRoot(d.pointerEnter.get(), newEnter);
  if (GameObject* old = d.pointerEnter.get()) {
    for (GameObject* t = old; t; t = t->parentObject()) {
      if (commonRoot && commonRoot == t) break;
      Execute<IPointerExitHandler>(t, [&](IPointerExitHandler* x) { x->OnPointerExit(d); });
      d.hovered.erase(std::remove_if(d.hovered.begin(), d.hovered.end(),
                                     [t](const Ref<GameObject>& r) { return !r || r.get() == t; }),
                      d.hovered.end());
    }
  }
  d.pointerEnter.Reset(newEnter);
  for (GameObject* t = newEnter; t && t != commonRoot; t = t->parentObject()) {
    Execute<IPointerEnterHandler>(t, [&](IPointerEnterHandler* x) { x->OnPointerEnter(d); });
    d.hovered.emplace_back(t);
  }
}

// Empty space has no select handler, so a press there clears the selection; a press that resolves
// to the selected object keeps it.
void DeselectIfSelectionChanged(GameObject* currentOverGo) {
  GameObject* selectHandler = GetEventHandler<ISelectHandler>(currentOverGo);
  if (selectHandler != E().selected.get()) EventSystem::SetSelectedGameObject(nullptr);
}

// When pressed and released arrive in the same frame both blocks run, so a quick tap still gets
// its down, up and click.
void ProcessPress(PointerEventData& d, bool pressed, bool released, bool touch) {
  GameObject* currentOverGo = d.pointerCurrentRaycast.gameObject;
  if (pressed) {
    d.eligibleForClick = true;
    d.delta = {};
    d.dragging = false;
    d.useDragThreshold = true;
    d.pressPosition = d.position;
    d.pointerPressRaycast = d.pointerCurrentRaycast;
    DeselectIfSelectionChanged(currentOverGo);
    if (d.pointerEnter.get() != currentOverGo) HandlePointerExitAndEnter(d, currentOverGo);
    GameObject* newPressed =
        ExecuteHierarchy<IPointerDownHandler>(currentOverGo, [&](IPointerDownHandler* h) { h->OnPointerDown(d); });
    GameObject* newClick = GetEventHandler<IPointerClickHandler>(currentOverGo);
    // An object that handles clicks but not presses still becomes the pressed one.
    if (!newPressed) newPressed = newClick;
    float now = Time::unscaledTime;
    if (newPressed && newPressed == d.pointerPress.get() && now - d.clickTime < 0.3f) ++d.clickCount;
    else d.clickCount = 1;
    d.clickTime = now;
    d.pointerPress.Reset(newPressed);
    d.rawPointerPress.Reset(currentOverGo);
    d.pointerClick.Reset(newClick);
    d.pointerDrag.Reset(GetEventHandler<IDragHandler>(currentOverGo));
    if (GameObject* drag = d.pointerDrag.get())
      Execute<IInitializePotentialDragHandler>(
          drag, [&](IInitializePotentialDragHandler* h) { h->OnInitializePotentialDrag(d); });
  }
  if (released) {
    if (GameObject* press = d.pointerPress.get())
      Execute<IPointerUpHandler>(press, [&](IPointerUpHandler* h) { h->OnPointerUp(d); });
    GameObject* upClick = GetEventHandler<IPointerClickHandler>(currentOverGo);
    GameObject* click = d.pointerClick.get();
    // Press and release must resolve to the same click handler, and no drag may have taken the
    // press away in between.
    if (click && click == upClick && d.eligibleForClick)
      Execute<IPointerClickHandler>(click, [&](IPointerClickHandler* h) { h->OnPointerClick(d); });
    if (d.pointerDrag && d.dragging)
      ExecuteHierarchy<IDropHandler>(currentOverGo, [&](IDropHandler* h) { h->OnDrop(d); });
    d.eligibleForClick = false;
    d.pointerPress.Reset();
    d.rawPointerPress.Reset();
    d.pointerClick.Reset();
    // Comes after the drop and before dragging is cleared, so OnEndDrag still sees it as true.
    if (GameObject* drag = d.pointerDrag.get(); drag && d.dragging)
      Execute<IEndDragHandler>(drag, [&](IEndDragHandler* h) { h->OnEndDrag(d); });
    d.dragging = false;
    d.pointerDrag.Reset();
    if (touch) {
      HandlePointerExitAndEnter(d, nullptr);
    } else if (currentOverGo != d.pointerEnter.get()) {
      HandlePointerExitAndEnter(d, currentOverGo);
    }
  }
}

void ProcessDrag(PointerEventData& d) {
  if (!d.IsPointerMoving() || !d.pointerDrag) return;
  if (!d.dragging) {
    // Compares squares to avoid a root: with a threshold of 10, a travel of (6, 8) gives 36 + 64 =
    // 100 and starts the drag.
    bool start = !d.useDragThreshold || (d.pressPosition - d.position).sqrMagnitude() >=
                                            EventSystem::pixelDragThreshold * EventSystem::pixelDragThreshold;
    if (start) {
      Execute<IBeginDragHandler>(d.pointerDrag.get(), [&](IBeginDragHandler* h) { h->OnBeginDrag(d); });
      d.dragging = true;
    }
  }
  if (d.dragging) {
    // When the drag belongs to another object than the press, as with a button inside a draggable
    // list, the pressed one gets its up event and loses the click. When both are the same object
    // the press stays, and a click can still follow the drag.
    if (d.pointerPress.get() != d.pointerDrag.get()) {
      if (GameObject* press = d.pointerPress.get())
        Execute<IPointerUpHandler>(press, [&](IPointerUpHandler* h) { h->OnPointerUp(d); });
      d.eligibleForClick = false;
      d.pointerPress.Reset();
      d.rawPointerPress.Reset();
    }
    if (GameObject* drag = d.pointerDrag.get()) Execute<IDragHandler>(drag, [&](IDragHandler* h) { h->OnDrag(d); });
  }
}

void ProcessPointer(int id, Vector2 position, bool pressed, bool released, bool held, bool touch, Vector2 scroll) {
  auto& pointers = E().pointers;
  // Has to be asked before pointers[id] creates the entry. A new pointer then starts with a zero
  // delta instead of a jump from the origin.
  bool fresh = pointers.find(id) == pointers.end();
  PointerEventData& d = pointers[id];
  d.pointerId = id;
  d.delta = fresh ? Vector2{} : position - d.position;
  d.position = position;
  d.scrollDelta = scroll;
  d.button = PointerButton::Left;
  d.used = false;
  d.pointerCurrentRaycast = EventSystem::Raycast(position);
  ProcessPress(d, pressed, released, touch);
  if (!released) {
    if (!touch || held || pressed) HandlePointerExitAndEnter(d, d.pointerCurrentRaycast.gameObject);
    ProcessDrag(d);
  }
  if (scroll.sqrMagnitude() > 0) {
    ExecuteHierarchy<IScrollHandler>(d.pointerCurrentRaycast.gameObject, [&](IScrollHandler* h) { h->OnScroll(d); });
  }
  // The mouse entry is kept, so its next delta and hover carry on from here.
  if (touch && released) pointers.erase(id);
}

}  // namespace

RaycastResult EventSystem::Raycast(Vector2 screenPoint) {
  auto all = RaycastAll(screenPoint);
  return all.empty() ? RaycastResult{} : all.front();
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screenPoint) {
  std::vector<RaycastResult> out;
  auto canvases = Canvas::RootCanvases();
  // Walks the canvases backwards, so the result is topmost first as long as RootCanvases lists
  // them back to front.
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) CollectHits(*it, screenPoint, out);
  return out;
}

GameObject* EventSystem::currentSelectedGameObject() { return E().selected.get(); }

void EventSystem::SetSelectedGameObject(GameObject* go) {
  auto& s = E();
  if (s.selected.get() == go) return;
  if (GameObject* old = s.selected.get()) {
    // Cleared before the callback, so an OnDeselect that asks for the current selection gets null.
    s.selected.Reset();
    Execute<IDeselectHandler>(old, [](IDeselectHandler* h) { h->OnDeselect(); });
  }
  s.selected.Reset(go);
  if (go) Execute<ISelectHandler>(go, [](ISelectHandler* h) { h->OnSelect(); });
}

GameObject* EventSystem::HoveredObject(int pointerId) {
  auto& p = E().pointers;
  auto it = p.find(pointerId);
  return it == p.end() ? nullptr : it->second.pointerCurrentRaycast.gameObject;
}

bool EventSystem::IsPointerOverGameObject(int pointerId) {
  auto& p = E().pointers;
  auto it = p.find(pointerId);
  return it != p.end() && it->second.pointerEnter;
}

// Raycasts afresh instead of reading the stored pointers; the mouse counts only when there is no
// touch.
bool EventSystem::IsPointerOverUI() {
  for (const auto& t : Input::touches())
    if (Raycast(t.position)) return true;
  if (Input::touchCount() == 0 && Input::mousePresent()) return static_cast<bool>(Raycast(Input::mousePosition()));
  return false;
}

void EventSystem::Process() {
  Install();
  // Runs before the enabled test, so the input state moves on even while pointer routing is
  // switched off.
  Input::Advance();
  if (!enabled) return;
  auto& s = E();
  if (GameObject* sel = s.selected.get(); sel && !sel->activeInHierarchy()) SetSelectedGameObject(nullptr);
  if (GameObject* sel = s.selected.get())
    Execute<IUpdateSelectedHandler>(sel, [](IUpdateSelectedHandler* h) { h->OnUpdateSelected(); });
  if (Input::touchCount() > 0) {
    for (const Touch& t : Input::touches()) {
      bool ended = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
      ProcessPointer(t.fingerId, t.position, t.began, ended, !ended, true, {});
    }
    return;
  }
  if (!Input::mousePresent() && !Input::GetMouseButtonDown(0) && !Input::GetMouseButtonUp(0)) return;
  ProcessPointer(-1, Input::mousePosition(), Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0),
                 Input::GetMouseButton(0), false, Input::mouseScrollDelta());
}

// Drops the state silently: no exit, up or deselect event is sent.
void EventSystem::Reset() {
  auto& s = E();
  s.pointers.clear();
  s.selected.Reset();
}

}  // namespace engine::ui
