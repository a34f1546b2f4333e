#pragma once
// The navigation bar: the tab page that slides in from the screen edge with a selected car's detail
// tabs. Hidden, it waits off screen; packed (peeking), only its edge shows; open, it takes the share
// of the screen its current tab asks for. Each slide blocks further slides and tab switches until it
// completes.
#include "platform/core/Event.h"
#include "platform/tween/Tween.h"
#include "ui/Tabs.h"

namespace Kit::UI {

class Navbar : public TabPage {
  ENGINE_COMPONENT(Navbar)
 public:
  engine::Ref<engine::ui::RectTransform> referenceTransform;  // slides; its width is the reference
  float transitionDuration = 1;
  engine::EaseCurve ease{engine::Ease::InOutQuad};
  float navbarXOffset = 0;
  float packedXOffset = 0.925f;
  float hiddenNavbarOffset = -0.5f;
  engine::Ref<NavbarTab> defaultTab;
  bool isPresented = false;
  engine::Event<> OnNavbarExpanded;
  engine::Event<> OnNavbarShrinked;

  // A slide is running (a slide stopped from elsewhere counts as over).
  bool isMoving() const;

  void Initialize() override;
  void Open();
  void Close();
  void Peek();
  void HideNav();
  void Toggle();
  void SwitchToTab(Tab* _newPage) override;

  // Where the bar stands for an offset (a share of the reference width; 0 = packed).
  float TargetPosition(float offset) const;
  void VisitFields(engine::Fields& f) override;

 private:
  void MoveNavbar(float offset, std::function<void()> callback);
  void SetTabWidth(NavbarTab* tab, std::function<void()> callback);
  bool moving_ = false;
  engine::Tween slide_;
};

}  // namespace Kit::UI
