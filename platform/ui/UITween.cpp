/*
 * Builds tweens by handing TweenProperty a target, a getter, a setter, an end value and a
 * duration. The lambdas capture nothing and reach the component only through the reference they
 * are given. Versions that drive one channel re-read the whole value at every write, so the other
 * channels keep what they hold at that moment.
 */
#include "platform/ui/UITween.h"

namespace engine::ui {

// Drives alpha only; the group's interactable and blocksRaycasts flags are not touched here.
Tween TweenFade(CanvasGroup* group, float end, float duration) {
  return TweenProperty<float>(
      group, [](CanvasGroup& g) { return g.alpha(); }, [](CanvasGroup& g, float a) { g.SetAlpha(a); }, end, duration);
}

Tween TweenColor(Graphic* graphic, Color end, float duration) {
  return TweenProperty<Color>(
      graphic, [](Graphic& g) { return g.color(); }, [](Graphic& g, Color c) { g.SetColor(c); }, end, duration);
}

Tween TweenFade(Graphic* graphic, float endAlpha, float duration) {
  return TweenProperty<float>(
      graphic, [](Graphic& g) { return g.color().a; },
      [](Graphic& g, float a) {
        // Reading the colour now rather than at the start lets red, green and blue change during
        // the fade.
        Color c = g.color();
        c.a = a;
        g.SetColor(c);
      },
      endAlpha, duration);
}

Tween TweenAnchorPos(RectTransform* rt, Vector2 end, float duration) {
  return TweenProperty<Vector2>(
      rt, [](RectTransform& r) { return r.anchoredPosition(); },
      [](RectTransform& r, Vector2 p) { r.SetAnchoredPosition(p); }, end, duration);
}

Tween TweenAnchorPosX(RectTransform* rt, float end, float duration) {
  return TweenProperty<float>(
      rt, [](RectTransform& r) { return r.anchoredPosition().x; },
      [](RectTransform& r, float x) {
        // Keeps the current y, so this can run beside TweenAnchorPosY on the same rectangle.
        r.SetAnchoredPosition({x, r.anchoredPosition().y});
      },
      end, duration);
}

Tween TweenAnchorPosY(RectTransform* rt, float end, float duration) {
  return TweenProperty<float>(
      rt, [](RectTransform& r) { return r.anchoredPosition().y; },
      [](RectTransform& r, float y) {
        r.SetAnchoredPosition({r.anchoredPosition().x, y});
      },
      end, duration);
}

// The end value is a sizeDelta, not a size: with anchors stretched over a 300 wide parent, an end
// x of -20 gives a width of 280.
Tween TweenSizeDelta(RectTransform* rt, Vector2 end, float duration) {
  return TweenProperty<Vector2>(
      rt, [](RectTransform& r) { return r.sizeDelta(); }, [](RectTransform& r, Vector2 s) { r.SetSizeDelta(s); }, end,
      duration);
}

}  // namespace engine::ui
