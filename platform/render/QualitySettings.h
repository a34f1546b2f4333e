#pragma once
// Rendering quality: multisampling, texture resolution drop, anisotropic filtering, vsync and the
// frame rate the application asks for. The renderer reads these every frame.
#include <cstdint>

namespace engine {

enum class AnisotropicFiltering { Disable = 0, Enable = 1, ForceEnable = 2 };

struct QualitySettings {
  // MSAA samples: 0 (off), 2, 4 or 8.
  static inline int antiAliasing = 0;
  // Top mip levels dropped from every mip-mapped texture: 0 full, 1 half, 2 quarter, 3 eighth.
  static inline int masterTextureLimit = 0;
  static inline AnisotropicFiltering anisotropicFiltering = AnisotropicFiltering::Enable;
  // 0: no vsync; 1: every vertical blank; 2: every second one.
  static inline int vSyncCount = 1;
  // Frames per second the application wants; -1 is the platform's default.
  static inline int targetFrameRate = -1;
  // Scales the resolution the 3D view renders at (1 = native).
  static inline float resolutionScale = 1.0f;

  static void ResetToDefaults() {
    antiAliasing = 0;
    masterTextureLimit = 0;
    anisotropicFiltering = AnisotropicFiltering::Enable;
    vSyncCount = 1;
    targetFrameRate = -1;
    resolutionScale = 1.0f;
  }
};

}  // namespace engine
