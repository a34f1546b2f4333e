/*
 * Moves a content rectangle inside a view in response to drags, wheel input, normalized positions
 * and its own velocity. Each path refreshes the cached bounds, both measured in the view's local
 * frame, and then writes the content's anchored position. CalculateOffset() is the shared edge
 * rule: it returns the correction that would bring the content back to the view's edges.
 * LateUpdate() runs the spring and inertia, samples the drag velocity and raises the change event,
 * in that order.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"

namespace engine::ui {

namespace {
// Resistance grows with distance and the result never reaches the view's size: a stretch of 100 in
// a view of 100 gives about 35.5. The sign of the input is kept.
float RubberDelta(float overStretching, float viewSize) {
  return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * (overStretching < 0 ? -1.0f : 1.0f);
}

// Advances a critically damped spring by one step and carries its speed between calls through the
// velocity reference. The floor on smoothTime prevents a division by zero.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2 / smoothTime;
  float x = omega * dt;
  float e = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  // True when the step has passed the target; the value then snaps to it and the speed becomes
  // zero, so the spring does not oscillate.
  if ((target - current > 0) == (out > target)) {
    out = target;
    velocity = dt > 0 ? (out - target) / dt : 0;
  }
  return out;
}
}  // namespace

RectTransform* ScrollRect::viewRect() const {
  if (RectTransform* v = viewport.get()) return v;
  return GetComponent<RectTransform>();
}

ScrollRect::Bounds2 ScrollRect::ContentBoundsInView() const {
  RectTransform* view = viewRect();
  RectTransform* c = content.get();
  if (!view || !c) return {};
  RectFrame vf = view->frame();
  Rect cr = c->canvasRect();
  Vector2 a = vf.FromCanvas({cr.x, cr.y});
  Vector2 b = vf.FromCanvas({cr.xMax(), cr.yMax()});
  Bounds2 out{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
  // Content smaller than the view is treated as the view's size, placed by the content's pivot.
  Vector2 size = out.size();
  Rect vr = view->rect();
  Vector2 pivot = c->pivot();
  Vector2 centre = (out.min + out.max) * 0.5f;
  Vector2 excess{vr.width - size.x, vr.height - size.y};
  // The added room goes to the side away from the pivot. Content spanning 0 to 60 with pivot 0 in
  // a view of 100 has its centre moved from 30 to 50, so it counts as 0 to 100.
  if (excess.x > 0) {
    centre.x -= excess.x * (pivot.x - 0.5f);
    size.x = vr.width;
  }
  if (excess.y > 0) {
    centre.y -= excess.y * (pivot.y - 0.5f);
    size.y = vr.height;
  }
  out.min = centre - size * 0.5f;
  out.max = centre + size * 0.5f;
  return out;
}

// Must run again after the content or view moves, since the offset and position calculations read
// only these cached values.
void ScrollRect::UpdateBounds() {
  RectTransform* view = viewRect();
  if (view) {
    Rect r = view->rect();
    viewBounds_ = {{r.x, r.y}, {r.xMax(), r.yMax()}};
  }
  contentBounds_ = ContentBoundsInView();
}

// Tests the content as if already moved by delta. With a view of 0 to 100 and content of 0 to 300,
// a delta of 20 opens a gap at the left and returns -20. Undersized content was padded to the
// view's size, so gaps on both sides of an axis do not occur beyond rounding.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
  Vector2 offset;
  if (movementType == MovementType::Unrestricted) return offset;
  Vector2 mn = contentBounds_.min, mx = contentBounds_.max;
  if (horizontal) {
    mn.x += delta.x;
    mx.x += delta.x;
    float maxOffset = viewBounds_.max.x - mx.x;
    float minOffset = viewBounds_.min.x - mn.x;
    if (minOffset < -0.001f) offset.x = minOffset;
    else if (maxOffset > 0.001f) offset.x = maxOffset;
  }
  if (vertical) {
    mn.y += delta.y;
    mx.y += delta.y;
    float maxOffset = viewBounds_.max.y - mx.y;
    float minOffset = viewBounds_.min.y - mn.y;
    if (maxOffset > 0.001f) offset.y = maxOffset;
    else if (minOffset < -0.001f) offset.y = minOffset;
  }
  return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 p) {
  RectTransform* c = content.get();
  if (!c) return;
  // A locked axis keeps its current position, whatever the caller computed.
  if (!horizontal) p.x = c->anchoredPosition().x;
  if (!vertical) p.y = c->anchoredPosition().y;
  if (p != c->anchoredPosition()) {
    c->SetAnchoredPosition(p);
    UpdateBounds();
  }
}

float ScrollRect::NormalizedAxis(int axis) const {
  float cmin = axis == 0 ? contentBounds_.min.x : contentBounds_.min.y;
  float vmin = axis == 0 ? viewBounds_.min.x : viewBounds_.min.y;
  float csize = axis == 0 ? contentBounds_.size().x : contentBounds_.size().y;
  float vsize = axis == 0 ? viewBounds_.size().x : viewBounds_.size().y;
  // With nothing hidden the division has no meaning, so the answer is just one end or the other.
  if (csize <= vsize || Mathf::Approximately(csize, vsize)) return vmin > cmin ? 1.0f : 0.0f;
  // Content from -50 to 250 in a view of 0 to 100 gives 50 / 200 = 0.25.
  return (vmin - cmin) / (csize - vsize);
}

float ScrollRect::horizontalNormalizedPosition() const {
  const_cast<ScrollRect*>(this)->UpdateBounds();
  return NormalizedAxis(0);
}
float ScrollRect::verticalNormalizedPosition() const {
  const_cast<ScrollRect*>(this)->UpdateBounds();
  return NormalizedAxis(1);
}

void ScrollRect::SetNormalizedPosition(Vector2 v) {
  SetNormalizedPositionAxis(v.x, 0);
  SetNormalizedPositionAxis(v.y, 1);
}

void ScrollRect::SetNormalizedPositionAxis(float value, int axis) {
  RectTransform* c = content.get();
  if (!c) return;
  UpdateBounds();
  float csize = axis == 0 ? contentBounds_.size().x : contentBounds_.size().y;
  float vsize = axis == 0 ? viewBounds_.size().x : viewBounds_.size().y;
  float vmin = axis == 0 ? viewBounds_.min.x : viewBounds_.min.y;
  float cmin = axis == 0 ? contentBounds_.min.x : contentBounds_.min.y;
  float hidden = csize - vsize;
  // Inverts NormalizedAxis(): 0.25 with 200 hidden puts the content's lower edge 50 below the
  // view's. The value is not clamped, so numbers outside 0 to 1 scroll past the edge.
  float target = vmin - value * hidden;
  Vector2 p = c->anchoredPosition();
  float delta = target - cmin;
  if (std::fabs(delta) > 0.01f) {
    if (axis == 0) p.x += delta;
    else p.y += delta;
    c->SetAnchoredPosition(p);
    // Drops the speed on this axis only, so leftover inertia does not carry the content off the
    // new position.
    velocity = axis == 0 ? Vector2{0, velocity.y} : Vector2{velocity.x, 0};
    UpdateBounds();
  }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  // Pressing stops moving content even if no drag follows.
  velocity = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  if (e.button != PointerButton::Left || !isActiveAndEnabled() || !content) return;
  UpdateBounds();
  // OnDrag() measures from these two starting points rather than from the previous event, so edge
  // resistance does not accumulate.
  pointerStartLocalCursor_ = viewRect()->ScreenToLocal(e.position);
  contentStartPosition_ = content->anchoredPosition();
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!dragging_ || e.button != PointerButton::Left || !isActiveAndEnabled() || !content) return;
  Vector2 local = viewRect()->ScreenToLocal(e.position);
  UpdateBounds();
  Vector2 pointerDelta = local - pointerStartLocalCursor_;
  Vector2 position = contentStartPosition_ + pointerDelta;
  Vector2 offset = CalculateOffset(position - content->anchoredPosition());
  position += offset;
  if (movementType == MovementType::Elastic) {
    // The position is already back at the edge here, and the damped stretch is added on top.
    // Pulling 50 past the left edge of a view of 100 gives an offset of -50 and leaves the content
    // about 21.6 beyond it.
    if (offset.x != 0) position.x = position.x - RubberDelta(offset.x, viewBounds_.size().x);
    if (offset.y != 0) position.y = position.y - RubberDelta(offset.y, viewBounds_.size().y);
  }
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
  if (!isActiveAndEnabled() || !content) return;
  UpdateBounds();
  Vector2 delta = e.scrollDelta;
  delta.y *= -1;
  if (vertical && !horizontal) {
    // With one free axis the stronger wheel direction drives it, so a sideways wheel can scroll a
    // vertical list.
    if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
    delta.x = 0;
  }
  if (horizontal && !vertical) {
    if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
    delta.y = 0;
  }
  Vector2 position = content->anchoredPosition() + delta * scrollSensitivity;
  if (movementType == MovementType::Clamped) position += CalculateOffset(position - content->anchoredPosition());
  SetContentAnchoredPosition(position);
}

void ScrollRect::LateUpdate() {
  RectTransform* c = content.get();
  if (!c) return;
  UpdateBounds();
  float dt = Time::unscaledDeltaTime;
  Vector2 offset = CalculateOffset({});
  if (dt > 0 && !dragging_ && (offset != Vector2{} || velocity != Vector2{})) {
    Vector2 position = c->anchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
      float& v = axis == 0 ? velocity.x : velocity.y;
      float& p = axis == 0 ? position.x : position.y;
      float o = axis == 0 ? offset.x : offset.y;
      // An axis beyond its edge springs back over the elasticity time; inertia applies only when
      // no such correction is needed.
      if (movementType == MovementType::Elastic && o != 0) {
        float speed = v;
        p = SmoothDamp(p, p + o, speed, elasticity, dt);
        if (std::fabs(speed) < 1) speed = 0;
        v = speed;
      } else if (inertia) {
        // The power makes the decay independent of frame rate: at a rate of 0.135, 13.5% of the
        // speed is left after one second. Speeds below 1 are cut to zero so the motion ends.
        v *= std::pow(decelerationRate, dt);
        if (std::fabs(v) < 1) v = 0;
        p += v * dt;
      } else {
        v = 0;
      }
    }
    if (movementType == MovementType::Clamped) {
      Vector2 o = CalculateOffset(position - c->anchoredPosition());
      position += o;
    }
    SetContentAnchoredPosition(position);
  }
  // Needs the previous frame's position, so it must run before prevPosition_ is updated below. The
  // blend smooths jitter: a step of 0.02 seconds moves the velocity 20% towards the new sample.
  if (dragging_ && inertia && dt > 0) {
    Vector2 newVelocity = (c->anchoredPosition() - prevPosition_) / dt;
    velocity = Vector2::Lerp(velocity, newVelocity, dt * 10);
  }
  if (!havePrev_ || viewBounds_ != prevViewBounds_ || contentBounds_ != prevContentBounds_ ||
      c->anchoredPosition() != prevPosition_) {
    // The first pass only records a baseline and raises no event.
    if (havePrev_) onValueChanged.Invoke(normalizedPosition());
    prevViewBounds_ = viewBounds_;
    prevContentBounds_ = contentBounds_;
    prevPosition_ = c->anchoredPosition();
    havePrev_ = true;
  }
}

// Without this reset, a drag cut off by disabling would still count as active after enabling.
void ScrollRect::OnDisable() {
  dragging_ = false;
  velocity = {};
}

void ScrollRect::VisitFields(Fields& f) {
  f("content", content)("viewport", viewport)("horizontal", horizontal)("vertical", vertical)(
      "movementType", movementType)("elasticity", elasticity)("inertia", inertia)("decelerationRate", decelerationRate)(
      "scrollSensitivity", scrollSensitivity);
}

}  // namespace engine::ui
