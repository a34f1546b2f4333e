#pragma once
// One quality tier: what the renderer draws at (resolution, anti-aliasing, texture resolution,
// anisotropic filtering, vertical sync, post-processing, the interface's blurred background, the
// main light's shadows and the lamps) and the frame rate the tier must reach to be kept.
#include <string>

#include "platform/core/Fields.h"
#include "platform/render/QualitySettings.h"

namespace Platform {

// Top mip levels dropped from every texture; each step halves width and height.
enum class TextureQualityLevel { Full = 0, Half = 1, Quarter = 2, Eighth = 3 };
std::string ToString(TextureQualityLevel level);

struct PerformanceTier {
  std::string Name;
  // The frame rate this tier must reach; measured against, never applied as a cap.
  int TargetFPS = 60;
  // 0 renders at the manager's minimum screen height, 1 at the native one.
  float Resolution = 1.0f;
  int MSAA = 0;   // samples: 0 (none), 2, 4 or 8
  int VSync = 1;  // vertical blanks per frame, 0 to 4; 0 is unpaced
  bool FXAA = false;
  bool ColorGrading = false;
  bool Bloom = false;
  bool MotionBlur = false;
  bool TranslucentSource = false;
  TextureQualityLevel TextureQuality = TextureQualityLevel::Full;
  engine::AnisotropicFiltering Anisotropic = engine::AnisotropicFiltering::Enable;
  // The main light's shadows and the texels per side of its map (0 keeps the renderer's size).
  bool Shadows = true;
  int ShadowMapSize = 0;
  // The point and spot lights (lamps); off leaves the sun and the environment's light.
  bool LocalLights = true;
  std::string localizationKey;

  // Run time.
  float LastFPS = 999.0f;
  int PerformanceSamples = 0;
  int MeasurementSessions = 0;
  int Index = 0;

  void VisitFields(engine::Fields& f);
};

}  // namespace Platform
