#pragma once
// The device screen: size in pixels, safe area, dpi, orientation, never-sleep and resolution.
// Headless runs keep plain values; the desktop backend writes the window's.
#include "platform/math/Math.h"

namespace engine {

enum class ScreenOrientation {
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeLeft = 3,
  LandscapeRight = 4,
  AutoRotation = 5
};

struct SleepTimeout {
  static constexpr int NeverSleep = -1;
  static constexpr int SystemSetting = -2;
};

struct Screen {
  static inline int width = 1080;
  static inline int height = 1920;
  static inline float dpi = 420;
  static inline Rect safeArea{0, 0, 1080, 1920};
  static inline ScreenOrientation orientation = ScreenOrientation::Portrait;
  static inline int sleepTimeout = SleepTimeout::SystemSetting;
  static inline bool fullScreen = false;

  // Sets the size (and a full safe area); the resolution the renderer draws at.
  static void SetResolution(int w, int h, bool fullscreen) {
    width = w;
    height = h;
    fullScreen = fullscreen;
    safeArea = Rect(0, 0, static_cast<float>(w), static_cast<float>(h));
  }
};

}  // namespace engine
