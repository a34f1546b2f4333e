#pragma once
// The one place where the engine's space (left-handed, y up, z forward) becomes Filament's
// (right-handed, y up, cameras looking along -z): everything is mirrored along z. Points and
// directions negate z, matrices are conjugated by the mirror, and triangle winding flips so that
// the engine's clockwise front faces stay front faces.
#include <cstdint>
#include <vector>

#include <math/mat4.h>
#include <math/vec3.h>

#include "platform/math/Math.h"

namespace engine::desktop {

inline filament::math::float3 ToFilamentPoint(const Vector3& p) { return {p.x, p.y, -p.z}; }
inline filament::math::float3 ToFilamentDirection(const Vector3& d) { return {d.x, d.y, -d.z}; }

// M' = S * M * S with S = diag(1, 1, -1, 1).
inline filament::math::mat4f ToFilamentMatrix(const Matrix4x4& m) {
  filament::math::mat4f out;
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      float sign = ((r == 2) != (c == 2)) ? -1.0f : 1.0f;
      out[c][r] = m.m[c][r] * sign;
    }
  }
  return out;
}

// Index order for Filament's counter-clockwise front faces.
inline void FlipWinding(std::vector<uint32_t>& indices) {
  for (size_t i = 0; i + 2 < indices.size(); i += 3) std::swap(indices[i + 1], indices[i + 2]);
}

}  // namespace engine::desktop
