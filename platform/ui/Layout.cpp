/*
 * Computes sizes and positions of interface rectangles and decides when to do so again. Changes
 * queue the topmost rectangle they can affect, and a render hook flushes the queue once a frame,
 * after comparing each registered controller with what it looked like last time. A rebuild takes
 * four sweeps over the active tree: horizontal sizes are asked for from the children up, then set
 * from the parents down, and the same follows for the vertical axis. Groups and fitters read the
 * wishes of their elements through LayoutUtility, where priorities are settled.
 */
#include "platform/ui/Layout.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <unordered_set>

#include "platform/core/Player.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

namespace engine::ui {

namespace {

// Above zero while a rebuild runs. Requests made in that time are ignored, otherwise each size a
// group sets on a child could queue the same tree again. It is a counter so that a nested rebuild
// does not end the outer one's protection.
int g_inLayout = 0;

// What a controller looked like after its last rebuild or check. A record not yet seen counts as
// changed, so a newly registered controller gets its first layout without being marked.
struct ControllerRecord {
  Ref<Component> controller;
  Vector2 size;
  Vector2 parentSize;
  uint64_t signature = 0;
  bool seen = false;
};

// The list keeps the order of requests and the set answers quickly whether a root is already
// queued. Both must be filled and cleared together: a root left in the set alone could never be
// queued again.
struct LayoutState {
  std::vector<Ref<RectTransform>> pending;
  std::unordered_set<const RectTransform*> pendingSet;
  std::vector<ControllerRecord> controllers;
  bool installed = false;
};

// Created at first use, so it is ready for the static installer below and for a call from any
// other static initialiser.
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
  // Climbs only while the direct parent holds a live group. A text in a row in a column gives the
  // column; a plain rectangle in between stops the climb, because its size does not depend on its
  // children through a group.
  for (;;) {
    RectTransform* p = root->parentRect();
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

void CollectActive(GameObject* go, std::vector<RectTransform*>& out) {
  // Adds parents before their children; the rebuild relies on that order and reads it backwards to
  // get children first. An object without a rectangle is passed through, an inactive one ends its
  // branch.
  if (!go->activeInHierarchy()) return;
  if (auto* rt = go->GetComponent<RectTransform>()) out.push_back(rt);
  for (const auto& child : go->childObjects()) CollectActive(child.get(), out);
}

// A number that depends on which children take part and on their order. Adding, removing, hiding
// or reordering a child changes it (barring a hash collision), without any of these having to
// report to the group. The addresses are only hashed, never followed.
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
  // Only groups arrange children, so other controllers keep a signature of 0.
  r.signature = dynamic_cast<ILayoutGroup*>(c) ? ChildrenSignature(c->gameObject()) : 0;
  r.seen = true;
}

void RebuildNow(RectTransform* root) {
  if (!root || !root->gameObject() || !root->gameObject()->activeInHierarchy()) return;
  ++g_inLayout;
  std::vector<RectTransform*> order;
  CollectActive(root->gameObject(), order);
  auto calc = [&](bool vertical) {
    // Backwards through the list, so a group adds up its children's totals after they have been
    // worked out.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
      ForEachLive<ILayoutElement>((*it)->gameObject(), [&](ILayoutElement* e) {
        if (vertical) e->CalculateLayoutInputVertical();
        else e->CalculateLayoutInputHorizontal();
      });
  };
  auto control = [&](bool vertical) {
    // Forwards through the list, so a child that is itself a group divides the size its parent has
    // just given it.
    for (RectTransform* rt : order) {
      GameObject* go = rt->gameObject();
      // Self controllers go first: a fitter on the same object sets its size before the group
      // beside it shares that size out among the children. The test in the second loop keeps them
      // from running twice.
      ForEachLive<ILayoutSelfController>(go, [&](ILayoutSelfController* c) {
        if (vertical) c->SetLayoutVertical();
        else c->SetLayoutHorizontal();
      });
      ForEachLive<ILayoutController>(go, [&](ILayoutController* c) {
        if (dynamic_cast<ILayoutSelfController*>(c)) return;
        if (vertical) c->SetLayoutVertical();
        else c->SetLayoutHorizontal();
      });
    }
  };
  calc(false);
  control(false);
  // The vertical totals may depend on final widths, as the row count of a flexible grid does, so
  // this cannot be joined with the first sweep.
  calc(true);
  control(true);
  --g_inLayout;
  // Remember the sizes the controllers ended with, so the pass does not see its own work as change.
  std::unordered_set<const GameObject*> inTree;
  // Only controllers inside the rebuilt tree are recorded. Others keep their old record, so a
  // change to them is still noticed by the next check.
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
    // A disabled controller keeps its old record and is compared with that once it is live again.
    if (!Live(c)) continue;
    auto* rt = c->GetComponent<RectTransform>();
    if (!rt) continue;
    bool changed = !r.seen || rt->size() != r.size || rt->parentSize() != r.parentSize ||
                   (dynamic_cast<ILayoutGroup*>(c) && ChildrenSignature(c->gameObject()) != r.signature);
    if (changed) {
      // Recorded before queueing, so one change is queued once even if the rebuild does not reach
      // this controller.
      Record(r);
      Queue(LayoutRoot(rt));
    }
  }
}

void Install() {
  auto& s = L();
  // The flag survives a player reset, which clears the queue and the records only; the hooks stay
  // registered and must not be added twice.
  if (s.installed) return;
  s.installed = true;
  Player::AddHook(FramePhase::Render, [] { LayoutRebuilder::Flush(); });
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

// Reads one property from the elements on an object. The highest priority wins, and equal
// priorities give the larger value. A negative value means "no opinion" and does not claim its
// priority: with -1 at priority 1 and 80 at priority 0 the result is 80. If no element answers,
// the default is returned.
float LayoutProperty(const RectTransform* rt, float (ILayoutElement::*getter)() const, float defaultValue) {
  if (!rt || !rt->gameObject()) return defaultValue;
  float value = defaultValue;
  int maxPriority = std::numeric_limits<int>::min();
  rt->gameObject()->ForEachComponent<ILayoutElement>([&](ILayoutElement* e) {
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
  }, true);
  return value;
}

}  // namespace

// ---- LayoutUtility ---------------------------------------------------------------------------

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
float GetPreferredWidth(const RectTransform* rt) {
  // The preferred size is never below the minimum, which the groups count on when they blend from
  // one to the other.
  return std::max(LayoutProperty(rt, &ILayoutElement::minWidth, 0), LayoutProperty(rt, &ILayoutElement::preferredWidth, 0));
}
float GetPreferredHeight(const RectTransform* rt) {
  return std::max(LayoutProperty(rt, &ILayoutElement::minHeight, 0),
                  LayoutProperty(rt, &ILayoutElement::preferredHeight, 0));
}
// Decides which children a group places. True also guarantees a rectangle, so the groups can use
// it without a null check. One live LayoutElement that asks to be ignored is enough to leave the
// object out.
bool TakesPartInLayout(const GameObject* go) {
  if (!go || !go->activeInHierarchy() || !go->GetComponent<RectTransform>()) return false;
  bool ignored = false;
  go->ForEachComponent<LayoutElement>([&](LayoutElement* le) { ignored = ignored || le->ignoreLayout(); }, true);
  return !ignored;
}
}  // namespace LayoutUtility

