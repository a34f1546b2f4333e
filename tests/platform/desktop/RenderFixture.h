#pragma once
// One offscreen backend shared by the render tests of this executable (the desktop's display, or
// a private Xvfb); when none can be made the tests are skipped. Pixel helpers read captured frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/backend/desktop/Backend.h"
#include "platform/backend/desktop/Gpu.h"

namespace engine::desktop::rendertest {

// The backend, made on first use at its default size; null when no display can be made.
Backend* SharedBackend();

struct Rgb {
  int r, g, b;
};

inline Rgb At(const Image& img, int x, int y) {
  const uint8_t* p = img.at(x, y);
  return {p[0], p[1], p[2]};
}

// Which channel dominates clearly, or -1.
inline int Dominant(Rgb c) {
  if (c.r > c.g + 40 && c.r > c.b + 40) return 0;
  if (c.g > c.r + 40 && c.g > c.b + 40) return 1;
  if (c.b > c.r + 40 && c.b > c.g + 40) return 2;
  return -1;
}

inline int Luma(Rgb c) { return (c.r * 3 + c.g * 6 + c.b) / 10; }

// With DUMP set in the environment, frames are written to /tmp for a look.
inline void Dump(const Image& img, const std::string& name) {
  if (std::getenv("DUMP")) WritePng("/tmp/vellmora_" + name + ".png", img);
}

#define VELLMORA_REQUIRE_BACKEND(b)                                                              \
  do {                                                                                           \
    if (!(b)) GTEST_SKIP() << "no X display or GLX context could be made for offscreen rendering"; \
  } while (0)

}  // namespace engine::desktop::rendertest
