#pragma once
// The configurator interface's sliding panels: a side panel that slides out along x or y with the
// arrow button that shows which way it will go, a bottom bar, and a tab page whose tabs follow a
// vertical category selector.
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/tween/Ease.h"
#include "platform/ui/RectTransform.h"
#include "ui/BetterSnappingScroll.h"
#include "ui/Tabs.h"

// Slides by its own width (along x) or height (along y). A toggle replaces a slide under way.
class ASP_UI_Sidepanel : public engine::Component {
  ENGINE_COMPONENT(ASP_UI_Sidepanel)
 public:
  bool isVertical = false;
  bool hideOnStart = false;
  bool invert = false;  // slide the other way
  float animationTime = 1;
  engine::EaseCurve animationEase{engine::Ease::InOutQuad};
  bool state = false;
  engine::Event<bool> onStateChanged;

  ASP_UI_Sidepanel();
  void Toggle();
  void Show();
  void Hide();
  void Start() override;
  void VisitFields(engine::Fields& f) override;
};

// The bottom bar: always slides along y, by its width.
class ASP_BottomWrapper : public engine::Component {
  ENGINE_COMPONENT(ASP_BottomWrapper)
 public:
  bool hideOnStart = false;
  bool invert = false;
  float animationTime = 1;
  engine::EaseCurve animationEase{engine::Ease::InOutQuad};
  bool state = false;
  engine::Event<bool> onStateChanged;

  ASP_BottomWrapper();
  void Toggle();
  void Show();
  void Hide();
  void Start() override;
  void VisitFields(engine::Fields& f) override;
};

// The side panel's arrow: turned half way round while the panel's state is set, upright otherwise.
class ASP_UI_SidepanelBtn : public engine::Component {
  ENGINE_COMPONENT(ASP_UI_SidepanelBtn)
 public:
  engine::Ref<ASP_UI_Sidepanel> sidePanel;
  void Start() override;
  void OnDestroy() override;
  void VisitFields(engine::Fields& f) override { f("sidePanel", sidePanel); }

 private:
  void Point(bool state);
  engine::EventToken token_ = 0;
};

// Shows the tab of the category the selector stands on.
class ASP_WheelTabPage : public Kit::UI::TabPage {
  ENGINE_COMPONENT(ASP_WheelTabPage)
 public:
  engine::Ref<Kit::UI::BetterSnappingScrollVertical> categorySelection;
  void Start() override;
  void OnDestroy() override;
  void VisitFields(engine::Fields& f) override;

 private:
  engine::EventToken token_ = 0;
};
