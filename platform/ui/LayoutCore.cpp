/*
 * Runs automatic layout for trees of rectangles: requests are gathered as layout roots and worked
 * off in the render phase of the frame. A request climbs from the given rectangle to the topmost
 * one that depends on it and is queued once. Flush also polls the registered controllers, since a
 * changed size or set of children queues a root without any explicit call. Each rebuild measures
 * and then arranges the tree, first horizontally and then vertically. The queue and controller
 * records are shared through one state object, and a depth counter makes requests raised during a
 * rebuild drop out.
 */
#include "platform/ui/LayoutCore.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <unordered_set>

#include "platform/core/Player.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/ui/LayoutElement.h"

namespace engine::ui {

namespace {

int g_inLayout = 0;

// What a controller looked like when last recorded; CheckControllers compares the live values with
// it. While seen is false the controller counts as changed, whatever its sizes are.
struct ControllerRecord {
  Ref<Component> controller;
  Vector2 size;
  Vector2 parentSize;
  uint64_t signature = 0;
  bool seen = false;
};

struct LayoutState {
  std::vector<Ref<RectTransform>> pending;
  // Mirrors pending by address so duplicates are found without a scan. The two must be filled and
  // emptied together, or a root left only here could never be queued again.
  std::unordered_set<const RectTransform*> pendingSet;
  std::vector<ControllerRecord> controllers;
  bool installed = false;
};

LayoutState& L() {
  static LayoutState s;
  return s;
}

bool Live(const Component* c) { return c && c->isActiveAndEnabled(); }

template <typename T>
void ForEachLive(const GameObject* go, const std::function<void(T*)>& fn) {
  go->ForEachComponent<T>(fn, true);
}

template <typename T>
bool HasLive(const GameObject* go) {
  bool live = false;
  go->ForEachComponent<T>([&](T*) { live = true; }, true);
  return live;
}

bool HasLiveGroup(const GameObject* go) { return HasLive<ILayoutGroup>(go); }
bool HasLiveController(const GameObject* go) { return HasLive<ILayoutController>(go); }

// The topmost rectangle whose layout depends on this one: up through parents that are layout groups.
RectTransform* LayoutRoot(RectTransform* rt) {
  RectTransform* root = rt;
  for (;;) {
    RectTransform* p = root->parentRect();
    // The climb ends at the first parent without a live group. With a group inside a plain panel
    // inside another group, a change in the inner group stops there and does not reach the outer
    // one.
    if (!p || !p->gameObject() || !HasLiveGroup(p->gameObject())) break;
    root = p;
  }
  return root;
}

void Queue(RectTransform* root) {
  auto& s = L();
  if (!root || s.pendingSet.count(root)) return;
  s.pendingSet.insert(root);
  s.pending.emplace_back(root);
}

// Lists parents before their children and leaves out inactive branches whole. RebuildNow relies on
// this order in both directions.
void CollectActive(GameObject* go, std::vector<RectTransform*>& out) {
  if (!go->activeInHierarchy()) return;
  if (auto* rt = go->GetComponent<RectTransform>()) out.push_back(rt);
  for (const auto& child : go->childObjects()) CollectActive(child.get(), out);
}

// Hashes the addresses of participating children in sibling order, so adding, removing, ignoring
// or reordering a child shows up as a different value. Multiplying after each XOR is what makes
// the order count.
uint64_t ChildrenSignature(const GameObject* go) {
  uint64_t h = 1469598103934665603ull;
  for (const auto& child : go->childObjects()) {
    if (!LayoutUtility::TakesPartInLayout(child.get())) continue;
    h ^= reinterpret_cast<uintptr_t>(child.get());
    h *= 1099511628211ull;
  }
  return h;
}

void Record(ControllerRecord& r) {
  auto* c = r.controller.get();
  if (!c || !c->gameObject()) return;
  auto* rt = c->GetComponent<RectTransform>();
  if (!rt) return;
  r.size = rt->size();
  r.parentSize = rt->parentSize();
  // Only groups depend on which children they have; other controllers store 0 and are compared by
  // size alone.
  r.signature = dynamic_cast<ILayoutGroup*>(c) ? ChildrenSignature(c->gameObject()) : 0;
  r.seen = true;
}

void RebuildNow(RectTransform* root) {
  if (!root || !root->gameObject() || !root->gameObject()->activeInHierarchy()) return;
  ++g_inLayout;
  std::vector<RectTransform*> order;
  CollectActive(root->gameObject(), order);
  // Walks the list backwards so children are measured before the parents that sum them up.
  auto calc = [&](bool vertical) {
    for (auto it = order.rbegin(); it != order.rend(); ++it)
      ForEachLive<ILayoutElement>((*it)->gameObject(), [&](ILayoutElement* e) {
        if (vertical) e->CalculateLayoutInputVertical();
        else e->CalculateLayoutInputHorizontal();
      });
  };
  // Walks forwards, so a parent has set its children's sizes before they arrange their own. Self
  // controllers go first on each object, letting a group there work with the size already fitted.
  auto control = [&](bool vertical) {
    for (RectTransform* rt : order) {
      GameObject* go = rt->gameObject();
      ForEachLive<ILayoutSelfController>(go, [&](ILayoutSelfController* c) {
        if (vertical) c->SetLayoutVertical();
        else c->SetLayoutHorizontal();
      });
      ForEachLive<ILayoutController>(go, [&](ILayoutController* c) {
        // Self controllers had their turn in the loop above; without this check they would run
        // twice.
        if (dynamic_cast<ILayoutSelfController*>(c)) return;
        if (vertical) c->SetLayoutVertical();
        else c->SetLayoutHorizontal();
      });
    }
  };
  // The horizontal axis is finished before vertical measuring starts, because a height can depend
  // on the final width, as with wrapped text.
  calc(false);
  control(false);
  calc(true);
  control(true);
  --g_inLayout;
  // Remember the sizes the controllers ended with, so the pass does not see its own work as change.
  std::unordered_set<const GameObject*> inTree;
  for (RectTransform* rt : order) inTree.insert(rt->gameObject());
  for (auto& r : L().controllers)
    if (auto* c = r.controller.get(); c && inTree.count(c->gameObject())) Record(r);
}

void CheckControllers() {
  auto& s = L();
  s.controllers.erase(std::remove_if(s.controllers.begin(), s.controllers.end(),
                                     [](const ControllerRecord& r) { return !r.controller; }),
                      s.controllers.end());
  for (auto& r : s.controllers) {
    Component* c = r.controller.get();
    if (!Live(c)) continue;
    auto* rt = c->GetComponent<RectTransform>();
    if (!rt) continue;
    bool changed = !r.seen || rt->size() != r.size || rt->parentSize() != r.parentSize ||
                   (dynamic_cast<ILayoutGroup*>(c) && ChildrenSignature(c->gameObject()) != r.signature);
    if (changed) {
      // Recording before queueing keeps the same difference from being reported again in the next
      // round.
      Record(r);
      Queue(LayoutRoot(rt));
    }
  }
}

void Install() {
  auto& s = L();
  if (s.installed) return;
  s.installed = true;
  Player::AddHook(FramePhase::Render, [] { LayoutRebuilder::Flush(); });
  // The reset empties the queue and records but leaves installed set, so the hooks are not added a
  // second time.
  Player::AddResetHook([] {
    auto& st = L();
    st.pending.clear();
    st.pendingSet.clear();
    st.controllers.clear();
  });
}

struct Installer {
  Installer() { Install(); }
} installer;

// Picks the value from the highest layoutPriority; equal priorities yield the larger value. A
// negative value means "not given" and is skipped before its priority counts: -1 at priority 1 and
// 50 at priority 0 give 50, whereas 30 at priority 1 beats that 50.
float LayoutProperty(const RectTransform* rt, float (ILayoutElement::*getter)() const, float defaultValue) {
  if (!rt || !rt->gameObject()) return defaultValue;
  float value = defaultValue;
  int maxPriority = std::numeric_limits<int>::min();
  rt->gameObject()->ForEachComponent<ILayoutElement>(
      [&](ILayoutElement* e) {
        int priority = e->layoutPriority();
        if (priority < maxPriority) return;
        float prop = (e->*getter)();
        if (prop < 0) return;
        if (priority > maxPriority) {
          value = prop;
          maxPriority = priority;
        } else if (prop > value) {
          value = prop;
        }
      },
      true);
  return value;
}

}  // namespace

namespace LayoutUtility {
float GetMinSize(const RectTransform* rt, int axis) { return axis == 0 ? GetMinWidth(rt) : GetMinHeight(rt); }
float GetPreferredSize(const RectTransform* rt, int axis) {
  return axis == 0 ? GetPreferredWidth(rt) : GetPreferredHeight(rt);
}
float GetFlexibleSize(const RectTransform* rt, int axis) {
  return LayoutProperty(rt, axis == 0 ? &ILayoutElement::flexibleWidth : &ILayoutElement::flexibleHeight, 0);
}
float GetMinWidth(const RectTransform* rt) { return LayoutProperty(rt, &ILayoutElement::minWidth, 0); }
float GetMinHeight(const RectTransform* rt) { return LayoutProperty(rt, &ILayoutElement::minHeight, 0); }
// Never less than the minimum: a minimum of 80 with a preferred width of 50 gives 80.
float GetPreferredWidth(const RectTransform* rt) {
  return std::max(LayoutProperty(rt, &ILayoutElement::minWidth, 0),
                  LayoutProperty(rt, &ILayoutElement::preferredWidth, 0));
}
float GetPreferredHeight(const RectTransform* rt) {
  return std::max(LayoutProperty(rt, &ILayoutElement::minHeight, 0),
                  LayoutProperty(rt, &ILayoutElement::preferredHeight, 0));
}
bool TakesPartInLayout(const GameObject* go) {
  if (!go || !go->activeInHierarchy() || !go->GetComponent<RectTransform>()) return false;
  bool ignored = false;
  go->ForEachComponent<LayoutElement>([&](LayoutElement* le) { ignored = ignored || le->ignoreLayout(); }, true);
  return !ignored;
}
}  // namespace LayoutUtility

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rt) { RebuildNow(rt); }

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rt) {
  if (!rt || g_inLayout) return;
  Install();
  Queue(LayoutRoot(rt));
}

