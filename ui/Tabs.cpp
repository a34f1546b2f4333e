/*
 * Runs sets of pages of which one is current, and the buttons that mirror them. A switch goes
 * through SwitchToTab, which hides the old tab and waits for its postHide; ShowNew then makes the
 * new tab current and shows it. isFading is set for the whole of that path and cleared by the new
 * tab's postShow, so further requests are refused meanwhile unless forceFade is set. Tabs pass
 * their own show and hide on to their button.
 */
#include "ui/Tabs.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/tween/TransformTweens.h"
#include "platform/ui/Controls.h"
#include "platform/ui/UITween.h"

namespace Kit::UI {

using engine::ui::LayoutElement;

// ---- Tab -------------------------------------------------------------------------------------------

void Tab::Initialize() {
  if (!layoutElement) layoutElement.Reset(GetComponent<LayoutElement>());
  Page::Initialize();
  // Runs at each show and waits for the end of the frame before the rebuild. Initialize adds a
  // handler every time it is called.
  preShow.Add([this] { WaitForEndOfFrame([this] { RebuildMarkRec(); }); });
}

void Tab::Show() {
  Page::Show();
  if (TabButton* b = tabButton.get()) b->Show();
}
void Tab::Hide() {
  Page::Hide();
  if (TabButton* b = tabButton.get()) b->Hide();
}
void Tab::ShowInstantly() {
  Page::ShowInstantly();
  // The button has no instant form, so it still plays its short tween when the page appears at
  // once.
  if (TabButton* b = tabButton.get()) b->Show();
}
void Tab::HideInstantly() {
  Page::HideInstantly();
  if (TabButton* b = tabButton.get()) b->Hide();
}

void Tab::VisitFields(engine::Fields& f) {
  Page::VisitFields(f);
  f("tabButton", tabButton)("tabPage", tabPage)("layoutElement", layoutElement);
}

void NavbarTab::VisitFields(engine::Fields& f) {
  Tab::VisitFields(f);
  f("widthPercentage", widthPercentage);
}

// ---- TabPage ---------------------------------------------------------------------------------------

void TabPage::Initialize() {
  Page::Initialize();
  SetupTabs();
}

// Shows the first tab without raising ontabSwitchedEvent. With an empty list or an empty first
// entry no tab is shown.
void TabPage::SetupTabs() {
  // A list refilled with other tabs starts without a current one.
  if (Tab* c = current.get(); c && std::find(tabs.begin(), tabs.end(), current) == tabs.end()) current.Reset();
  for (auto& ref : tabs) {
    Tab* tab = ref.get();
    if (!tab) continue;
    tab->HideInstantly();
    tab->gameObject()->SetActive(true);
    if (deactivateViews) {
      // The handlers live in the tab's own events, so they hold a Ref and test it rather than keep
      // a bare pointer. They take a hidden tab out of the layout and put it back before it shows.
      // A repeated setup adds them again, which sets the same value twice.
      engine::Ref<Tab> weak(tab);
      tab->preShow.Add([weak] {
        if (Tab* t = weak.get())
          if (LayoutElement* le = t->layoutElement.get()) le->SetIgnoreLayout(false);
      });
      tab->postHide.Add([weak] {
        if (Tab* t = weak.get())
          if (LayoutElement* le = t->layoutElement.get()) le->SetIgnoreLayout(true);
      });
    }
  }
  if (!tabs.empty() && tabs.front()) {
    Tab* first = tabs.front().get();
    // The first tab is put into the layout directly, whatever deactivateViews says.
    if (auto* g = first->canvasGroup.get())
      if (auto* le = g->GetComponent<LayoutElement>()) le->SetIgnoreLayout(false);
    current.Reset(first);
    first->ShowInstantly();
  }
}

Page* TabPage::GetPage(int index) const {
  if (index < 0 || index >= static_cast<int>(tabs.size())) return nullptr;
  return tabs[static_cast<size_t>(index)].get();
}

void TabPage::Switch(Tab* _newPage) { SwitchToTab(_newPage); }

void TabPage::Switch(int index) {
  if (index < 0 || index >= static_cast<int>(tabs.size())) return;
  SwitchToTab(tabs[static_cast<size_t>(index)].get());
}

// Example: from A to B, A hides, its postHide calls ShowNew, B becomes current and shows, and its
// postShow ends the switch. Asking for the current tab just shows it at once, with no fade and no
// event.
void TabPage::SwitchToTab(Tab* _newPage) {
  engine::Log::Info("Switching to tab: " + (_newPage ? _newPage->TypeName() : std::string("null")));
  if (isFading && !forceFade) return;
  if (!_newPage) return;
  if (_newPage == current.get()) {
    _newPage->ShowInstantly();
    return;
  }
  engine::Log::Info("Really switching to that tab");
  isFading = true;
  newPage.Reset(_newPage);
  Tab* old = current.get();
  // With no current tab there is no hide to wait for.
  if (!old) {
    ShowNew();
    return;
  }
  old->Hide();
  engine::Ref<TabPage> self(this);
  old->postHide.AddOnce([self] {
    if (TabPage* p = self.get()) p->ShowNew();
  });
}

namespace {
// The Ref is taken by value so that it lives in the coroutine across the wait, during which the
// page may go away.
engine::Routine RebuildNextFrame(engine::Ref<TabPage> page) {
  co_await engine::NextFrame{};
  if (TabPage* p = page.get()) p->RebuildImmediateRec();
}
}  // namespace

void TabPage::ShowNew() {
  Tab* next = newPage.get();
  // With forceFade two switches can wait on the same hide; the first to continue shows the latest
  // target and the other has nothing left to do.
  if (!next) return;
  StartRoutine(RebuildNextFrame(engine::Ref<TabPage>(this)));
  if (Tab* old = current.get())
    engine::Log::Info("[UI] SHOW: " + old->gameObject()->name + " (" + old->TypeName() + ")");
  current.Reset(next);
  // Cleared so that a second waiting call finds no target and returns.
  newPage.Reset();
  engine::Ref<TabPage> self(this);
  // Added before Show, so a show that finishes at once still clears the flag.
  next->postShow.AddOnce([self] {
    if (TabPage* p = self.get()) p->isFading = false;
  });
  next->Show();
  // Raised when the new tab starts to show, not when its fade is over; current already names the
  // new tab.
  ontabSwitchedEvent.Invoke();
}

void TabPage::VisitFields(engine::Fields& f) {
  Page::VisitFields(f);
  f("deactivateViews", deactivateViews)("tabs", tabs);
}

// ---- ToggledTabPage --------------------------------------------------------------------------------

void ToggledTabPage::Switch(int index) {
  TabPage::Switch(index);
  // Opens the viewport if it is closed but never closes it, unlike ToggleOrSwitchTab.
  if (Page* v = contentViewport.get(); v && !v->IsVisible) v->Show();
}

// Choosing the current tab opens or closes the viewport; choosing another opens it if needed. The
// comparison must come before SwitchToTab, which may change current.
void ToggledTabPage::ToggleOrSwitchTab(Tab* _newPage) {
  Page* v = contentViewport.get();
  if (_newPage == current.get()) {
    if (v) v->ToggleSelf(!v->IsVisible, nullptr);
  } else if (v && !v->IsVisible) {
    v->Show();
  }
  SwitchToTab(_newPage);
}

void ToggledTabPage::VisitFields(engine::Fields& f) {
  TabPage::VisitFields(f);
  f("contentViewport", contentViewport);
}

// ---- tab buttons -----------------------------------------------------------------------------------

void TabButton::Awake() {
  if (!image) image.Reset(GetComponent<engine::ui::Image>());
}

// The colour change needs both button and image, while the underline grows on its own whenever it
// is set. Hide mirrors this by scaling the underline to 0.
void TabButton::Show() {
  if (button)
    if (engine::ui::Image* img = image.get()) engine::ui::TweenColor(img, selectedColor, colorChangeDelay);
  if (engine::ui::RectTransform* u = underLine.get())
    engine::TweenScaleX(u->transform(), 1, fadeDuration).SetEase(_ease);
}

void TabButton::Hide() {
  if (button)
    if (engine::ui::Image* img = image.get()) engine::ui::TweenColor(img, normalColor, colorChangeDelay);
  if (engine::ui::RectTransform* u = underLine.get())
    engine::TweenScaleX(u->transform(), 0, fadeDuration).SetEase(_ease);
}

// Kept apart from VisitFields so that TabTextButton can list the same fields before its own.
void TabButton::VisitButton(engine::Fields& f) {
  f("normalColor", normalColor)("selectedColor", selectedColor)("colorChangeDelay", colorChangeDelay)(
      "_ease", _ease.ease)("underLine", underLine)("button", button)("image", image)("fadeDuration", fadeDuration);
}

void TabButton::VisitFields(engine::Fields& f) { VisitButton(f); }

void TabTextButton::Show() {
  TabButton::Show();
  engine::ui::Text* label = text.get();
  engine::ui::Image* img = image.get();
  // Text and image are coloured as a pair: if either is unset, neither gets its colour here,
  // though the base class part has already run.
  if (!label || !img) return;
  label->SetColor(textColorPair.activeColor);
  img->SetColor(btnColors.activeColor);
}

void TabTextButton::Hide() {
  TabButton::Hide();
  engine::ui::Text* label = text.get();
  engine::ui::Image* img = image.get();
  if (!label || !img) return;
  img->SetColor(btnColors.disabledColor);
  label->SetColor(textColorPair.disabledColor);
}

void TabTextButton::VisitFields(engine::Fields& f) {
  VisitButton(f);
  f("textColorPair", textColorPair)("text", text)("btnColors", btnColors);
}

}  // namespace Kit::UI
