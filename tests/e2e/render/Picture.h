#pragma once
// A PNG the app wrote, read back for pixel checks.
#include <stb_image.h>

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

}  // namespace renderpic