// Queues only if a parent group depends on this rectangle or it carries a live controller itself;
// otherwise its new size affects no layout.
void LayoutRebuilder::NotifyRectChanged(RectTransform* rt) {
  if (!rt || g_inLayout || !rt->gameObject()) return;
  RectTransform* root = LayoutRoot(rt);
  if (root != rt || HasLiveController(rt->gameObject())) Queue(root);
}

void LayoutRebuilder::RebuildAll() {
  for (Scene* s : SceneManager::GetAllScenes())
    for (GameObject* root : s->GetRootGameObjects()) {
      std::vector<RectTransform*> tops;
      std::function<void(GameObject*)> find = [&](GameObject* g) {
        if (auto* rt = g->GetComponent<RectTransform>()) {
          tops.push_back(rt);
          // The descent stops at the first rectangle on each branch, because RebuildNow covers
          // everything active below it.
          return;
        }
        for (const auto& c : g->childObjects()) find(c.get());
      };
      find(root);
      for (RectTransform* rt : tops) RebuildNow(rt);
    }
}

// Rebuilding one tree can alter sizes that controllers elsewhere depend on, so the check is
// repeated until nothing is pending. The limit of four rounds stops controllers that keep changing
// each other from looping forever; differences still left are found by the next call.
void LayoutRebuilder::Flush() {
  auto& s = L();
  for (int round = 0; round < 4; ++round) {
    CheckControllers();
    if (s.pending.empty()) break;
    std::vector<Ref<RectTransform>> batch;
    batch.swap(s.pending);
    s.pendingSet.clear();
    std::vector<RectTransform*> roots;
    for (auto& r : batch)
      if (RectTransform* rt = r.get()) roots.push_back(rt);
    // A root inside another root of this batch is rebuilt with it.
    std::vector<RectTransform*> outer;
    // With A, B inside A, and a separate C queued, only A and C are rebuilt.
    for (RectTransform* rt : roots) {
      bool inside = false;
      for (RectTransform* other : roots)
        if (other != rt && rt->transform()->IsChildOf(other->transform())) inside = true;
      if (!inside) outer.push_back(rt);
    }
    for (RectTransform* rt : outer) RebuildNow(rt);
  }
}

bool LayoutRebuilder::inLayout() { return g_inLayout > 0; }
size_t LayoutRebuilder::pendingCount() { return L().pending.size(); }

// Registering twice has no effect. A new record starts unseen, so the next check queues its layout
// once the controller is live.
void LayoutRebuilder::RegisterController(Component* c) {
  Install();
  auto& s = L();
  for (auto& r : s.controllers)
    if (r.controller.get() == c) return;
  ControllerRecord r;
  r.controller.Reset(c);
  s.controllers.push_back(r);
}

void LayoutRebuilder::UnregisterController(Component* c) {
  auto& s = L();
  s.controllers.erase(
      std::remove_if(s.controllers.begin(), s.controllers.end(),
                     [c](const ControllerRecord& r) { return !r.controller || r.controller.get() == c; }),
      s.controllers.end());
}

}  // namespace engine::ui
