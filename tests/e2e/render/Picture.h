#pragma once
// A PNG the app wrote, read back for pixel checks.
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace renderpic {

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  // Pixel at x, y counted from the bottom-left corner (the interface's frame).
  const unsigned char* At(int x, int y) const { return &rgb[(static_cast<size_t>(h - 1 - y) * w + x) * 3]; }
};

inline bool Load(const std::filesystem::path& path, Picture& pic) {
  int n = 0;
  unsigned char* px = stbi_load(path.string().c_str(), &pic.w, &pic.h, &n, 3);
  if (!px) return false;
  pic.rgb.assign(px, px + static_cast<size_t>(pic.w) * pic.h * 3);
  stbi_image_free(px);
  return true;
}

// A pixel's hue (degrees), saturation, value (its largest channel) and luma.
struct Shade {
  float hue = 0, sat = 0, value = 0, luma = 0;
};
inline Shade ShadeOf(const unsigned char* p) {
  const float r = p[0] / 255.0f, g = p[1] / 255.0f, b = p[2] / 255.0f;
  const float mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
  Shade s;
  s.sat = mx > 0 ? d / mx : 0;
  s.value = mx;
  s.luma = 0.3f * r + 0.6f * g + 0.1f * b;
  if (d <= 1e-6f) s.hue = 0;
  else if (mx == r) s.hue = 60 * std::fmod((g - b) / d + 6, 6.0f);
  else if (mx == g) s.hue = 60 * ((b - r) / d + 2);
  else s.hue = 60 * ((r - g) / d + 4);
  return s;
}

}  // namespace renderpic
