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
  // Scales the resolution the 3D view renders at (1 = native); the interface stays native.
  static inline float resolutionScale = 1.0f;

  // Post-processing effects the application asks for; a renderer without one ignores it.
  static inline bool fxaa = true;
  static inline bool bloom = true;
  // Off: the same tone mapping without the grade, so brightness does not jump.
  static inline bool colorGrading = true;
  static inline bool motionBlur = false;
  // The blurred copy of the 3D view behind the interface's translucent panels.
  static inline bool translucentSource = true;
  // The main light's shadows and the texels per side of its map (0: the renderer's own size).
  static inline bool shadows = true;
  static inline int shadowMapSize = 0;
  // Point and spot lights; off, only directional lights and the environment light the scene.
  static inline bool localLights = true;

  static void ResetToDefaults() {
    antiAliasing = 0;
    masterTextureLimit = 0;
    anisotropicFiltering = AnisotropicFiltering::Enable;
    vSyncCount = 1;
    targetFrameRate = -1;
    resolutionScale = 1.0f;
    fxaa = bloom = colorGrading = translucentSource = shadows = localLights = true;
    motionBlur = false;
    shadowMapSize = 0;
  }
};

}  // namespace engine
