/*
 * Slides a tabbed bar sideways and fades it, keeping the slide, the current tab and isPresented in
 * step. Opening, closing, hiding and switching all go through MoveNavbar, which ignores a request
 * while a slide is running. Open, Close and SwitchToTab change isPresented in the slide's
 * completion callback, so it keeps its earlier value during the motion.
 */
#include "ui/Navbar.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/UITween.h"

namespace Kit::UI {

bool Navbar::isMoving() const { return moving_ && slide_.IsActive(); }

// An offset is a share of the width, counted back from navbarXOffset. With navbarXOffset 1 and a
// width of 1080, offset 0.8 gives (1 - 0.8) * 1080 = 216, and the hidden offset -0.5 gives 1620.
float Navbar::TargetPosition(float offset) const {
  const float o = offset == 0 ? packedXOffset : offset;
  const float width = referenceTransform ? referenceTransform->rect().width : 0.0f;
  return (navbarXOffset - o) * width;
}

void Navbar::MoveNavbar(float offset, std::function<void()> callback) {
  if (isMoving()) return;
  // Only the sign of the offset picks the event, so moving from a wide tab to a narrower one still
  // counts as expanding. The event is raised before the slide starts.
  if (offset <= 0) OnNavbarShrinked.Invoke();
  else OnNavbarExpanded.Invoke();
  engine::ui::RectTransform* rt = referenceTransform.get();
  if (!rt) return;
  moving_ = true;
  engine::KillTweensOf(rt, false);
  engine::Ref<Navbar> self(this);
  slide_ = engine::ui::TweenAnchorPosX(rt, TargetPosition(offset), transitionDuration)
               .SetEase(ease)
               .OnComplete([self, callback] {
                 // The callback may destroy the bar, so the reference is checked again after it.
                 if (callback) callback();
                 if (Navbar* n = self.get()) n->moving_ = false;
               });
}

void Navbar::SetTabWidth(NavbarTab* tab, std::function<void()> callback) {
  engine::Log::Info("[UI]Setting tab width");
  // Without a tab nothing moves and the callback never runs, so isPresented stays as it was.
  if (!tab) return;
  MoveNavbar(tab->widthPercentage, std::move(callback));
  if (engine::ui::RectTransform* rt = tab->rectTransform.get())
    rt->SetAnchorMax({tab->widthPercentage, rt->anchorMax().y});
}

void Navbar::Initialize() {
  // Page::Initialize hides a page at once when this flag is set. The bar clears it for the base
  // call, then places itself off screen and fades out through Hide instead.
  const bool hidden = hiddenOnStart;
  hiddenOnStart = false;
  TabPage::Initialize();
  hiddenOnStart = hidden;
  if (!hidden) return;
  if (engine::ui::RectTransform* rt = referenceTransform.get()) {
    engine::Vector2 p = rt->anchoredPosition();
    p.x = TargetPosition(hiddenNavbarOffset);
    rt->SetAnchoredPosition(p);
  }
  Hide();
}

void Navbar::Open() {
  if (isMoving()) return;
  auto* tab = dynamic_cast<NavbarTab*>(current.get());
  engine::Ref<Navbar> self(this);
  SetTabWidth(tab, [self] {
    if (Navbar* n = self.get()) n->isPresented = true;
  });
  if (tab) tab->ShowInstantly();
}

void Navbar::Close() {
  if (isMoving()) return;
  Show();
  engine::Ref<Navbar> self(this);
  // The tab is hidden only when the slide ends, so its content stays visible while the bar moves.
  MoveNavbar(0, [self] {
    Navbar* n = self.get();
    if (!n) return;
    n->isPresented = false;
    if (Tab* t = n->current.get()) t->HideInstantly();
  });
}

void Navbar::Peek() {
  engine::Log::Info("[UI] navigation bar peeks");
  Close();
  if (Tab* t = current.get()) t->HideInstantly();
  // Close's callback reads current when the slide completes, so by then it finds the default tab
  // here.
  current = engine::Ref<Tab>(defaultTab.get());
}

void Navbar::HideNav() {
  Hide();
  MoveNavbar(hiddenNavbarOffset, nullptr);
}

void Navbar::Toggle() {
  if (isPresented) Close();
  else Open();
}

void Navbar::SwitchToTab(Tab* _newPage) {
  // Checked before anything changes, so a refused switch leaves both the bar's width and the
  // current tab alone.
  if (isFading || isMoving()) return;
  engine::Ref<Navbar> self(this);
  SetTabWidth(dynamic_cast<NavbarTab*>(_newPage), [self] {
    if (Navbar* n = self.get()) n->isPresented = true;
  });
  TabPage::SwitchToTab(_newPage);
}

void Navbar::VisitFields(engine::Fields& f) {
  TabPage::VisitFields(f);
  f("referenceTransform", referenceTransform)("transitionDuration", transitionDuration)("navbarXOffset", navbarXOffset)(
      "packedXOffset", packedXOffset)("hiddenNavbarOffset", hiddenNavbarOffset)("defaultTab", defaultTab)("isPresented",
                                                                                                          isPresented);
}

}  // namespace Kit::UI
