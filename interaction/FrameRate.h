#pragma once
// The camera's smoothing is tuned in frames of a 60 Hz reference. These helpers give the same
// motion over a frame of any length: exactly the per-frame rules at 60 frames a second, and at
// other rates what those rules would have done over the same time.
#include <algorithm>
#include <cmath>

namespace Kit::StandardCamera::FrameRate {

// Reference frames in a frame of dt seconds (0 for a zero or negative dt).
inline float Frames(float dt) { return dt > 0 ? dt * 60.0f : 0.0f; }

// Per-frame keep factor of a blend towards a target at `rate` per second (rate·dt at 60 Hz).
inline float Keep(float rate) { return 1.0f - std::clamp(rate / 60.0f, 0.0f, 1.0f); }

// r + r² + ... + rⁿ: how much of a gap that shrinks by r each reference frame is still open,
// summed over the n reference frames of this frame.
inline float OpenSum(float r, float n) {
  if (n <= 0 || r <= 0) return 0;
  if (r >= 1) return n;
  return r * (1 - std::pow(r, n)) / (1 - r);
}

// A velocity blended towards `target` (both per reference frame) over n reference frames with the
// per-frame keep factor r. Returns the distance travelled; `velocity` becomes its end value.
inline float Advance(float& velocity, float target, float r, float n) {
  if (n <= 0) return 0;
  const float gap = velocity - target;
  const float travelled = target * n + gap * OpenSum(r, n);
  velocity = target + gap * std::pow(std::clamp(r, 0.0f, 1.0f), n);
  return travelled;
}

}  // namespace Kit::StandardCamera::FrameRate
