/*
 * Splits the work over three levels. LayoutGroup keeps the child list and the totals per axis;
 * being element and controller at once, it reports its own size upwards and sets its children's
 * rectangles, which lets groups nest. The middle class holds the arithmetic shared by rows and
 * columns, and the concrete groups choose the stacking direction by a flag. Public fields are
 * plain data: writing one marks nothing, so call SetDirty afterwards, which SetChildAlignment does
 * itself.
 */
#pragma once
// The layout groups that line children up: the LayoutGroup base (padding, alignment, the children
// that take part) and the horizontal and vertical groups.
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/LayoutCore.h"

namespace engine::ui {

// Base of the layout groups: padding, alignment and the list of children that take part.
class LayoutGroup : public Component, public ILayoutElement, public ILayoutGroup {
 public:
  RectOffset padding;
  TextAnchor childAlignment() const { return childAlignment_; }
  void SetChildAlignment(TextAnchor a);

  void CalculateLayoutInputHorizontal() override;
  // These getters return what the last measurement stored and 0 before the first one; they compute
  // nothing.
  float minWidth() const override { return totalMin_[0]; }
  float preferredWidth() const override { return totalPreferred_[0]; }
  float flexibleWidth() const override { return totalFlexible_[0]; }
  float minHeight() const override { return totalMin_[1]; }
  float preferredHeight() const override { return totalPreferred_[1]; }
  float flexibleHeight() const override { return totalFlexible_[1]; }

  const std::vector<RectTransform*>& rectChildren() const { return rectChildren_; }
  RectTransform* rectTransform() const;
  void SetDirty();

  void OnEnable() override;
  void OnDisable() override;

 protected:
  void VisitBase(Fields& f);
  void CollectChildren();
  float GetTotalMinSize(int axis) const { return totalMin_[axis]; }
  float GetTotalPreferredSize(int axis) const { return totalPreferred_[axis]; }
  float GetTotalFlexibleSize(int axis) const { return totalFlexible_[axis]; }
  void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);
  float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
  float GetAlignmentOnAxis(int axis) const;
  void SetChildAlongAxis(RectTransform* rect, int axis, float pos) const;
  void SetChildAlongAxis(RectTransform* rect, int axis, float pos, float size) const;
  void SetChildAlongAxisWithScale(RectTransform* rect, int axis, float pos, float scaleFactor) const;
  void SetChildAlongAxisWithScale(RectTransform* rect, int axis, float pos, float size, float scaleFactor) const;

  std::vector<RectTransform*> rectChildren_;
  TextAnchor childAlignment_ = TextAnchor::UpperLeft;

 private:
  // Index 0 is width and 1 is height. Minimum and preferred totals include the padding; the
  // flexible total is a weight without it.
  float totalMin_[2] = {0, 0};
  float totalPreferred_[2] = {0, 0};
  float totalFlexible_[2] = {0, 0};
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  // Applies between neighbours only, not before the first child or after the last.
  float spacing = 0;
  // Raises each child's flexible weight to at least 1, so surplus is shared out even if no child
  // asks for it.
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;
  // When off, the group moves the children but leaves their size on that axis alone.
  bool childControlWidth = true;
  bool childControlHeight = true;
  // When on, the child's localScale counts in the space it takes up; its sizeDelta stays unscaled.
  bool childScaleWidth = false;
  bool childScaleHeight = false;
  // Places the last child first; padding and alignment stay as they are.
  bool reverseArrangement = false;

 protected:
  void VisitGroup(Fields& f);
  void CalcAlongAxis(int axis, bool isVertical);
  void SetChildrenAlongAxis(int axis, bool isVertical);

 private:
  void GetChildSizes(RectTransform* child, int axis, bool controlSize, bool forceExpand, float& min, float& preferred,
                     float& flexible) const;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  ENGINE_COMPONENT(HorizontalLayoutGroup)
 public:
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
  void VisitFields(Fields& f) override { VisitGroup(f); }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  ENGINE_COMPONENT(VerticalLayoutGroup)
 public:
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
  void VisitFields(Fields& f) override { VisitGroup(f); }
};

}  // namespace engine::ui
