/*
 * Turns linear progress into eased progress with one closed formula per curve, and gives the
 * curves printable names. Evaluate settles both ends first, then picks the formula; the elastic
 * curves take their phase from ElasticShift, and the bounce curves are mirrored or halved copies
 * of OutBounce. No state is kept between calls.
 */
#include "platform/tween/Ease.h"

#include <cmath>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kTwoPi = 2 * kPi;

// Four parabolas of equal steepness, shifted and lifted so that neighbours meet at 1. Since d * d
// equals n, the first arc reaches 1 at t = 1 / d, and the second starts there with 0.25 + 0.75 =
// 1.
float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// Phase shift of the elastic curves for an amplitude and period.
float ElasticShift(float& amplitude, float period) {
  // asin needs an argument of at most 1, so a smaller amplitude is raised to 1, also in the
  // caller's variable. The quarter period is what the general formula gives for amplitude 1: a
  // period of 0.3 shifts by 0.075.
  if (amplitude < 1) {
    amplitude = 1;
    return period / 4;
  }
  return period / kTwoPi * std::asin(1 / amplitude);
}

}  // namespace

const char* ToString(Ease ease) {
  switch (ease) {
    case Ease::Linear: return "Linear";
    case Ease::InSine: return "InSine";
    case Ease::OutSine: return "OutSine";
    case Ease::InOutSine: return "InOutSine";
    case Ease::InQuad: return "InQuad";
    case Ease::OutQuad: return "OutQuad";
    case Ease::InOutQuad: return "InOutQuad";
    case Ease::InCubic: return "InCubic";
    case Ease::OutCubic: return "OutCubic";
    case Ease::InOutCubic: return "InOutCubic";
    case Ease::InQuart: return "InQuart";
    case Ease::OutQuart: return "OutQuart";
    case Ease::InOutQuart: return "InOutQuart";
    case Ease::InQuint: return "InQuint";
    case Ease::OutQuint: return "OutQuint";
    case Ease::InOutQuint: return "InOutQuint";
    case Ease::InExpo: return "InExpo";
    case Ease::OutExpo: return "OutExpo";
    case Ease::InOutExpo: return "InOutExpo";
    case Ease::InCirc: return "InCirc";
    case Ease::OutCirc: return "OutCirc";
    case Ease::InOutCirc: return "InOutCirc";
    case Ease::InElastic: return "InElastic";
    case Ease::OutElastic: return "OutElastic";
    case Ease::InOutElastic: return "InOutElastic";
    case Ease::InBack: return "InBack";
    case Ease::OutBack: return "OutBack";
    case Ease::InOutBack: return "InOutBack";
    case Ease::InBounce: return "InBounce";
    case Ease::OutBounce: return "OutBounce";
    case Ease::InOutBounce: return "InOutBounce";
  }
  return "Unknown";
}

float Evaluate(Ease ease, float t, const EaseShape& shape) {
  // Pinning the ends makes them exact where a formula is not: InExpo alone would give 2^-10, about
  // 0.001, at t = 0. It also keeps the square roots of the circular curves in range.
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  const float s = shape.overshoot;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine: return std::sin(t * kPi / 2);
    case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    // The second half is the first turned around the midpoint: t = 0.25 gives 0.125 and t = 0.75
    // gives 0.875. The higher powers below use 4, 8 and 16 so that their halves also meet at 0.5.
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: return 1 - std::pow(1 - t, 4.0f);
    case Ease::InOutQuart: return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
    case Ease::InQuint: return t * t * t * t * t;
    case Ease::OutQuint: return 1 - std::pow(1 - t, 5.0f);
    case Ease::InOutQuint: return t < 0.5f ? 16 * t * t * t * t * t : 1 - std::pow(-2 * t + 2, 5.0f) / 2;
    case Ease::InExpo: return std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo: return 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo: return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
    case Ease::InOutCirc:
      return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - (-2 * t + 2) * (-2 * t + 2)) + 1) / 2;
    case Ease::InElastic: {
      float a = shape.amplitude, p = shape.period > 0 ? shape.period : 0.3f;
      float shift = ElasticShift(a, p);
      float u = t - 1;
      // The shift makes a * sin(shift * kTwoPi / p) equal 1, so the wave arrives at exactly 1 when
      // u reaches 0.
      return -(a * std::pow(2.0f, 10 * u) * std::sin((u - shift) * kTwoPi / p));
    }
    case Ease::OutElastic: {
      float a = shape.amplitude, p = shape.period > 0 ? shape.period : 0.3f;
      float shift = ElasticShift(a, p);
      return a * std::pow(2.0f, -10 * t) * std::sin((t - shift) * kTwoPi / p) + 1;
    }
    case Ease::InOutElastic: {
      float a = shape.amplitude, p = shape.period > 0 ? shape.period : 0.45f;
      float shift = ElasticShift(a, p);
      float u = 2 * t - 1;
      if (u < 0) return -0.5f * a * std::pow(2.0f, 10 * u) * std::sin((u - shift) * kTwoPi / p);
      return 0.5f * a * std::pow(2.0f, -10 * u) * std::sin((u - shift) * kTwoPi / p) + 1;
    }
    case Ease::InBack: return (s + 1) * t * t * t - s * t * t;
    case Ease::OutBack: {
      float u = t - 1;
      return 1 + (s + 1) * u * u * u + s * u * u;
    }
    case Ease::InOutBack: {
      // Both halves are drawn at half height, so the overshoot factor grows to make up for it:
      // with the default 1.70158 the dip stays near 0.1, as in InBack.
      float s2 = s * 1.525f;
      if (t < 0.5f) return (std::pow(2 * t, 2.0f) * ((s2 + 1) * 2 * t - s2)) / 2;
      return (std::pow(2 * t - 2, 2.0f) * ((s2 + 1) * (t * 2 - 2) + s2) + 2) / 2;
    }
    case Ease::InBounce: return 1 - OutBounce(1 - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce: return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
  }
  // A number that matches no enumerator, such as 0, eases linearly.
  return t;
}

}  // namespace engine