// ---- LayoutElement -----------------------------------------------------------------------------

void LayoutElement::SetIgnoreLayout(bool on) {
  if (ignoreLayout_ == on) return;
  ignoreLayout_ = on;
  Dirty();
}
void LayoutElement::SetLayoutPriority(int p) {
  if (layoutPriority_ == p) return;
  layoutPriority_ = p;
  Dirty();
}
void LayoutElement::Assign(float& field, float v) {
  if (field == v) return;
  field = v;
  Dirty();
}
// The request climbs to the parent groups, so they collect their children again and read the new
// values.
void LayoutElement::Dirty() {
  if (auto* rt = GetComponent<RectTransform>()) LayoutRebuilder::MarkLayoutForRebuild(rt);
}
void LayoutElement::VisitFields(Fields& f) {
  f("ignoreLayout", ignoreLayout_)("minWidth", minWidth_)("minHeight", minHeight_)("preferredWidth", preferredWidth_)(
      "preferredHeight", preferredHeight_)("flexibleWidth", flexibleWidth_)("flexibleHeight", flexibleHeight_)(
      "layoutPriority", layoutPriority_);
}
void LayoutElement::OnEnable() { Dirty(); }
void LayoutElement::OnDisable() { Dirty(); }

// ---- LayoutGroup -------------------------------------------------------------------------------

