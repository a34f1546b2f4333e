/*
 * Shows or hides a button over a scroll view and scrolls to one end when it is tapped. The scroll
 * position is polled in every fixed step, so a change in the content's size is noticed without an
 * event. Fades, scrolling and the attention pulse are separate tweens with separate targets, which
 * lets one be stopped without touching the others.
 */
#include "ui/ScrollViewButton.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/tween/TransformTweens.h"
#include "platform/ui/UITween.h"

namespace Kit::UI {

void ScrollViewButton::Start() {
  if (engine::ui::CanvasGroup* g = canvasGroup.get()) {
    // Set directly, because SetIsVisible(false) returns at once while isVisible_ is still false.
    g->SetAlpha(0);
    g->blocksRaycasts = false;
  }
  isVisible_ = false;
  engine::Sequence pulse = engine::NewSequence();
  pulse.AppendInterval(popupDelay);
  pulse.Append(engine::TweenPunchScale(transform(), engine::Vector3::one() * popupScale, popupDuration, 1, 1)
                   .SetDelay(popupDelay));
  // The pulse repeats until OnDestroy kills it. Its target is this component and not the canvas
  // group, so the kill in SetIsVisible leaves it running.
  pulse.SetLoops(-1).SetTarget(this);
  pulse_ = pulse;
}

void ScrollViewButton::OnDestroy() { pulse_.Kill(); }

void ScrollViewButton::FixedUpdate() {
  engine::ui::ScrollRect* s = scrollRect.get();
  if (!s || !s->content) return;
  engine::ui::RectTransform* view = s->viewRect();
  const bool overflows = view && s->content->rect().height > view->rect().height;
  const float at = s->verticalNormalizedPosition();
  // Position 1 is the top and 0 the bottom. At 0.4 either kind of button shows; at exactly 0 the
  // bottom one hides. Content that fits its view needs neither.
  const bool wanted = overflows && (isTop ? at < 1 : at > 0);
  if (wanted != isVisible_) SetIsVisible(wanted);
}

void ScrollViewButton::SetIsVisible(bool visible) {
  if (visible == isVisible_) return;
  isVisible_ = visible;
  engine::ui::CanvasGroup* g = canvasGroup.get();
  if (!g) return;
  // Otherwise an earlier fade would go on driving the same alpha against the new one.
  engine::KillTweensOf(g, false);
  engine::Ref<engine::ui::CanvasGroup> ref(g);
  engine::ui::TweenFade(g, visible ? 1.0f : 0.0f, 0.5f).OnComplete([ref, visible] {
    if (engine::ui::CanvasGroup* group = ref.get()) {
      // Taps are switched only when the half-second fade ends, so a button fading in does not
      // react yet.
      group->blocksRaycasts = visible;
      group->interactable = visible;
    }
  });
}

void ScrollViewButton::BtnClicked() {
  engine::ui::ScrollRect* s = scrollRect.get();
  if (!s) return;
  // Leftover inertia and an earlier tap's tween would both pull against the new scroll.
  s->StopMovement();
  engine::KillTweensOf(s, false);
  const float to = isTop ? 1.0f : 0.0f;
  // Scales with the distance so that the average speed stays the same: with scrollTime 1, going
  // from 0.75 to the bottom takes 0.75 seconds, and from 0.25 only 0.25.
  const float duration = scrollTime * std::fabs(to - s->verticalNormalizedPosition());
  engine::Ref<engine::ui::ScrollRect> ref(s);
  engine::TweenTo<float>([ref] { return ref ? ref->verticalNormalizedPosition() : 0.0f; },
                         [ref](float v) {
                           if (engine::ui::ScrollRect* r = ref.get()) r->SetVerticalNormalizedPosition(v);
                         },
                         to, duration)
      .SetEase(engine::Ease::InOutQuad)
      .SetTarget(s);
}

void ScrollViewButton::VisitFields(engine::Fields& f) {
  f("scrollRect", scrollRect)("canvasGroup", canvasGroup)("scrollTime", scrollTime)("popupDelay", popupDelay)(
      "popupScale", popupScale)("popupDuration", popupDuration)("isTop", isTop);
}

}  // namespace Kit::UI
