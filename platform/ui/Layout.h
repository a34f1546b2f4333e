#pragma once
// Automatic layout: elements report minimum, preferred and flexible sizes; controllers (layout
// groups, size fitters) set rectangles from them. A rebuild of a rectangle's subtree runs in four
// passes: horizontal sizes bottom-up, horizontal placement top-down, then the same vertically (so
// wrapped texts know their width before their height is asked).
//
// Changes to rectangles, texts and layout settings mark their layout root for the next layout pass,
// which the player runs once per frame before rendering; LayoutRebuilder rebuilds at once on request.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/ui/RectTransform.h"

namespace engine::ui {

class ILayoutElement {
 public:
  virtual ~ILayoutElement() = default;
  virtual void CalculateLayoutInputHorizontal() {}
  virtual void CalculateLayoutInputVertical() {}
  // Negative values mean "not given by this element".
  virtual float minWidth() const { return -1; }
  virtual float preferredWidth() const { return -1; }
  virtual float flexibleWidth() const { return -1; }
  virtual float minHeight() const { return -1; }
  virtual float preferredHeight() const { return -1; }
  virtual float flexibleHeight() const { return -1; }
  virtual int layoutPriority() const { return 0; }
};

class ILayoutController {
 public:
  virtual ~ILayoutController() = default;
  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;
};
// Controls its own rectangle (fitters); runs before the groups of the same object.
class ILayoutSelfController : public ILayoutController {};
// Controls its children's rectangles.
class ILayoutGroup : public ILayoutController {};

enum class TextAnchor {
  UpperLeft = 0,
  UpperCenter = 1,
  UpperRight = 2,
  MiddleLeft = 3,
  MiddleCenter = 4,
  MiddleRight = 5,
  LowerLeft = 6,
  LowerCenter = 7,
  LowerRight = 8,
};

struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
  template <typename F>
  void VisitFields(F& f) {
    f("left", left)("right", right)("top", top)("bottom", bottom);
  }
};

// Overrides the sizes an object reports, or takes it out of its parent's layout.
class LayoutElement : public Component, public ILayoutElement {
  ENGINE_COMPONENT(LayoutElement)
 public:
  bool ignoreLayout() const { return ignoreLayout_; }
  void SetIgnoreLayout(bool on);
  float minWidth() const override { return minWidth_; }
  float minHeight() const override { return minHeight_; }
  float preferredWidth() const override { return preferredWidth_; }
  float preferredHeight() const override { return preferredHeight_; }
  float flexibleWidth() const override { return flexibleWidth_; }
  float flexibleHeight() const override { return flexibleHeight_; }
  int layoutPriority() const override { return layoutPriority_; }
  void SetMinWidth(float v) { Assign(minWidth_, v); }
  void SetMinHeight(float v) { Assign(minHeight_, v); }
  void SetPreferredWidth(float v) { Assign(preferredWidth_, v); }
  void SetPreferredHeight(float v) { Assign(preferredHeight_, v); }
  void SetFlexibleWidth(float v) { Assign(flexibleWidth_, v); }
  void SetFlexibleHeight(float v) { Assign(flexibleHeight_, v); }
  void SetLayoutPriority(int p);

  void VisitFields(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Assign(float& field, float v);
  void Dirty();
  bool ignoreLayout_ = false;
  float minWidth_ = -1, minHeight_ = -1, preferredWidth_ = -1, preferredHeight_ = -1;
  float flexibleWidth_ = -1, flexibleHeight_ = -1;
  int layoutPriority_ = 1;
};

namespace LayoutUtility {
float GetMinSize(const RectTransform* rt, int axis);
float GetPreferredSize(const RectTransform* rt, int axis);
float GetFlexibleSize(const RectTransform* rt, int axis);
float GetMinWidth(const RectTransform* rt);
float GetPreferredWidth(const RectTransform* rt);
float GetMinHeight(const RectTransform* rt);
float GetPreferredHeight(const RectTransform* rt);
// True when the object takes part in its parent's layout (active, no ignoring layout element).
bool TakesPartInLayout(const GameObject* go);
}  // namespace LayoutUtility

// Base of the layout groups: padding, alignment and the list of children that take part.
class LayoutGroup : public Component, public ILayoutElement, public ILayoutGroup {
 public:
  RectOffset padding;
  TextAnchor childAlignment() const { return childAlignment_; }
  void SetChildAlignment(TextAnchor a);

  void CalculateLayoutInputHorizontal() override;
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
  float totalMin_[2] = {0, 0};
  float totalPreferred_[2] = {0, 0};
  float totalFlexible_[2] = {0, 0};
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;
  bool childControlWidth = true;
  bool childControlHeight = true;
  bool childScaleWidth = false;
  bool childScaleHeight = false;
  bool reverseArrangement = false;

 protected:
  void VisitGroup(Fields& f);
  void CalcAlongAxis(int axis, bool isVertical);
  void SetChildrenAlongAxis(int axis, bool isVertical);

 private:
  void GetChildSizes(RectTransform* child, int axis, bool controlSize, bool forceExpand, float& min,
                     float& preferred, float& flexible) const;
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

class GridLayoutGroup : public LayoutGroup {
  ENGINE_COMPONENT(GridLayoutGroup)
 public:
  enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
  enum class StartAxis { Horizontal = 0, Vertical = 1 };
  enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };
  Corner startCorner = Corner::UpperLeft;
  StartAxis startAxis = StartAxis::Horizontal;
  Vector2 cellSize{100, 100};
  Vector2 spacing{0, 0};
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;

  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
  void VisitFields(Fields& f) override;

 private:
  void SetCellsAlongAxis(int axis);
};

// Sets its own size to the minimum or preferred size of what it holds.
class ContentSizeFitter : public Component, public ILayoutSelfController {
  ENGINE_COMPONENT(ContentSizeFitter)
 public:
  enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;

  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
  void VisitFields(Fields& f) override { f("horizontalFit", horizontalFit)("verticalFit", verticalFit); }
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Fit(int axis);
};

// Keeps its rectangle at an aspect ratio (width / height).
class AspectRatioFitter : public Component, public ILayoutSelfController {
  ENGINE_COMPONENT(AspectRatioFitter)
 public:
  enum class AspectMode { None = 0, WidthControlsHeight = 1, HeightControlsWidth = 2, FitInParent = 3, EnvelopeParent = 4 };
  AspectMode aspectMode = AspectMode::None;
  float aspectRatio = 1;

  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
  void VisitFields(Fields& f) override { f("aspectMode", aspectMode)("aspectRatio", aspectRatio); }
  void OnEnable() override;
  void OnDisable() override;
  void SetDirty();

 private:
  void Apply();
};

class LayoutRebuilder {
 public:
  // Rebuilds the layout of the rectangle's subtree now.
  static void ForceRebuildLayoutImmediate(RectTransform* rt);
  // Marks the rectangle's layout root for the next layout pass.
  static void MarkLayoutForRebuild(RectTransform* rt);
  // Every interface rectangle of the loaded scenes, rebuilt now.
  static void RebuildAll();
  // The layout pass: rebuilds what was marked and what changed size. The player runs it once per
  // frame before rendering; headless tools may call it before reading rectangles.
  static void Flush();
  // Called by rectangles and elements when something that layouts read changed.
  static void NotifyRectChanged(RectTransform* rt);
  static bool inLayout();
  // Rectangles waiting for the next pass (tests).
  static size_t pendingCount();

  // Controllers register so the pass can notice size and child changes.
  static void RegisterController(Component* c);
  static void UnregisterController(Component* c);
};

}  // namespace engine::ui