RectTransform* LayoutGroup::rectTransform() const { return GetComponent<RectTransform>(); }

void LayoutGroup::SetChildAlignment(TextAnchor a) {
  if (childAlignment_ == a) return;
  childAlignment_ = a;
  SetDirty();
}

void LayoutGroup::SetDirty() {
  if (auto* rt = rectTransform()) LayoutRebuilder::MarkLayoutForRebuild(rt);
}

void LayoutGroup::OnEnable() {
  RectTransform::Of(gameObject());
  LayoutRebuilder::RegisterController(this);
  SetDirty();
}
void LayoutGroup::OnDisable() {
  LayoutRebuilder::UnregisterController(this);
  // Still marked when switched off, so that the groups above lay themselves out again without this
  // one's totals.
  SetDirty();
}

void LayoutGroup::VisitBase(Fields& f) { f("padding", padding)("childAlignment", childAlignment_); }

// Filled in the horizontal input step only and used by the three later ones. Calling those alone
// would work on the children of an earlier pass.
void LayoutGroup::CollectChildren() {
  rectChildren_.clear();
  for (const auto& child : gameObject()->childObjects())
    if (LayoutUtility::TakesPartInLayout(child.get())) rectChildren_.push_back(child->GetComponent<RectTransform>());
}

void LayoutGroup::CalculateLayoutInputHorizontal() { CollectChildren(); }

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis) {
  totalMin_[axis] = totalMin;
  totalPreferred_[axis] = totalPreferred;
  totalFlexible_[axis] = totalFlexible;
}

float LayoutGroup::GetAlignmentOnAxis(int axis) const {
  // The anchor values run row by row, three to a row, so column and row come from the remainder
  // and quotient. Value 5 gives 1.0 horizontally (right) and 0.5 vertically (middle).
  int a = static_cast<int>(childAlignment_);
  return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
  float requiredSpace = requiredSpaceWithoutPadding + static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
  float available = axis == 0 ? rectTransform()->size().x : rectTransform()->size().y;
  // With 300 available, content of 180 and padding of 10 on each side, 100 is left over; centred,
  // the content starts at 10 + 50 = 60. When the content is too large the surplus is negative, and
  // centring lets it stick out on both sides.
  float surplus = available - requiredSpace;
  return static_cast<float>(axis == 0 ? padding.left : padding.top) + surplus * GetAlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* rect, int axis, float pos) const {
  SetChildAlongAxisWithScale(rect, axis, pos, 1.0f);
}
void LayoutGroup::SetChildAlongAxis(RectTransform* rect, int axis, float pos, float size) const {
  SetChildAlongAxisWithScale(rect, axis, pos, size, 1.0f);
}
void LayoutGroup::SetChildAlongAxisWithScale(RectTransform* rect, int axis, float pos, float scaleFactor) const {
  if (!rect) return;
  float size = axis == 0 ? rect->sizeDelta().x : rect->sizeDelta().y;
  Vector2 pv = rect->pivot();
  Vector2 amin = rect->anchorMin(), amax = rect->anchorMax(), ap = rect->anchoredPosition();
  if (axis == 0) {
    // Both anchors go to the parent's left edge, which makes the position independent of the
    // parent's width. The anchored position refers to the pivot: an edge at 10, a width of 100 and
    // a pivot of 0.5 give 60.
    amin.x = amax.x = 0;
    ap.x = pos + size * pv.x * scaleFactor;
  } else {
    amin.y = amax.y = 1;
    // Positions count down from the top while y grows upwards, hence the signs. An edge at 10 with
    // height 40 and pivot 0.5 gives -10 - 20 = -30.
    ap.y = -pos - size * (1 - pv.y) * scaleFactor;
  }
  rect->SetAnchors(amin, amax);
  rect->SetAnchoredPosition(ap);
}
// Like the overload above, but it also sets the size. The stored size stays unscaled; the scale
// only enters the distance from edge to pivot.
void LayoutGroup::SetChildAlongAxisWithScale(RectTransform* rect, int axis, float pos, float size,
                                             float scaleFactor) const {
  if (!rect) return;
  Vector2 pv = rect->pivot();
  Vector2 amin = rect->anchorMin(), amax = rect->anchorMax(), ap = rect->anchoredPosition(), sd = rect->sizeDelta();
  if (axis == 0) {
    amin.x = amax.x = 0;
    sd.x = size;
    ap.x = pos + size * pv.x * scaleFactor;
  } else {
    amin.y = amax.y = 1;
    sd.y = size;
    ap.y = -pos - size * (1 - pv.y) * scaleFactor;
  }
  rect->SetAnchors(amin, amax);
  rect->SetSizeDelta(sd);
  rect->SetAnchoredPosition(ap);
}

