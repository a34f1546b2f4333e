#pragma once
// Scene-wide lighting that no single light carries: the exposure every camera uses and the
// strength of the studio environment light (the image-based light and the skybox drawn from it).
// The defaults suit daylight: a sun of tens of thousands of lux. A scene lit by its own lamps
// (hundreds of lux) opens the exposure and dims the studio light to match. The renderer reads
// these every frame.
namespace engine {

struct RenderSettings {
  // Camera exposure as an exposure value at ISO 100 (f/16, 1/125 s is about 15).
  static constexpr float kDaylightExposure = 14.97f;
  static inline float exposure = kDaylightExposure;
  // Multiplies the studio environment light (1 = its daylight strength).
  static inline float ambientIntensity = 1.0f;

  static void ResetToDefaults() {
    exposure = kDaylightExposure;
    ambientIntensity = 1.0f;
  }
};

}  // namespace engine
