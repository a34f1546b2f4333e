/*
 * Keeps a value inside a range and mirrors it in the anchors of a fill and a handle. Pointer input
 * becomes a fraction of the track in UpdateDrag, then a value in SetNormalizedValue, and ends in
 * Set, which clamps, stores, redraws and notifies in that order. Listeners therefore see the new
 * value and visuals already in place.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

float Slider::ClampValue(float v) const {
  // The ends may be given in either order: with minimum 10 and maximum 0, an input of 12 becomes
  // 10.
  float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
  v = Mathf::Clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

void Slider::SetMinValue(float v) {
  minValue_ = v;
  // Moving an end can push the value along with it, and listeners hear of that as of any other
  // change.
  Set(value_, true);
  UpdateVisuals();
}
void Slider::SetMaxValue(float v) {
  maxValue_ = v;
  Set(value_, true);
  UpdateVisuals();
}
void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
  float c = ClampValue(v);
  if (c == value_) {
    // The range may have moved under an unchanged value: 5 of 0..10 sits at 0.5, but 5 of 0..20 at
    // 0.25.
    UpdateVisuals();
    return;
  }
  value_ = c;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
  // An empty range has no fraction to compute, so it counts as the start.
  if (maxValue_ == minValue_) return 0;
  return Mathf::InverseLerp(minValue_, maxValue_, value_);
}
void Slider::SetNormalizedValue(float v) { SetValue(Mathf::Lerp(minValue_, maxValue_, v)); }

// The fill stretches from the starting end and the handle sits at a single point. At 0.25 from
// left to right the fill's x anchors are 0 to 0.25; reversed they are 0.75 to 1, with the handle
// at 0.75.
void Slider::UpdateVisuals() {
  int axis = (direction == Direction::LeftToRight || direction == Direction::RightToLeft) ? 0 : 1;
  bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  float n = normalizedValue();
  if (RectTransform* fill = fillRect.get()) {
    Vector2 amin{0, 0}, amax{1, 1};
    if (axis == 0) {
      if (reverse) amin.x = 1 - n;
      else amax.x = n;
    } else {
      if (reverse) amin.y = 1 - n;
      else amax.y = n;
    }
    fill->SetAnchors(amin, amax);
  }
  if (RectTransform* handle = handleRect.get()) {
    Vector2 amin{0, 0}, amax{1, 1};
    float p = reverse ? 1 - n : n;
    if (axis == 0) amin.x = amax.x = p;
    else amin.y = amax.y = p;
    handle->SetAnchors(amin, amax);
  }
}

void Slider::UpdateDrag(const PointerEventData& e) {
  RectTransform* area = nullptr;
  // The handle's anchors are fractions of its parent, so measuring the pointer there keeps the two
  // together. The fill's parent and then the slider itself are fallbacks.
  if (RectTransform* h = handleRect.get()) area = h->parentRect();
  if (!area)
    if (RectTransform* f = fillRect.get()) area = f->parentRect();
  if (!area) area = GetComponent<RectTransform>();
  if (!area) return;
  int axis = (direction == Direction::LeftToRight || direction == Direction::RightToLeft) ? 0 : 1;
  bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  Vector2 local = area->ScreenToLocal(e.position);
  Rect r = area->rect();
  float len = axis == 0 ? r.width : r.height;
  if (len <= 0) return;
  // With a 200 wide area and the pointer 50 from its left edge, t is 0.25; reversed it is 0.75,
  // which gives 7.5 in a range of 0..10.
  float t = Mathf::Clamp01(((axis == 0 ? local.x - r.x : local.y - r.y)) / len);
  SetNormalizedValue(reverse ? 1 - t : t);
}

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (e.button != PointerButton::Left || !IsInteractable()) return;
  // A press moves the value at once, before any drag.
  UpdateDrag(e);
}
void Slider::OnDrag(PointerEventData& e) {
  if (e.button != PointerButton::Left || !IsInteractable()) return;
  UpdateDrag(e);
}
void Slider::OnEnable() {
  Selectable::OnEnable();
  // VisitFields hands out value_ without going through Set, so it is brought into range here, with
  // no notification.
  value_ = ClampValue(value_);
  UpdateVisuals();
}
void Slider::VisitFields(Fields& f) {
  VisitSelectable(f);
  f("fillRect", fillRect)("handleRect", handleRect)("direction", direction)("minValue", minValue_)(
      "maxValue", maxValue_)("wholeNumbers", wholeNumbers)("value", value_);
}

}  // namespace engine::ui