// ---- horizontal / vertical groups --------------------------------------------------------------

void HorizontalOrVerticalLayoutGroup::VisitGroup(Fields& f) {
  VisitBase(f);
  f("spacing", spacing)("childForceExpandWidth", childForceExpandWidth)("childForceExpandHeight", childForceExpandHeight)(
      "childControlWidth", childControlWidth)("childControlHeight", childControlHeight)("childScaleWidth", childScaleWidth)(
      "childScaleHeight", childScaleHeight)("reverseArrangement", reverseArrangement);
}

void HorizontalOrVerticalLayoutGroup::GetChildSizes(RectTransform* child, int axis, bool controlSize, bool forceExpand,
                                                    float& min, float& preferred, float& flexible) const {
  // A size the group does not control is taken as it stands, as minimum and preferred alike, so
  // the child is never squeezed.
  if (!controlSize) {
    min = axis == 0 ? child->sizeDelta().x : child->sizeDelta().y;
    preferred = min;
    flexible = 0;
  } else {
    min = LayoutUtility::GetMinSize(child, axis);
    preferred = LayoutUtility::GetPreferredSize(child, axis);
    flexible = LayoutUtility::GetFlexibleSize(child, axis);
  }
  // Force expand gives every child a share of at least 1 in the spare space. For an uncontrolled
  // child only its cell grows, and the child is aligned inside it.
  if (forceExpand) flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
  float combinedPadding = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
  bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
  bool useScale = axis == 0 ? childScaleWidth : childScaleHeight;
  bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0;
  // True when the axis runs across the arrangement: the height of a horizontal group or the width
  // of a vertical one. Across, the largest child counts; along, the children add up.
  bool alongOtherAxis = isVertical ^ (axis == 1);
  for (RectTransform* child : rectChildren_) {
    float min, preferred, flexible;
    GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
    if (useScale) {
      float s = axis == 0 ? child->localScale().x : child->localScale().y;
      min *= s;
      preferred *= s;
      flexible *= s;
    }
    if (alongOtherAxis) {
      totalMin = std::max(min + combinedPadding, totalMin);
      totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
      totalFlexible = std::max(flexible, totalFlexible);
    } else {
      totalMin += min + spacing;
      totalPreferred += preferred + spacing;
      totalFlexible += flexible;
    }
  }
  if (!alongOtherAxis && !rectChildren_.empty()) {
    // Each child added one spacing, but there is one gap fewer than children. Minimums of 50 and
    // 30 with spacing 10 and padding 20 give 20 + 60 + 40 - 10 = 110.
    totalMin -= spacing;
    totalPreferred -= spacing;
  }
  totalPreferred = std::max(totalMin, totalPreferred);
  SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

// Places the children on one axis, using the totals CalcAlongAxis stored for the same axis. Across
// the arrangement each child is fitted by itself; along it the children share the space and a
// running position moves from one to the next.
void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
  float size = axis == 0 ? rectTransform()->size().x : rectTransform()->size().y;
  bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
  bool useScale = axis == 0 ? childScaleWidth : childScaleHeight;
  bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  float alignmentOnAxis = GetAlignmentOnAxis(axis);
  bool alongOtherAxis = isVertical ^ (axis == 1);
  size_t count = rectChildren_.size();
  // Reversal changes only the order of visiting, so the totals are the same either way.
  auto childAt = [&](size_t i) { return rectChildren_[reverseArrangement ? count - 1 - i : i]; };
  auto scaleOf = [&](RectTransform* c) {
    return useScale ? (axis == 0 ? c->localScale().x : c->localScale().y) : 1.0f;
  };
  if (alongOtherAxis) {
    float innerSize = size - static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    for (size_t i = 0; i < count; ++i) {
      RectTransform* child = childAt(i);
      float min, preferred, flexible;
      GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
      float scaleFactor = scaleOf(child);
      // A child without flexibility stops at its preferred size; a flexible one fills the inner
      // space. With 100 inside, minimum 20 and preferred 60 the results are 60 and 100. The
      // minimum holds even when the space is smaller.
      float requiredSpace = Mathf::Clamp(innerSize, min, flexible > 0 ? size : preferred);
      float startOffset = GetStartOffset(axis, requiredSpace * scaleFactor);
      if (controlSize) {
        SetChildAlongAxisWithScale(child, axis, startOffset, requiredSpace, scaleFactor);
      } else {
        float own = axis == 0 ? child->sizeDelta().x : child->sizeDelta().y;
        float offsetInCell = (requiredSpace - own) * alignmentOnAxis;
        SetChildAlongAxisWithScale(child, axis, startOffset + offsetInCell, scaleFactor);
      }
    }
    return;
  }
  float pos = static_cast<float>(axis == 0 ? padding.left : padding.top);
  float itemFlexibleMultiplier = 0;
  float surplusSpace = size - GetTotalPreferredSize(axis);
  if (surplusSpace > 0) {
    if (GetTotalFlexibleSize(axis) == 0) {
      // With no flexible child to take the surplus, the whole row is aligned instead. The padding
      // is taken off because GetStartOffset adds it again.
      pos = GetStartOffset(axis, GetTotalPreferredSize(axis) -
                                     static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical()));
    } else if (GetTotalFlexibleSize(axis) > 0) {
      // Surplus per unit of flexibility: 100 left over with a total of 4 gives 25, so a child with
      // flexibility 3 grows by 75.
      itemFlexibleMultiplier = surplusSpace / GetTotalFlexibleSize(axis);
    }
  }
  float minMaxLerp = 0;
  // Tells how far the children get from minimum to preferred size. With totals of 100 and 200 and
  // a size of 150 it is 0.5, so a child of 20 to 60 gets 40. Equal totals are left at 0, which
  // avoids a division by zero.
  if (GetTotalMinSize(axis) != GetTotalPreferredSize(axis))
    minMaxLerp = Mathf::Clamp01((size - GetTotalMinSize(axis)) / (GetTotalPreferredSize(axis) - GetTotalMinSize(axis)));
  for (size_t i = 0; i < count; ++i) {
    RectTransform* child = childAt(i);
    float min, preferred, flexible;
    GetChildSizes(child, axis, controlSize, forceExpand, min, preferred, flexible);
    float scaleFactor = scaleOf(child);
    float childSize = Mathf::LerpUnclamped(min, preferred, minMaxLerp);
    childSize += flexible * itemFlexibleMultiplier;
    if (controlSize) {
      SetChildAlongAxisWithScale(child, axis, pos, childSize, scaleFactor);
    } else {
      float own = axis == 0 ? child->sizeDelta().x : child->sizeDelta().y;
      float offsetInCell = (childSize - own) * alignmentOnAxis;
      SetChildAlongAxisWithScale(child, axis, pos + offsetInCell, scaleFactor);
    }
    // Advances by the size of the cell rather than the child's own size, so an uncontrolled child
    // that fills only part of its cell does not pull the next one closer.
    pos += childSize * scaleFactor + spacing;
  }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
  // The base call refreshes the child list and has to come before the totals are added up.
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalcAlongAxis(0, false);
}
void HorizontalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, false); }
void HorizontalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, false); }
void HorizontalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, false); }

