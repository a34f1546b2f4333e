#pragma once
// Tween shortcuts for interface values, each targeted at the component it drives (KillTweensOf on
// the group, rectangle or graphic stops them).
#include "platform/tween/Tween.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace engine::ui {

// Group opacity.
Tween TweenFade(CanvasGroup* group, float end, float duration);
// A graphic's colour, or only its alpha.
Tween TweenColor(Graphic* graphic, Color end, float duration);
Tween TweenFade(Graphic* graphic, float endAlpha, float duration);
// Anchored position (both axes or one).
Tween TweenAnchorPos(RectTransform* rt, Vector2 end, float duration);
Tween TweenAnchorPosX(RectTransform* rt, float end, float duration);
Tween TweenAnchorPosY(RectTransform* rt, float end, float duration);
Tween TweenSizeDelta(RectTransform* rt, Vector2 end, float duration);

}  // namespace engine::ui
