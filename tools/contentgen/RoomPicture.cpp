/*
 * Renders a furnished room as a 360-degree panorama by casting one ray per pixel from the eye to
 * the walls, floor and ceiling of a box. The nearest plane hit selects the surface, Floor or Wall
 * gives its colour at that point, and light falling off from the window shades it. The wood comes
 * from the floor texture of Images, drawn once before the loop. The eye must lie inside the box,
 * so its height has to be between 0 and kCeiling.
 */
#include "tools/contentgen/RoomPicture.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace contentgen {

namespace {

using RGB = std::array<float, 3>;

struct V3 {
  float x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }

RGB Mix(RGB a, RGB b, float t) {
  return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}
RGB Scale(RGB a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }

// The room, in metres: the floor at y = 0, the viewer at x = 0, z = 0 looking along +z.
constexpr float kLeft = -4.2f, kRight = 4.6f, kBack = 10.5f, kFront = -3.0f, kCeiling = 2.8f;

RGB Floor(const Image& wood, float x, float z) {
  // A rug under where the car will stand, on planks of about 1.6 m a tile.
  if (std::fabs(x) < 1.6f && z > 2.4f && z < 8.0f) {
    const float bx = 1.6f - std::fabs(x), bz = std::min(z - 2.4f, 8.0f - z);
    // Distance to the nearest rug edge, which gives an outer band of 6 cm and a darker one up to
    // 22 cm.
    const float border = std::min(bx, bz);
    if (border < 0.06f) return {0.62f, 0.58f, 0.50f};
    if (border < 0.22f) return {0.36f, 0.22f, 0.18f};
    const float weave = 0.03f * std::sin(x * 60) * std::sin(z * 60);
    return {0.50f + weave, 0.47f + weave, 0.43f + weave};
  }
  // Subtracting the floor keeps the fraction positive left of the viewer: x = -0.4 gives -0.25 + 1
  // = 0.75.
  const float u = x / 1.6f - std::floor(x / 1.6f), v = z / 1.6f - std::floor(z / 1.6f);
  // For a tiny negative x the fraction can round up to 1, which would index one past the last
  // column; Get does not check, so the index is capped.
  return wood.Get(std::min(wood.width - 1, int(u * wood.width)), std::min(wood.height - 1, int(v * wood.height)));
}

// The coordinate along is z on the side walls and x on the back and front ones. Wall number 5,
// behind the viewer, matches no branch and gets skirting and plain paint.
RGB Wall(int wall, float along, float y) {
  const RGB paint{0.86f, 0.83f, 0.78f};
  if (y < 0.1f) return {0.93f, 0.92f, 0.89f};  // skirting
  if (wall == 0) {                             // left: a window with its frame
    if (along > 2.4f && along < 6.8f && y > 0.85f && y < 2.35f) {
      const bool frame = along < 2.48f || along > 6.72f || y < 0.93f || y > 2.27f || std::fabs(along - 4.6f) < 0.04f;
      if (frame) return {0.95f, 0.95f, 0.94f};
      return Mix({0.80f, 0.88f, 0.97f}, {0.55f, 0.70f, 0.90f}, (y - 0.9f) / 1.4f);
    }
  } else if (wall == 1) {  // back: a framed picture
    if (along > 1.8f && along < 3.6f && y > 1.2f && y < 2.2f) {
      if (along < 1.86f || along > 3.54f || y < 1.26f || y > 2.14f) return {0.15f, 0.13f, 0.12f};
      // Runs from 0 to 1 over the 1.68 m between the inner edges of the picture frame.
      const float t = (along - 1.86f) / 1.68f;
      return Mix({0.85f, 0.55f, 0.25f}, {0.25f, 0.45f, 0.60f}, t + 0.2f * std::sin(y * 9));
    }
  } else if (wall == 2) {  // right: a door
    if (along > 6.0f && along < 7.0f && y < 2.1f) {
      const bool frame = along < 6.07f || along > 6.93f || y > 2.03f;
      return frame ? RGB{0.92f, 0.91f, 0.88f} : RGB{0.55f, 0.38f, 0.24f};
    }
  }
  return paint;
}

}  // namespace

Image DrawRoomPanorama(float eyeHeight, int width, int height, uint64_t seed) {
  Image out(width, height);
  const Image wood = DrawFloorTexture(FloorPattern::Wood, 512, seed);
  const float pi = 3.14159265f;
  const V3 eye{0, eyeHeight, 0};
  // Centre of the window that Wall paints on the left side; move both together.
  const V3 window{kLeft, 1.6f, 4.6f};
  for (int py = 0; py < height; ++py)
    for (int px = 0; px < width; ++px) {
      const float azimuth = ((px + 0.5f) / float(width) - 0.5f) * 2 * pi;
      const float elevation = (0.5f - (py + 0.5f) / float(height)) * pi;
      // The direction has unit length, so the ray parameter t is the distance in metres.
      const V3 d{std::sin(azimuth) * std::cos(elevation), std::sin(elevation), std::cos(azimuth) * std::cos(elevation)};
      float best = 1e9f;
      int surface = -1;
      auto consider = [&](float t, int s) {
        if (t > 1e-4f && t < best) best = t, surface = s;
      };
      // Each plane is tested only when the ray heads towards it, which also rules out division by
      // zero. A ray straight along +z meets only the back wall, at t = 10.5.
      if (d.y < 0) consider(-eye.y / d.y, 3);
      if (d.y > 0) consider((kCeiling - eye.y) / d.y, 4);
      if (d.x < 0) consider((kLeft - eye.x) / d.x, 0);
      if (d.x > 0) consider((kRight - eye.x) / d.x, 2);
      if (d.z > 0) consider((kBack - eye.z) / d.z, 1);
      if (d.z < 0) consider((kFront - eye.z) / d.z, 5);
      const V3 p = eye + d * best;
      RGB c;
      switch (surface) {
        case 3: c = Floor(wood, p.x, p.z); break;
        case 4: c = {0.95f, 0.95f, 0.94f}; break;
        case 0: c = Wall(0, p.z, p.y); break;
        case 1: c = Wall(1, p.x, p.y); break;
        case 2: c = Wall(2, p.z, p.y); break;
        default: c = Wall(5, p.x, p.y); break;
      }
      // The sky outside the window is as bright as it is.
      const bool sky =
          surface == 0 && p.z > 2.48f && p.z < 6.72f && p.y > 0.93f && p.y < 2.27f && std::fabs(p.z - 4.6f) >= 0.04f;
      // Glass skips the shading below. The limits in this test repeat the inner frame edges and
      // the middle bar from Wall, so they must change together.
      if (sky) {
        out.Set(px, py, c);
        continue;
      }
      // Daylight from the window, and the corners a little darker.
      const float dx = p.x - window.x, dy = p.y - window.y, dz = p.z - window.z;
      // Falls from 1.07 at the window centre to about 0.79 at 3.5 m, and levels off towards 0.62.
      const float light = 0.62f + 0.45f * std::exp(-std::sqrt(dx * dx + dy * dy + dz * dz) / 3.5f);
      const float corner = std::min({p.x - kLeft, kRight - p.x, kBack - p.z, p.z - kFront, p.y, kCeiling - p.y});
      const float occlusion = 1 - 0.22f * std::exp(-std::max(0.0f, corner) / 0.25f);
      out.Set(px, py, Scale(c, light * occlusion));
    }
  return out;
}

}  // namespace contentgen