void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalcAlongAxis(0, true);
}
void VerticalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, true); }
void VerticalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, true); }
void VerticalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, true); }

// ---- grid ----------------------------------------------------------------------------------------

void GridLayoutGroup::VisitFields(Fields& f) {
  VisitBase(f);
  f("startCorner", startCorner)("startAxis", startAxis)("cellSize", cellSize)("spacing", spacing)(
      "constraint", constraint)("constraintCount", constraintCount);
}

void GridLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  int count = static_cast<int>(rectChildren_.size());
  int n = std::max(1, constraintCount);
  int minColumns = 0, preferredColumns = 0;
  if (constraint == Constraint::FixedColumnCount) {
    minColumns = preferredColumns = n;
  } else if (constraint == Constraint::FixedRowCount) {
    minColumns = preferredColumns = static_cast<int>(std::ceil(count / static_cast<float>(n) - 0.001f));
  } else {
    minColumns = 1;
    preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
  }
  // One spacing too many is counted and taken off again: three columns of 100 with spacing 10 and
  // padding 20 need 20 + 330 - 10 = 340.
  float ph = static_cast<float>(padding.horizontal());
  SetLayoutInputForAxis(ph + (cellSize.x + spacing.x) * static_cast<float>(minColumns) - spacing.x,
                        ph + (cellSize.x + spacing.x) * static_cast<float>(preferredColumns) - spacing.x, -1, 0);
}

