/*
 * Slides the side panel and the bottom bar, and keeps the arrow and the category tabs in step with
 * them and with the selector. In both panels Toggle does all the work: it flips state, tells the
 * listeners and starts the slide. Start, Show and Hide first set state to the opposite of what
 * they want and then call Toggle, so each of them notifies and slides even when nothing changes.
 * The arrow and the tab page subscribe in Start and drop their tokens in OnDestroy.
 */
#include "ui/AspPanels.h"

#include "platform/tween/Tween.h"
#include "platform/ui/UITween.h"

using engine::ui::RectTransform;

namespace {

// Moves the panel's anchored position along one axis, replacing any move under way.
void Slide(engine::Component* panel, bool alongY, float to, float duration, const engine::EaseCurve& ease) {
  RectTransform* rt = RectTransform::Of(panel->gameObject());
  if (!rt) return;
  // Without this, an earlier slide would go on writing the same position and compete with the new
  // one.
  engine::KillTweensOf(rt);
  (alongY ? engine::ui::TweenAnchorPosY(rt, to, duration) : engine::ui::TweenAnchorPosX(rt, to, duration))
      .SetEase(ease);
}

engine::Vector2 SizeOf(engine::Component* panel) {
  RectTransform* rt = RectTransform::Of(panel->gameObject());
  return rt ? rt->rect().size() : engine::Vector2{0, 0};
}

}  // namespace

// ---- side panel -----------------------------------------------------------------------------------

ASP_UI_Sidepanel::ASP_UI_Sidepanel() {
  onStateChanged.Add([](bool) {});
}

void ASP_UI_Sidepanel::Start() {
  state = !hideOnStart;
  Toggle();
}

void ASP_UI_Sidepanel::Toggle() {
  const bool was = state;
  state = !state;
  // Listeners hear the new state before the slide begins, so the arrow turns at the start of the
  // move and not at its end.
  onStateChanged.Invoke(state);
  const engine::Vector2 size = SizeOf(this);
  // For a horizontal panel 520 wide, a change to true heads for 520 and a change to false for 0. A
  // vertical panel is the other way round: a change to false heads for its height, a change to
  // true for 0.
  float to = isVertical ? (was ? size.y : 0.0f) : (!was ? size.x : 0.0f);
  if (invert) to = -to;
  Slide(this, isVertical, to, animationTime, animationEase);
}

void ASP_UI_Sidepanel::Show() {
  // Toggle flips this, so Show leaves state false and Hide leaves it true.
  state = true;
  Toggle();
}

void ASP_UI_Sidepanel::Hide() {
  state = false;
  Toggle();
}

void ASP_UI_Sidepanel::VisitFields(engine::Fields& f) {
  f("isVertical", isVertical)("hideOnStart", hideOnStart)("invert", invert)("animationTime", animationTime)(
      "animationEase", animationEase.ease)("state", state);
}

// ---- bottom bar -----------------------------------------------------------------------------------

ASP_BottomWrapper::ASP_BottomWrapper() {
  onStateChanged.Add([](bool) {});
}

void ASP_BottomWrapper::Start() {
  // The sense is opposite to the side panel's: here state is true after Show, with the bar moved
  // by its width, and false after Hide, with the bar back at 0.
  state = hideOnStart;
  Toggle();
}

void ASP_BottomWrapper::Toggle() {
  const bool was = state;
  state = !state;
  onStateChanged.Invoke(state);
  float to = !was ? SizeOf(this).x : 0.0f;
  if (invert) to = -to;
  Slide(this, true, to, animationTime, animationEase);
}

void ASP_BottomWrapper::Show() {
  state = false;
  Toggle();
}

void ASP_BottomWrapper::Hide() {
  state = true;
  Toggle();
}

void ASP_BottomWrapper::VisitFields(engine::Fields& f) {
  f("hideOnStart", hideOnStart)("invert", invert)("animationTime", animationTime)("animationEase", animationEase.ease)(
      "state", state);
}

// ---- arrow ----------------------------------------------------------------------------------------

void ASP_UI_SidepanelBtn::Start() {
  ASP_UI_Sidepanel* panel = sidePanel.get();
  if (!panel) return;
  engine::Ref<ASP_UI_SidepanelBtn> self(this);
  token_ = panel->onStateChanged.Add([self](bool s) {
    if (self) self->Point(s);
  });
  // The panel's Start may have run earlier and sent its event before this subscription, so the
  // arrow also takes the current state directly.
  Point(panel->state);
}

void ASP_UI_SidepanelBtn::OnDestroy() {
  if (ASP_UI_Sidepanel* panel = sidePanel.get(); panel && token_) panel->onStateChanged.Remove(token_);
  token_ = 0;
}

void ASP_UI_SidepanelBtn::Point(bool s) {
  // From the state itself, so a change that did not move the panel cannot leave the arrow turned
  // the wrong way.
  transform()->SetLocalRotation(engine::Quaternion::Euler(0, 0, s ? 180.0f : 0.0f));
}

// ---- tab page of the categories -------------------------------------------------------------------

void ASP_WheelTabPage::Start() {
  TabPage::Start();
  Kit::UI::BetterSnappingScrollVertical* selector = categorySelection.get();
  if (!selector) return;
  engine::Ref<ASP_WheelTabPage> self(this);
  token_ = selector->onPageIndexChanged.Add([self](int index) {
    if (!self) return;
    // Cleared first, so that Switch begins with isFading false even when the selector moves on
    // during a fade.
    self->isFading = false;
    self->Switch(index);
  });
}

void ASP_WheelTabPage::OnDestroy() {
  if (auto* selector = categorySelection.get(); selector && token_) selector->onPageIndexChanged.Remove(token_);
  token_ = 0;
}

void ASP_WheelTabPage::VisitFields(engine::Fields& f) {
  TabPage::VisitFields(f);
  f("categorySelection", categorySelection);
}
