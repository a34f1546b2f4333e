/*
 * Derives mean movement, pinch and twist from a list of fingers passed in by the caller. Each
 * measure compares the present positions with those of the previous frame over the same fingers,
 * so a finger that has just gone down, whose two positions are equal, does not make the centre
 * jump.
 */
#include "platform/input/Gestures.h"

#include <cmath>

#include "platform/input/Input.h"

namespace engine::Gestures {

std::vector<Finger> PressedFingers() {
  std::vector<Finger> out;
  for (const auto& f : Fingers())
    if (f.set) out.push_back(f);
  return out;
}

Vector2 ScreenCenter(const std::vector<Finger>& fingers) {
  if (fingers.empty()) return {};
  Vector2 sum;
  for (const auto& f : fingers) sum += f.screenPosition;
  return sum / static_cast<float>(fingers.size());
}

Vector2 LastScreenCenter(const std::vector<Finger>& fingers) {
  if (fingers.empty()) return {};
  Vector2 sum;
  for (const auto& f : fingers) sum += f.lastScreenPosition;
  return sum / static_cast<float>(fingers.size());
}

Vector2 ScreenDelta(const std::vector<Finger>& fingers) {
  if (fingers.empty()) return {};
  return ScreenCenter(fingers) - LastScreenCenter(fingers);
}

namespace {
// Mean distance from the centre: two fingers 200 pixels apart have a spread of 100. The list must
// not be empty.
float Spread(const std::vector<Finger>& fingers, bool last) {
  Vector2 c = last ? LastScreenCenter(fingers) : ScreenCenter(fingers);
  float sum = 0;
  for (const auto& f : fingers) sum += Vector2::Distance(last ? f.lastScreenPosition : f.screenPosition, c);
  return sum / static_cast<float>(fingers.size());
}
}  // namespace

float PinchRatio(const std::vector<Finger>& fingers, float wheelSensitivity) {
  float ratio = 1;
  if (fingers.size() >= 2) {
    float now = Spread(fingers, false);
    float before = Spread(fingers, true);
    // Fingers that share one point have no spread; the ratio then stays 1 instead of becoming 0 or
    // a division by zero.
    if (now > 0 && before > 0) ratio = before / now;
  }
  if (wheelSensitivity != 0) {
    float scroll = Input::mouseScrollDelta().y;
    if (scroll != 0) {
      float step = 0.1f * wheelSensitivity;
      // Wheel steps compound: a scroll of 2 with sensitivity 1 gives 0.9 squared, 0.81.
      ratio *= std::pow(scroll > 0 ? 1 - step : 1 + step, std::fabs(scroll));
    }
  }
  return ratio;
}

float TwistDegrees(const std::vector<Finger>& fingers) {
  if (fingers.size() < 2) return 0;
  Vector2 c = ScreenCenter(fingers);
  Vector2 lc = LastScreenCenter(fingers);
  float sum = 0;
  for (const auto& f : fingers) {
    Vector2 a = f.lastScreenPosition - lc;
    Vector2 b = f.screenPosition - c;
    // This close to the centre a finger has no usable direction.
    if (a.sqrMagnitude() < 1e-6f || b.sqrMagnitude() < 1e-6f) continue;
    // Cross and dot product give the signed angle from a to b: (1, 0) to (0, 1) is atan2(1, 0), or
    // +90 degrees.
    float angle = std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
    sum += angle * Mathf::Rad2Deg;
  }
  return sum / static_cast<float>(fingers.size());
}

}  // namespace engine::Gestures