void GridLayoutGroup::CalculateLayoutInputVertical() {
  int count = static_cast<int>(rectChildren_.size());
  int n = std::max(1, constraintCount);
  int minRows = 0;
  if (constraint == Constraint::FixedColumnCount) {
    minRows = static_cast<int>(std::ceil(count / static_cast<float>(n) - 0.001f));
  } else if (constraint == Constraint::FixedRowCount) {
    minRows = n;
  } else {
    float width = rectTransform()->size().x;
    int cellCountX = std::max(1, static_cast<int>(std::floor((width - static_cast<float>(padding.horizontal()) +
                                                               spacing.x + 0.001f) /
                                                              (cellSize.x + spacing.x))));
    minRows = static_cast<int>(std::ceil(count / static_cast<float>(cellCountX)));
  }
  float minSpace = static_cast<float>(padding.vertical()) + (cellSize.y + spacing.y) * static_cast<float>(minRows) - spacing.y;
  // Rows have no range to shrink in, so minimum and preferred are the same. The -1 leaves
  // flexibility undecided, which reads as 0 unless another element on the object sets it.
  SetLayoutInputForAxis(minSpace, minSpace, -1, 1);
}

void GridLayoutGroup::SetLayoutHorizontal() { SetCellsAlongAxis(0); }
void GridLayoutGroup::SetLayoutVertical() { SetCellsAlongAxis(1); }

