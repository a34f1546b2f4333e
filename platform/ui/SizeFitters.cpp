/*
 * Sizes a rectangle during layout, either from its content or from an aspect ratio. Both fitters
 * register as layout controllers while enabled and ask for a rebuild on enable; the work then
 * happens in the SetLayout calls. ContentSizeFitter handles one axis per call, while
 * AspectRatioFitter does everything in the horizontal one.
 */
#include "platform/ui/SizeFitters.h"

namespace engine::ui {

void ContentSizeFitter::Fit(int axis) {
  auto* rt = GetComponent<RectTransform>();
  if (!rt) return;
  FitMode mode = axis == 0 ? horizontalFit : verticalFit;
  if (mode == FitMode::Unconstrained) return;
  float s = mode == FitMode::MinSize ? LayoutUtility::GetMinSize(rt, axis) : LayoutUtility::GetPreferredSize(rt, axis);
  rt->SetSizeWithCurrentAnchors(axis == 0 ? Axis::Horizontal : Axis::Vertical, s);
}
void ContentSizeFitter::SetLayoutHorizontal() { Fit(0); }
void ContentSizeFitter::SetLayoutVertical() { Fit(1); }
void ContentSizeFitter::OnEnable() {
  LayoutRebuilder::RegisterController(this);
  if (auto* rt = RectTransform::Of(gameObject())) LayoutRebuilder::MarkLayoutForRebuild(rt);
}
void ContentSizeFitter::OnDisable() { LayoutRebuilder::UnregisterController(this); }

void AspectRatioFitter::Apply() {
  auto* rt = GetComponent<RectTransform>();
  // A ratio of zero or less has no usable size, and WidthControlsHeight would divide by it.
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
      bool widthLimited = ps.y * aspectRatio < ps.x;
      // For a 200x100 parent and ratio 1, the width at full height is 100, below 200, so
      // widthLimited is true. FitInParent then narrows to 100x100, while EnvelopeParent takes the
      // other branch and grows to 200x200.
      if ((aspectMode == AspectMode::FitInParent) == widthLimited) {
        s.x = ps.y * aspectRatio;
      } else {
        s.y = ps.x / aspectRatio;
      }
      rt->SetAnchors({0, 0}, {1, 1});
      rt->SetAnchoredPosition({0, 0});
      // With anchors stretched over the parent, sizeDelta is the difference from the parent's
      // size: (-100, 0) for the 100x100 case.
      rt->SetSizeDelta(s - ps);
      return;
    }
  }
}
void AspectRatioFitter::SetLayoutHorizontal() { Apply(); }
// Empty because Apply has already run in the horizontal pass.
void AspectRatioFitter::SetLayoutVertical() {}
// aspectMode and aspectRatio are plain fields that mark nothing when written, so call this after
// changing them.
void AspectRatioFitter::SetDirty() {
  if (auto* rt = GetComponent<RectTransform>()) LayoutRebuilder::MarkLayoutForRebuild(rt);
}
void AspectRatioFitter::OnEnable() {
  RectTransform::Of(gameObject());
  LayoutRebuilder::RegisterController(this);
  SetDirty();
}
void AspectRatioFitter::OnDisable() { LayoutRebuilder::UnregisterController(this); }

}  // namespace engine::ui
