/*
 * Turns anchors, pivots and size deltas into canvas and screen rectangles, and gives canvases
 * their scale and drawing order. No result is cached: size() and frame() climb to the topmost
 * rectangle on each call, where a canvas supplies the screen's size in its own units, and the
 * values are resolved on the way back down. canvasRect() builds on both, and the screen queries
 * apply the root canvas's scale factor. Setters that alter layout values end in Changed(), which
 * tells the layout rebuilder. Enabled canvases sit in one shared list that RootCanvases() filters
 * and sorts.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Transform.h"
#include "platform/render/Screen.h"
#include "platform/ui/LayoutCore.h"

namespace engine::ui {

namespace {
Vector2 Mul(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }

// Holds non-owning pointers, so a canvas must leave the list before it dies. The function-local
// static is built on first use, whatever the order of static initialisation.
std::vector<Canvas*>& LiveCanvases() {
  static std::vector<Canvas*> list;
  return list;
}
// Starts at 1, so an order of 0 marks a canvas whose Awake has not run.
uint64_t nextCanvasOrder = 1;

// The test looks for a rectangle above, not for a canvas above as Canvas::isRootCanvas() does.
bool IsRootCanvasRect(const RectTransform& rt) {
  return rt.parentRect() == nullptr && rt.GetComponent<Canvas>() != nullptr;
}
}  // namespace

RectTransform* RectTransform::Of(GameObject* go) {
  if (!go) return nullptr;
  if (auto* rt = go->GetComponent<RectTransform>()) return rt;
  return go->AddComponent<RectTransform>();
}

void RectTransform::Changed() { LayoutRebuilder::NotifyRectChanged(this); }

// Like the other single-value setters, returns early on an equal value, so writing the same layout
// again does not notify the rebuilder.
void RectTransform::SetAnchorMin(Vector2 v) {
  if (anchorMin_ == v) return;
  anchorMin_ = v;
  Changed();
}
void RectTransform::SetAnchorMax(Vector2 v) {
  if (anchorMax_ == v) return;
  anchorMax_ = v;
  Changed();
}
void RectTransform::SetAnchors(Vector2 mn, Vector2 mx) {
  if (anchorMin_ == mn && anchorMax_ == mx) return;
  anchorMin_ = mn;
  anchorMax_ = mx;
  Changed();
}
void RectTransform::SetAnchoredPosition(Vector2 v) {
  if (anchoredPosition_ == v) return;
  anchoredPosition_ = v;
  Changed();
}
void RectTransform::SetSizeDelta(Vector2 v) {
  if (sizeDelta_ == v) return;
  sizeDelta_ = v;
  Changed();
}
void RectTransform::SetPivot(Vector2 v) {
  if (pivot_ == v) return;
  pivot_ = v;
  Changed();
}

// With position 10, size 100 and pivot 0.5 on one axis, the offsets are -40 and 60.
Vector2 RectTransform::offsetMin() const { return anchoredPosition_ - Mul(sizeDelta_, pivot_); }
Vector2 RectTransform::offsetMax() const { return anchoredPosition_ + Mul(sizeDelta_, Vector2{1, 1} - pivot_); }

// Moves the lower-left corner and leaves the upper-right one in place. From position 0, size 100
// and pivot 0.5, a new minimum of -30 gives an offset of 20, size 80 and position 10, so the
// maximum is still 10 + 40 = 50.
void RectTransform::SetOffsetMin(Vector2 v) {
  Vector2 offset = v - (anchoredPosition_ - Mul(sizeDelta_, pivot_));
  sizeDelta_ -= offset;
  anchoredPosition_ += Mul(offset, Vector2{1, 1} - pivot_);
  Changed();
}

// The mirror case: the size grows by the offset and the position shifts by the pivot's share of
// it, which holds the lower-left corner still.
void RectTransform::SetOffsetMax(Vector2 v) {
  Vector2 offset = v - (anchoredPosition_ + Mul(sizeDelta_, Vector2{1, 1} - pivot_));
  sizeDelta_ += offset;
  anchoredPosition_ += Mul(offset, pivot_);
  Changed();
}

// Notifies once for all five values, even when none of them differs.
void RectTransform::Set(Vector2 amin, Vector2 amax, Vector2 pos, Vector2 sd, Vector2 pv) {
  anchorMin_ = amin;
  anchorMax_ = amax;
  anchoredPosition_ = pos;
  sizeDelta_ = sd;
  pivot_ = pv;
  Changed();
}

void RectTransform::Stretch() { Set({0, 0}, {1, 1}, {0, 0}, {0, 0}, pivot_); }

// A parent 800 wide with anchors 0 and 1 and a delta of -20 gives 780. Without a parent rectangle
// the anchors span nothing and the size delta alone is the size.
Vector2 RectTransform::size() const {
  if (IsRootCanvasRect(*this)) return GetComponent<Canvas>()->size();
  Vector2 ps = parentSize();
  return Mul(anchorMax_ - anchorMin_, ps) + sizeDelta_;
}

Rect RectTransform::rect() const {
  Vector2 s = size();
  // A root canvas ignores its stored pivot and is centred. frame() and ChildFrame() assume the
  // same, so the three must change together.
  Vector2 pv = IsRootCanvasRect(*this) ? Vector2{0.5f, 0.5f} : pivot_;
  return {-pv.x * s.x, -pv.y * s.y, s.x, s.y};
}

// Solves size() for the delta. In a parent 400 wide with anchors 0.25 and 0.75 the span is 200, so
// a requested 300 stores a delta of 100.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float s) {
  int i = static_cast<int>(axis);
  Vector2 ps = parentSize();
  Vector2 sd = sizeDelta_;
  if (i == 0) sd.x = s - ps.x * (anchorMax_.x - anchorMin_.x);
  else sd.y = s - ps.y * (anchorMax_.y - anchorMin_.y);
  SetSizeDelta(sd);
}

// Both anchors collapse onto the edge, so the size delta becomes the full size on that axis. With
// inset 10, size 50 and pivot 0.5 the position is 35 from the left edge and -35 from the right
// one. The other axis is untouched.
void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float s) {
  int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
  bool end = edge == Edge::Top || edge == Edge::Right;
  float anchorValue = end ? 1.0f : 0.0f;
  Vector2 amin = anchorMin_, amax = anchorMax_, sd = sizeDelta_, pos = anchoredPosition_;
  if (axis == 0) {
    amin.x = amax.x = anchorValue;
    sd.x = s;
    pos.x = end ? -inset - s * (1 - pivot_.x) : inset + s * pivot_.x;
  } else {
    amin.y = amax.y = anchorValue;
    sd.y = s;
    pos.y = end ? -inset - s * (1 - pivot_.y) : inset + s * pivot_.y;
  }
  if (amin == anchorMin_ && amax == anchorMax_ && sd == sizeDelta_ && pos == anchoredPosition_) return;
  anchorMin_ = amin;
  anchorMax_ = amax;
  sizeDelta_ = sd;
  anchoredPosition_ = pos;
  Changed();
}

Vector2 RectTransform::localScale() const {
  Vector3 s = transform()->localScale();
  return {s.x, s.y};
}

void RectTransform::SetLocalScale(Vector2 s) {
  Vector3 cur = transform()->localScale();
  transform()->SetLocalScale({s.x, s.y, cur.z});
}

// Finds the nearest ancestor with a rectangle; objects without one in between are skipped and add
// nothing to the layout.
RectTransform* RectTransform::parentRect() const {
  const GameObject* go = gameObject();
  if (!go) return nullptr;
  for (GameObject* p = go->parentObject(); p; p = p->parentObject())
    if (auto* rt = p->GetComponent<RectTransform>()) return rt;
  return nullptr;
}

Vector2 RectTransform::parentSize() const {
  RectTransform* p = parentRect();
  return p ? p->size() : Vector2{};
}

// Finds the child's pivot in this rectangle's local units, then maps it to canvas space. In a
// centred 200 by 100 parent the lower-left is (-100, -50), so a child anchored there at (30, 20)
// lands at (-70, -30) before scaling. The child's own scale affects its contents, not its
// position.
RectFrame RectTransform::ChildFrame(const RectFrame& self, const RectTransform& child) const {
  Vector2 ps = size();
  Vector2 pv = IsRootCanvasRect(*this) ? Vector2{0.5f, 0.5f} : pivot_;
  Vector2 lowerLeft{-pv.x * ps.x, -pv.y * ps.y};
  Vector2 amin = lowerLeft + Mul(child.anchorMin_, ps);
  Vector2 amax = lowerLeft + Mul(child.anchorMax_, ps);
  Vector2 ref = amin + Mul(amax - amin, child.pivot_) + child.anchoredPosition_;
  return {self.ToCanvas(ref), Mul(self.scale, child.localScale())};
}

RectFrame RectTransform::frame() const {
  RectTransform* p = parentRect();
  if (!p) {
    if (auto* c = GetComponent<Canvas>()) {
      Vector2 s = c->size();
      // The root's pivot is its centre, which puts its lower-left corner at the canvas origin.
      return {s * 0.5f, {1, 1}};
    }
    return {anchoredPosition_, localScale()};
  }
  return p->ChildFrame(p->frame(), *this);
}

Rect RectTransform::canvasRect() const {
  RectFrame f = frame();
  Rect r = rect();
  Vector2 a = f.ToCanvas({r.x, r.y});
  Vector2 b = f.ToCanvas({r.x + r.width, r.y + r.height});
  // A negative scale swaps the corners, so the minimum and the absolute difference keep width and
  // height non-negative.
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

Rect RectTransform::screenRect() const {
  Rect r = canvasRect();
  Canvas* c = rootCanvas();
  float s = c ? c->scaleFactor() : 1.0f;
  return {r.x * s, r.y * s, r.width * s, r.height * s};
}

void RectTransform::GetWorldCorners(Vector2 out[4]) const {
  Rect r = canvasRect();
  out[0] = {r.x, r.y};
  out[1] = {r.x, r.yMax()};
  out[2] = {r.xMax(), r.yMax()};
  out[3] = {r.xMax(), r.y};
}

// All four edges count as inside, so a point on a shared border hits both neighbours.
bool RectTransform::ContainsScreenPoint(Vector2 p) const {
  Rect r = screenRect();
  return p.x >= r.x && p.x <= r.xMax() && p.y >= r.y && p.y <= r.yMax();
}

Vector2 RectTransform::ScreenToLocal(Vector2 screen) const {
  Canvas* c = rootCanvas();
  float s = c ? c->scaleFactor() : 1.0f;
  return frame().FromCanvas(s != 0 ? screen / s : screen);
}

void RectTransform::SetParent(RectTransform* parent, bool worldPositionStays) {
  SetParent(parent ? parent->transform() : nullptr, worldPositionStays);
}

void RectTransform::SetParent(Transform* parent, bool worldPositionStays) {
  // Must be read before the reparenting, which changes what frame() climbs through.
  Vector2 before = frame().origin;
  transform()->SetParent(parent, false);
  if (worldPositionStays) {
    RectTransform* p = parentRect();
    if (p) {
      RectFrame pf = p->frame();
      Vector2 saved = anchoredPosition_;
      anchoredPosition_ = {};
      // With the position zeroed, the child's origin is its anchor reference point. The remaining
      // distance is in canvas units, so a delta of 40 under a parent scale of 2 becomes 20. An
      // axis with zero scale cannot be solved and keeps its old value. Only the pivot's place is
      // preserved; size and scale still follow the new parent.
      RectFrame zero = p->ChildFrame(pf, *this);
      Vector2 delta = before - zero.origin;
      anchoredPosition_ = {pf.scale.x != 0 ? delta.x / pf.scale.x : saved.x,
                           pf.scale.y != 0 ? delta.y / pf.scale.y : saved.y};
    }
  }
  Changed();
}

Canvas* RectTransform::rootCanvas() const {
  Canvas* found = nullptr;
  // Each canvas found replaces the last, so the topmost one wins, and the search includes this
  // object.
  for (const GameObject* g = gameObject(); g; g = g->parentObject())
    if (auto* c = g->GetComponent<Canvas>()) found = c;
  return found;
}

void RectTransform::VisitFields(Fields& f) {
  f("anchorMin", anchorMin_)("anchorMax", anchorMax_)("anchoredPosition", anchoredPosition_)("sizeDelta", sizeDelta_)(
      "pivot", pivot_);
}

void RectTransform::OnEnable() { Changed(); }
void RectTransform::OnDisable() { Changed(); }

// ---- Canvas ------------------------------------------------------------------------------------

float Canvas::scaleFactor() const {
  // A nested canvas takes the root's factor and ignores its own scale settings.
  if (!isRootCanvas()) {
    Canvas* root = rootCanvas();
    return root && root != this ? root->scaleFactor() : 1.0f;
  }
  if (scaleMode == CanvasScaleMode::ConstantPixelSize) return constantScaleFactor > 0 ? constantScaleFactor : 1.0f;
  float sw = static_cast<float>(Screen::width), sh = static_cast<float>(Screen::height);
  // Keeps zero and negative values out of the divisions and logarithms below.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || sw <= 0 || sh <= 0) return 1.0f;
  float logW = std::log2(sw / referenceResolution.x);
  float logH = std::log2(sh / referenceResolution.y);
  float m = Mathf::Clamp01(matchWidthOrHeight);
  // Blending logarithms treats doubling and halving evenly. A 1600 by 600 screen against 800 by
  // 600 gives 1 and 0, so a match of 0.5 yields 2^0.5, about 1.41.
  return std::pow(2.0f, logW + (logH - logW) * m);
}

Vector2 Canvas::size() const {
  float s = scaleFactor();
  return {static_cast<float>(Screen::width) / s, static_cast<float>(Screen::height) / s};
}

bool Canvas::isRootCanvas() const {
  for (const GameObject* g = gameObject() ? gameObject()->parentObject() : nullptr; g; g = g->parentObject())
    if (g->GetComponent<Canvas>()) return false;
  return true;
}

Canvas* Canvas::rootCanvas() const {
  Canvas* found = const_cast<Canvas*>(this);
  for (const GameObject* g = gameObject() ? gameObject()->parentObject() : nullptr; g; g = g->parentObject())
    if (auto* c = g->GetComponent<Canvas>()) found = c;
  return found;
}

// Returns a copy, so canvases may be enabled or disabled while a caller walks the result.
std::vector<Canvas*> Canvas::RootCanvases() {
  std::vector<Canvas*> out;
  for (Canvas* c : LiveCanvases())
    if (c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->order_ < b->order_;
  });
  return out;
}

void Canvas::VisitFields(Fields& f) {
  f("sortingOrder", sortingOrder)("scaleMode", scaleMode)("constantScaleFactor", constantScaleFactor)(
      "referenceResolution", referenceResolution)("matchWidthOrHeight", matchWidthOrHeight)("receivesPointer",
                                                                                            receivesPointer);
}

void Canvas::Awake() {
  order_ = nextCanvasOrder++;
  // Children resolve their size through this rectangle, so the canvas makes sure that it exists.
  RectTransform::Of(gameObject());
}

void Canvas::OnEnable() {
  auto& l = LiveCanvases();
  if (std::find(l.begin(), l.end(), this) == l.end()) l.push_back(this);
}

void Canvas::OnDisable() {
  auto& l = LiveCanvases();
  l.erase(std::remove(l.begin(), l.end(), this), l.end());
}

// Repeats the removal so no dangling pointer stays listed; erasing an absent entry does nothing.
void Canvas::OnDestroy() { OnDisable(); }

// Walks from the object itself upwards, so alphas of 0.5 and 0.5 give 0.25 and one false flag
// anywhere wins. A disabled group is skipped along with its ignoreParentGroups.
CanvasGroup::State CanvasGroup::StateAt(const GameObject* go) {
  State s;
  for (const GameObject* g = go; g; g = g->parentObject()) {
    bool stop = false;
    for (const auto& c : g->components()) {
      auto* group = dynamic_cast<CanvasGroup*>(c.get());
      if (!group || !group->enabled()) continue;
      s.alpha *= group->alpha_;
      s.interactable = s.interactable && group->interactable;
      s.blocksRaycasts = s.blocksRaycasts && group->blocksRaycasts;
      // Only sets a flag, so further groups on the same object still count before the walk ends.
      if (group->ignoreParentGroups) stop = true;
    }
    if (stop) break;
  }
  return s;
}

}  // namespace engine::ui
