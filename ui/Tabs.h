#pragma once
// Tabs: pages that belong to a tab page, which shows exactly one of them at a time and switches by
// fading the current tab out before fading the new one in.
#include <vector>

#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"
#include "ui/Page.h"

namespace engine::ui {
class Button;
}

namespace Kit::UI {

class TabButton;
class TabPage;

class Tab : public Page {
  ENGINE_COMPONENT(Tab)
 public:
  engine::Ref<TabButton> tabButton;
  engine::Ref<TabPage> tabPage;
  engine::Ref<engine::ui::LayoutElement> layoutElement;

  void Initialize() override;
  void Show() override;
  void Hide() override;
  void ShowInstantly() override;
  void HideInstantly() override;
  void VisitFields(engine::Fields& f) override;
};

class NavbarTab : public Tab {
  ENGINE_COMPONENT(NavbarTab)
 public:
  float widthPercentage = 0.2f;
  void VisitFields(engine::Fields& f) override;
};

class TabPage : public Page {
  ENGINE_COMPONENT(TabPage)
 public:
  bool deactivateViews = false;
  engine::Ref<Tab> current;
  engine::Ref<Tab> newPage;
  std::vector<engine::Ref<Tab>> tabs;
  engine::Event<> ontabSwitchedEvent;

  void Initialize() override;
  // The tab at that index, or nullptr.
  Page* GetPage(int index) const;
  virtual void Switch(Tab* _newPage);
  virtual void Switch(int index);
  virtual void SwitchToTab(Tab* _newPage);
  void VisitFields(engine::Fields& f) override;

 protected:
  // Hides every tab but the first, which becomes current (the tab part of the initialisation; a
  // page whose tabs change sets them up again with it).
  void SetupTabs();

 private:
  void ShowNew();
};

class ToggledTabPage : public TabPage {
  ENGINE_COMPONENT(ToggledTabPage)
 public:
  engine::Ref<Page> contentViewport;
  using TabPage::Switch;
  void Switch(int index) override;
  void ToggleOrSwitchTab(Tab* _newPage);
  void VisitFields(engine::Fields& f) override;
};

class TabButton : public engine::Component {
  ENGINE_COMPONENT(TabButton)
 public:
  struct ColorPair {
    engine::Color activeColor = engine::Color::white();
    engine::Color disabledColor = engine::Color::gray();
    template <typename F>
    void VisitFields(F& f) {
      f("activeColor", activeColor)("disabledColor", disabledColor);
    }
  };

  engine::Color normalColor = engine::Color::white();
  engine::Color selectedColor = engine::Color::white();
  float colorChangeDelay = 0.25f;
  engine::EaseCurve _ease{engine::Ease::InOutQuad};
  engine::Ref<engine::ui::RectTransform> underLine;
  engine::Ref<engine::ui::Button> button;
  engine::Ref<engine::ui::Image> image;
  float fadeDuration = 0.25f;

  virtual void Show();
  virtual void Hide();
  void Awake() override;
  void VisitFields(engine::Fields& f) override;

 protected:
  void VisitButton(engine::Fields& f);
};

class TabTextButton : public TabButton {
  ENGINE_COMPONENT(TabTextButton)
 public:
  ColorPair textColorPair;
  engine::Ref<engine::ui::Text> text;
  ColorPair btnColors;
  void Show() override;
  void Hide() override;
  void VisitFields(engine::Fields& f) override;
};

}  // namespace Kit::UI
