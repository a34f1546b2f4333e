/*
 * Measures and places the children of a layout group one axis at a time, 0 being horizontal and 1
 * vertical. The horizontal input call collects the participating children; the vertical input and
 * both placement calls reuse that list, so it has to come first. CalcAlongAxis turns the child
 * sizes into totals, which the size getters report and SetChildrenAlongAxis reads again to share
 * out the group's actual size. SetDirty only marks the layout root, and rectangles move when the
 * placement calls run.
 */
#include "platform/ui/LayoutGroup.h"

#include <algorithm>

namespace engine::ui {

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
  SetDirty();
}

void LayoutGroup::VisitBase(Fields& f) { f("padding", padding)("childAlignment", childAlignment_); }

// Keeps child order, which the arrangement follows. The pointers are borrowed, so the list holds
// good only while those children exist.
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
  int a = static_cast<int>(childAlignment_);
  return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

// Width 200, left and right padding 10 and content 100 leave a surplus of 80, so centred content
// starts at 10 + 40 = 50. If the content is too large the surplus is negative, and centred content
// sticks out equally on both sides of the padded area.
float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
  float requiredSpace =
      requiredSpaceWithoutPadding + static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
  float available = axis == 0 ? rectTransform()->size().x : rectTransform()->size().y;
  float surplus = available - requiredSpace;
  return static_cast<float>(axis == 0 ? padding.left : padding.top) + surplus * GetAlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* rect, int axis, float pos) const {
  SetChildAlongAxisWithScale(rect, axis, pos, 1.0f);
}
void LayoutGroup::SetChildAlongAxis(RectTransform* rect, int axis, float pos, float size) const {
  SetChildAlongAxisWithScale(rect, axis, pos, size, 1.0f);
}
// Moves the child and leaves its size alone. Both anchors go to the left or top edge, so the
// position counts from there: pos 20, size 100 and pivot 0.5 give x = 70.
void LayoutGroup::SetChildAlongAxisWithScale(RectTransform* rect, int axis, float pos, float scaleFactor) const {
  if (!rect) return;
  float size = axis == 0 ? rect->sizeDelta().x : rect->sizeDelta().y;
  Vector2 pv = rect->pivot();
  Vector2 amin = rect->anchorMin(), amax = rect->anchorMax(), ap = rect->anchoredPosition();
  if (axis == 0) {
    amin.x = amax.x = 0;
    ap.x = pos + size * pv.x * scaleFactor;
  } else {
    amin.y = amax.y = 1;
    // Layout positions grow downwards but anchored y grows upwards, hence the minus signs. The
    // pivot lies size * (1 - pivot.y) below the top edge: pos 20, size 50 and pivot 0.25 give -20
    // - 37.5 = -57.5.
    ap.y = -pos - size * (1 - pv.y) * scaleFactor;
  }
  rect->SetAnchors(amin, amax);
  rect->SetAnchoredPosition(ap);
}
void LayoutGroup::SetChildAlongAxisWithScale(RectTransform* rect, int axis, float pos, float size,
                                             float scaleFactor) const {
  if (!rect) return;
  Vector2 pv = rect->pivot();
  // The setters take both axes at once, so the other axis is read here and written back unchanged;
  // otherwise the vertical pass would undo the horizontal one.
  Vector2 amin = rect->anchorMin(), amax = rect->anchorMax(), ap = rect->anchoredPosition(), sd = rect->sizeDelta();
  if (axis == 0) {
    amin.x = amax.x = 0;
    // With both anchors on one edge, sizeDelta is the full size and no longer a difference from
    // the parent's size.
    sd.x = size;
    // Scaling works around the pivot, so the distance from edge to pivot is scaled while the
    // stored size stays unscaled.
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

void HorizontalOrVerticalLayoutGroup::VisitGroup(Fields& f) {
  VisitBase(f);
  f("spacing", spacing)("childForceExpandWidth", childForceExpandWidth)(
      "childForceExpandHeight", childForceExpandHeight)("childControlWidth", childControlWidth)(
      "childControlHeight", childControlHeight)("childScaleWidth", childScaleWidth)(
      "childScaleHeight", childScaleHeight)("reverseArrangement", reverseArrangement);
}

// A child whose size is not controlled counts with its current sizeDelta as both minimum and
// preferred size. Force expand still gives it a flexible weight of at least 1, which enlarges the
// cell around it and not the child itself.
void HorizontalOrVerticalLayoutGroup::GetChildSizes(RectTransform* child, int axis, bool controlSize, bool forceExpand,
                                                    float& min, float& preferred, float& flexible) const {
  if (!controlSize) {
    min = axis == 0 ? child->sizeDelta().x : child->sizeDelta().y;
    preferred = min;
    flexible = 0;
  } else {
    min = LayoutUtility::GetMinSize(child, axis);
    preferred = LayoutUtility::GetPreferredSize(child, axis);
    flexible = LayoutUtility::GetFlexibleSize(child, axis);
  }
  if (forceExpand) flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
  float combinedPadding = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
  bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
  bool useScale = axis == 0 ? childScaleWidth : childScaleHeight;
  bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0;
  // True when the axis runs across the stacking direction: a vertical group on axis 0 or a
  // horizontal one on axis 1. The largest child then decides the total; along the stacking
  // direction the sizes add up.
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
  // The loop adds one spacing per child, but there is one gap fewer. Children of 30 and 50 with
  // spacing 10 and no padding reach 100 and are corrected to 90. An empty group keeps just its
  // padding.
  if (!alongOtherAxis && !rectChildren_.empty()) {
    totalMin -= spacing;
    totalPreferred -= spacing;
  }
  // Keeps the divisor of the blend in SetChildrenAlongAxis from becoming negative.
  totalPreferred = std::max(totalMin, totalPreferred);
  SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

// Relies on the totals CalcAlongAxis stored for the same axis, while the child sizes are read
// afresh; if either changed in between, the cells no longer add up to the total.
void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
  float size = axis == 0 ? rectTransform()->size().x : rectTransform()->size().y;
  bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
  bool useScale = axis == 0 ? childScaleWidth : childScaleHeight;
  bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  float alignmentOnAxis = GetAlignmentOnAxis(axis);
  bool alongOtherAxis = isVertical ^ (axis == 1);
  size_t count = rectChildren_.size();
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
      // With an inner size of 100, minimum 20 and preferred 60, an inflexible child gets 60 and a
      // flexible one 100. If the inner size falls below the minimum, the minimum wins and the
      // child overflows.
      float requiredSpace = Mathf::Clamp(innerSize, min, flexible > 0 ? size : preferred);
      float startOffset = GetStartOffset(axis, requiredSpace * scaleFactor);
      if (controlSize) {
        SetChildAlongAxisWithScale(child, axis, startOffset, requiredSpace, scaleFactor);
      } else {
        float own = axis == 0 ? child->sizeDelta().x : child->sizeDelta().y;
        // Aligns an uncontrolled child inside its cell: a child of 40 in a cell of 100, centred,
        // moves by 30.
        float offsetInCell = (requiredSpace - own) * alignmentOnAxis;
        SetChildAlongAxisWithScale(child, axis, startOffset + offsetInCell, scaleFactor);
      }
    }
    return;
  }
  float pos = static_cast<float>(axis == 0 ? padding.left : padding.top);
  float itemFlexibleMultiplier = 0;
  float surplusSpace = size - GetTotalPreferredSize(axis);
  // Surplus has two uses. With no flexible weight the whole run of children is shifted by the
  // alignment; otherwise it is split by weight, so 100 spare units over a total weight of 2 give
  // 50 per unit.
  if (surplusSpace > 0) {
    if (GetTotalFlexibleSize(axis) == 0) {
      // The stored total already contains the padding and GetStartOffset adds it again, so it is
      // taken off here.
      pos = GetStartOffset(axis, GetTotalPreferredSize(axis) -
                                     static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical()));
    } else if (GetTotalFlexibleSize(axis) > 0) {
      itemFlexibleMultiplier = surplusSpace / GetTotalFlexibleSize(axis);
    }
  }
  // Blends from all minimum (0) to all preferred (1). Totals of 100 and 200 in a size of 150 give
  // 0.5, so a child with 20 and 60 gets 40. Equal totals are skipped to avoid dividing by zero.
  float minMaxLerp = 0;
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
    // Advances by the cell, not by the child's own size, so an uncontrolled child still takes up
    // its full share.
    pos += childSize * scaleFactor + spacing;
  }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  CalcAlongAxis(0, false);
}
void HorizontalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, false); }
void HorizontalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, false); }
void HorizontalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, false); }

void VerticalLayoutGroup::CalculateLayoutInputHorizontal() {
  LayoutGroup::CalculateLayoutInputHorizontal();
  // The width is a cross size here: the widest child plus padding. The heights add up in the
  // vertical call.
  CalcAlongAxis(0, true);
}
void VerticalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, true); }
void VerticalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, true); }
void VerticalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, true); }

}  // namespace engine::ui
