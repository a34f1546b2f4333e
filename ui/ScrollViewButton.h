#pragma once
// A button over a vertical scroll view that appears while there is more to see and scrolls to the
// top (or the bottom) when tapped; a small pulse draws attention to it.
#include "platform/core/Component.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Controls.h"

namespace Kit::UI {

class ScrollViewButton : public engine::Component {
  ENGINE_COMPONENT(ScrollViewButton)
 public:
  engine::Ref<engine::ui::ScrollRect> scrollRect;
  engine::Ref<engine::ui::CanvasGroup> canvasGroup;
  float scrollTime = 1;  // seconds per full scroll length
  float popupDelay = 2;
  float popupScale = 0.1f;
  float popupDuration = 0.5f;
  bool isTop = false;

  bool IsVisible() const { return isVisible_; }
  void SetIsVisible(bool visible);
  void BtnClicked();

  void Start() override;
  void FixedUpdate() override;
  void OnDestroy() override;
  void VisitFields(engine::Fields& f) override;

 private:
  bool isVisible_ = false;
  engine::Tween pulse_;
};

}  // namespace Kit::UI
