#pragma once
// Lights: directional, point and spot, with colour, intensity, range, cone and shadows.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registered.h"
#include "platform/math/Math.h"

namespace engine {

enum class LightType { Spot = 0, Directional = 1, Point = 2 };
enum class LightShadows { None = 0, Hard = 1, Soft = 2 };

class Light : public Component, public Registered<Light, RegistryOrder::Creation> {
  ENGINE_COMPONENT(Light)
 public:
  Light();
  ~Light() override;

  LightType type = LightType::Point;
  Color color = Color::white();
  float intensity = 1.0f;   // candela for point and spot lights, lux for directional ones
  float range = 10.0f;      // metres (point and spot); 0: no limit
  float spotAngle = 30.0f;  // full outer cone angle, degrees
  float innerSpotAngle = 21.8f;
  LightShadows shadows = LightShadows::None;
  int cullingMask = -1;

  // Every light that exists (the renderer filters those active and enabled).
  static const std::vector<Light*>& All();

  void VisitFields(Fields& f) override {
    f("type", type)("color", color)("intensity", intensity)("range", range)("spotAngle", spotAngle)(
        "innerSpotAngle", innerSpotAngle)("shadows", shadows)("cullingMask", cullingMask);
  }

 private:
};

}  // namespace engine
