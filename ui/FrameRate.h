#pragma once
// Smoothing written as "move this fraction of the way each frame" feels the same at any frame
// rate when the fraction is taken per sixtieth of a second and compounded over the frame time.
#include <cmath>

namespace Kit::UI {

// The fraction to move in a frame of `dt` seconds, given the fraction for a frame at 60 frames a
// second. Clamped to 0..1; a zero frame moves nothing.
inline float PerFrameFactor(float fractionAt60, float dt) {
  if (dt <= 0 || fractionAt60 <= 0) return 0;
  if (fractionAt60 >= 1) return 1;
  return 1.0f - std::pow(1.0f - fractionAt60, 60.0f * dt);
}

// The same for a rate per second (rate x dt at 60 frames a second).
inline float PerSecondFactor(float ratePerSecond, float dt) { return PerFrameFactor(ratePerSecond / 60.0f, dt); }

}  // namespace Kit::UI
