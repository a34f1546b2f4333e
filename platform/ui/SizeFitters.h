#pragma once
// The fitters that size their own rectangle: ContentSizeFitter (to what it holds) and
// AspectRatioFitter (to an aspect ratio).
#include "platform/core/Component.h"
#include "platform/ui/LayoutCore.h"

namespace engine::ui {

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
  enum class AspectMode {
    None = 0,
    WidthControlsHeight = 1,
    HeightControlsWidth = 2,
    FitInParent = 3,
    EnvelopeParent = 4
  };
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

}  // namespace engine::ui