void GridLayoutGroup::SetCellsAlongAxis(int axis) {
  int count = static_cast<int>(rectChildren_.size());
  if (axis == 0) {
    // Sizes first; positions are set in the vertical pass, when both axes are known.
    for (RectTransform* rt : rectChildren_) {
      rt->SetAnchors({0, 1}, {0, 1});
      rt->SetSizeDelta(cellSize);
    }
    return;
  }
  Vector2 size = rectTransform()->size();
  int cellCountX = 1, cellCountY = 1;
  int n = std::max(1, constraintCount);
  if (constraint == Constraint::FixedColumnCount) {
    cellCountX = n;
    if (count > cellCountX) cellCountY = count / cellCountX + (count % cellCountX > 0 ? 1 : 0);
  } else if (constraint == Constraint::FixedRowCount) {
    cellCountY = n;
    if (count > cellCountY) cellCountX = count / cellCountY + (count % cellCountY > 0 ? 1 : 0);
  } else {
    cellCountX = cellSize.x + spacing.x <= 0
                     ? std::numeric_limits<int>::max()
                     : std::max(1, static_cast<int>(std::floor((size.x - static_cast<float>(padding.horizontal()) +
                                                                spacing.x + 0.001f) /
                                                               (cellSize.x + spacing.x))));
    cellCountY = cellSize.y + spacing.y <= 0
                     ? std::numeric_limits<int>::max()
                     : std::max(1, static_cast<int>(std::floor((size.y - static_cast<float>(padding.vertical()) +
                                                                spacing.y + 0.001f) /
                                                               (cellSize.y + spacing.y))));
  }
  int cornerX = static_cast<int>(startCorner) % 2;
  int cornerY = static_cast<int>(startCorner) / 2;
  int cellsPerMainAxis, actualCellCountX, actualCellCountY;
  if (startAxis == StartAxis::Horizontal) {
    cellsPerMainAxis = cellCountX;
    actualCellCountX = std::clamp(cellCountX, 1, std::max(1, count));
    actualCellCountY = std::clamp(cellCountY, 1, std::max(1, (count + cellsPerMainAxis - 1) / cellsPerMainAxis));
  } else {
    cellsPerMainAxis = cellCountY;
    actualCellCountY = std::clamp(cellCountY, 1, std::max(1, count));
    actualCellCountX = std::clamp(cellCountX, 1, std::max(1, (count + cellsPerMainAxis - 1) / cellsPerMainAxis));
  }
  Vector2 required{static_cast<float>(actualCellCountX) * cellSize.x + static_cast<float>(actualCellCountX - 1) * spacing.x,
                   static_cast<float>(actualCellCountY) * cellSize.y + static_cast<float>(actualCellCountY - 1) * spacing.y};
  // The aligned block covers only the cells in use: two children in a grid with room for five
  // columns are centred as a block of two.
  Vector2 start{GetStartOffset(0, required.x), GetStartOffset(1, required.y)};
  for (int i = 0; i < count; ++i) {
    int posX, posY;
    if (startAxis == StartAxis::Horizontal) {
      // Child 4 with three cells per row goes to column 1 of row 1; with a vertical start axis the
      // two results change places.
      posX = i % cellsPerMainAxis;
      posY = i / cellsPerMainAxis;
    } else {
      posX = i / cellsPerMainAxis;
      posY = i % cellsPerMainAxis;
    }
    if (cornerX == 1) posX = actualCellCountX - 1 - posX;
    if (cornerY == 1) posY = actualCellCountY - 1 - posY;
    RectTransform* rt = rectChildren_[static_cast<size_t>(i)];
    SetChildAlongAxis(rt, 0, start.x + (cellSize.x + spacing.x) * static_cast<float>(posX), cellSize.x);
    SetChildAlongAxis(rt, 1, start.y + (cellSize.y + spacing.y) * static_cast<float>(posY), cellSize.y);
  }
}

// ---- fitters -------------------------------------------------------------------------------------

void ContentSizeFitter::Fit(int axis) {
  auto* rt = GetComponent<RectTransform>();
  if (!rt) return;
  FitMode mode = axis == 0 ? horizontalFit : verticalFit;
  if (mode == FitMode::Unconstrained) return;
  // The size comes from the elements on the same object, a group beside the fitter included, whose
  // totals the preceding input sweep has just worked out.
  float s = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, axis) : LayoutUtility::GetPreferredSize(rt, axis);
  rt->SetSizeWithCurrentAnchors(axis == 0 ? Axis::Horizontal : Axis::Vertical, s);
}
void ContentSizeFitter::SetLayoutHorizontal() { Fit(0); }
void ContentSizeFitter::SetLayoutVertical() { Fit(1); }
void ContentSizeFitter::OnEnable() {
  LayoutRebuilder::RegisterController(this);
  if (auto* rt = RectTransform::Of(gameObject())) LayoutRebuilder::MarkLayoutForRebuild(rt);
}
// Queues nothing, so switching the fitter off does not by itself change the size it last set.
void ContentSizeFitter::OnDisable() { LayoutRebuilder::UnregisterController(this); }

