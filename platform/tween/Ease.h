#pragma once
// Easing curves: the standard Penner set. Each maps the linear progress t in [0, 1] to the eased
// progress; every curve gives 0 at 0 and 1 at 1. Back and elastic curves leave [0, 1] in between.
#include <functional>

namespace engine {

enum class Ease {
  Linear = 1,
  InSine = 2,
  OutSine = 3,
  InOutSine = 4,
  InQuad = 5,
  OutQuad = 6,
  InOutQuad = 7,
  InCubic = 8,
  OutCubic = 9,
  InOutCubic = 10,
  InQuart = 11,
  OutQuart = 12,
  InOutQuart = 13,
  InQuint = 14,
  OutQuint = 15,
  InOutQuint = 16,
  InExpo = 17,
  OutExpo = 18,
  InOutExpo = 19,
  InCirc = 20,
  OutCirc = 21,
  InOutCirc = 22,
  InElastic = 23,
  OutElastic = 24,
  InOutElastic = 25,
  InBack = 26,
  OutBack = 27,
  InOutBack = 28,
  InBounce = 29,
  OutBounce = 30,
  InOutBounce = 31,
};

const char* ToString(Ease ease);

// Shape parameters of the back (overshoot) and elastic (amplitude, period) curves; the defaults
// are the classic ones. A period of 0 means the curve's default (0.3, or 0.45 for InOutElastic).
struct EaseShape {
  float overshoot = 1.70158f;
  float amplitude = 1.0f;
  float period = 0.0f;
};

float Evaluate(Ease ease, float t, const EaseShape& shape = {});

// An authored curve: a named ease, or a custom function of t (an animation curve). Scene fields of
// "easing curve" type hold one of these.
struct EaseCurve {
  Ease ease = Ease::OutQuad;
  std::function<float(float)> custom;
  EaseShape shape;

  EaseCurve() = default;
  EaseCurve(Ease e) : ease(e) {}
  EaseCurve(std::function<float(float)> fn) : custom(std::move(fn)) {}
  float operator()(float t) const { return custom ? custom(t) : Evaluate(ease, t, shape); }
};

}  // namespace engine
