#pragma once
// One offscreen backend shared by the render tests of this executable (the desktop's display, or
// a private Xvfb); when none can be made the tests are skipped. Pixel helpers read captured frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/backend/desktop/Backend.h"
#include "platform/backend/desktop/Gpu.h"
#include "platform/backend/desktop/SceneRenderer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Player.h"
#include "platform/render/Camera.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSettings.h"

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

// Hue in degrees (0..360) and saturation (0..1) of a pixel or colour.
inline void HueSat(float r, float g, float b, float& hue, float& sat) {
  float mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
  sat = mx > 0 ? d / mx : 0;
  if (d <= 1e-6f) {
    hue = 0;
    return;
  }
  if (mx == r) hue = 60 * std::fmod((g - b) / d + 6, 6.0f);
  else if (mx == g) hue = 60 * ((b - r) / d + 2);
  else hue = 60 * ((r - g) / d + 4);
}

inline float HueDistance(float a, float b) {
  float d = std::fabs(a - b);
  return std::min(d, 360 - d);
}

// Windows of 24 rows in one column whose brightness swings back and forth at least three times
// over the window (shadow acne, surfaces fighting for depth), counted inside x0..x1, y0..y1
// (image rows). Edges and gradients swing once or not at all.
inline int StripedWindows(const Image& img, int x0, int y0, int x1, int y1, int* windows = nullptr) {
  constexpr int kWin = 24;
  int striped = 0, total = 0;
  for (int top = std::max(0, y0); top + kWin <= std::min(img.height, y1); top += kWin / 2) {
    for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x) {
      int sum = 0;
      for (int y = top; y < top + kWin; ++y) sum += Luma(At(img, x, y));
      const int mean = sum / kWin;
      int state = 0, flips = 0;
      for (int y = top; y < top + kWin; ++y) {
        const int l = Luma(At(img, x, y));
        const int s = l > mean + 6 ? 1 : l < mean - 6 ? -1 : 0;
        if (s != 0 && s != state) {
          if (state != 0) ++flips;
          state = s;
        }
      }
      ++total;
      if (flips >= 6) ++striped;
    }
  }
  if (windows) *windows = total;
  return striped;
}

// With DUMP set in the environment, frames are written to /tmp for a look.
inline void Dump(const Image& img, const std::string& name) {
  if (std::getenv("DUMP")) WritePng("/tmp/vellmora_" + name + ".png", img);
}

#define VELLMORA_REQUIRE_BACKEND(b)                                                                \
  do {                                                                                             \
    if (!(b)) GTEST_SKIP() << "no X display or GLX context could be made for offscreen rendering"; \
  } while (0)

// The start of every offscreen test: the shared backend at w x h with default options (exact colours:
// no tone curve, no edge smoothing, unless asked), a fresh engine, default quality settings.
class OffscreenTest : public ::testing::Test {
 protected:
  bool StartBackend(int w, int h, bool exactColours = true) {
    backend_ = SharedBackend();
    if (!backend_) return false;
    Player::Reset();
    QualitySettings::ResetToDefaults();
    RenderSettings::ResetToDefaults();
    backend_->Resize(w, h);
    backend_->options() = RenderOptions{};
    if (exactColours) {
      backend_->options().toneMapping = RenderOptions::ToneMapping::Linear;
      backend_->options().fxaa = false;
    }
    return true;
  }
  // A camera at the origin looking along +z over a solid background.
  static Camera* SolidCamera(Color background) {
    GameObject* go = GameObject::Create("Camera");
    auto* cam = go->AddComponent<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = background;
    return cam;
  }
  Image Frame() {
    Image img;
    EXPECT_TRUE(backend_->Capture(img));
    return img;
  }

  Backend* backend_ = nullptr;
};

}  // namespace engine::desktop::rendertest