void AspectRatioFitter::Apply() {
  auto* rt = GetComponent<RectTransform>();
  // A ratio of zero or less is ignored, which also protects the divisions below.
  if (!rt || aspectRatio <= 0) return;
  switch (aspectMode) {
    case AspectMode::None: return;
    case AspectMode::HeightControlsWidth:
      rt->SetSizeWithCurrentAnchors(Axis::Horizontal, rt->size().y * aspectRatio);
      return;
    case AspectMode::WidthControlsHeight:
      rt->SetSizeWithCurrentAnchors(Axis::Vertical, rt->size().x / aspectRatio);
      return;
    case AspectMode::FitInParent:
    case AspectMode::EnvelopeParent: {
      Vector2 ps = rt->parentSize();
      Vector2 s = ps;
      // True when the parent is wider than the ratio asks for. For a 400 by 200 parent and ratio
      // 1, fitting shortens the width to give 200 by 200, and enveloping raises the height to give
      // 400 by 400.
      bool widthLimited = ps.y * aspectRatio < ps.x;
      if ((aspectMode == AspectMode::FitInParent) == widthLimited) {
        s.x = ps.y * aspectRatio;
      } else {
        s.y = ps.x / aspectRatio;
      }
      rt->SetAnchors({0, 0}, {1, 1});
      rt->SetAnchoredPosition({0, 0});
      // With the anchors on the parent's corners the size delta is the difference from the
      // parent's size: -200 by 0 in the fitted example.
      rt->SetSizeDelta(s - ps);
      return;
    }
  }
}
// Both axes are dealt with in the horizontal step, so the vertical one has nothing to do.
void AspectRatioFitter::SetLayoutHorizontal() { Apply(); }
void AspectRatioFitter::SetLayoutVertical() {}
void AspectRatioFitter::SetDirty() {
  if (auto* rt = GetComponent<RectTransform>()) LayoutRebuilder::MarkLayoutForRebuild(rt);
}
void AspectRatioFitter::OnEnable() {
  RectTransform::Of(gameObject());
  LayoutRebuilder::RegisterController(this);
  SetDirty();
}
void AspectRatioFitter::OnDisable() { LayoutRebuilder::UnregisterController(this); }

// ---- LayoutRebuilder -----------------------------------------------------------------------------

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rt) { RebuildNow(rt); }

// Queues without asking whether a controller is present, unlike NotifyRectChanged. The work itself
// waits for the next Flush.
void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rt) {
  if (!rt || g_inLayout) return;
  Install();
  Queue(LayoutRoot(rt));
}

void LayoutRebuilder::NotifyRectChanged(RectTransform* rt) {
  if (!rt || g_inLayout || !rt->gameObject()) return;
  RectTransform* root = LayoutRoot(rt);
  // A rectangle with no group above it and no controller of its own has nothing to lay out, so
  // moving or resizing it costs no rebuild.
  if (root != rt || HasLiveController(rt->gameObject())) Queue(root);
}

void LayoutRebuilder::RebuildAll() {
  for (Scene* s : SceneManager::GetAllScenes())
    for (GameObject* root : s->GetRootGameObjects()) {
      std::vector<RectTransform*> tops;
      std::function<void(GameObject*)> find = [&](GameObject* g) {
        if (auto* rt = g->GetComponent<RectTransform>()) {
          tops.push_back(rt);
          // Stops at the first rectangle on each branch, since its rebuild covers everything
          // active below it.
          return;
        }
        for (const auto& c : g->childObjects()) find(c.get());
      };
      find(root);
      for (RectTransform* rt : tops) RebuildNow(rt);
    }
}

void LayoutRebuilder::Flush() {
  auto& s = L();
  // Resizing one controller can alter another, which the check at the start of the next round
  // finds. Four rounds bound the work when two controllers keep changing each other; what is still
  // different then is picked up by the next flush.
  for (int round = 0; round < 4; ++round) {
    CheckControllers();
    if (s.pending.empty()) break;
    std::vector<Ref<RectTransform>> batch;
    // The queue is emptied before rebuilding, so later requests form a new batch and do not alter
    // the one being walked.
    batch.swap(s.pending);
    s.pendingSet.clear();
    std::vector<RectTransform*> roots;
    for (auto& r : batch)
      if (RectTransform* rt = r.get()) roots.push_back(rt);
    // A root inside another root of this batch is rebuilt with it.
    std::vector<RectTransform*> outer;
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
  s.controllers.erase(std::remove_if(s.controllers.begin(), s.controllers.end(),
                                     [c](const ControllerRecord& r) { return !r.controller || r.controller.get() == c; }),
                      s.controllers.end());
}

}  // namespace engine::ui
