#pragma once
// Pages: every panel of the interface that is shown and hidden. A page fades its canvas group in
// and out with a tween and raises preShow / postShow / preHide / postHide around each change.
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/tween/Ease.h"
#include "platform/ui/RectTransform.h"

namespace Kit::UI {

class Page : public engine::Component {
  ENGINE_COMPONENT(Page)
 public:
  float shownAlpha = 1;
  float hiddenAlpha = 0;
  float fadeTime = 1;
  float preHiddenDelay = 0;
  float preShowDelay = 0;
  bool disableInteractions = true;
  bool forceFade = false;
  engine::EaseCurve fadeEase{engine::Ease::InOutQuad};
  bool hiddenOnStart = false;
  engine::Ref<engine::ui::CanvasGroup> canvasGroup;
  engine::Ref<engine::ui::RectTransform> rectTransform;
  engine::Event<> preShow, postShow, preHide, postHide;
  bool isFading = false;
  bool IsVisible = false;

  virtual void Initialize();
  virtual void Show();
  virtual void Hide();
  virtual void ShowInstantly();
  virtual void HideInstantly();
  virtual void ToggleInstant(bool state);
  // Animated show or hide; `callback` runs when the fade completes (before the post event).
  virtual void ToggleSelf(bool state, std::function<void()> callback);
  void ToggleSelf() { ToggleSelf(!IsVisible, nullptr); }
  void ToggleInstant() { ToggleInstant(!IsVisible); }

  void RebuildImmediate();
  void RebuildImmediateRec();
  void RebuildMark();
  void RebuildMarkRec();
  void RebuildCanvas();
  void RandomRecursive() { RebuildCanvas(); }

  void WaitOneFrame(std::function<void()> action);
  void WaitForEndOfFrame(std::function<void()> action);

  void Awake() override;
  void Start() override { Initialize(); }
  void VisitFields(engine::Fields& f) override;

 protected:
  void TakeParts();
};

}  // namespace Kit::UI
