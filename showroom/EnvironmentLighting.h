#pragma once
// The lighting of a standing showroom. An environment is lit by its own lamps (a few hundred lux),
// far less than the daylight the studio light is made for: while a showroom stands the cameras
// open their exposure and the studio light is dimmed to a fill. Leaving the showroom gives the
// daylight studio back.
#include "platform/core/Component.h"
#include "platform/core/Event.h"

class EnvironmentLighting : public engine::Component {
  ENGINE_COMPONENT(EnvironmentLighting)
 public:
  float exposure = 10.5f;          // exposure value at ISO 100 while a showroom stands
  float ambientIntensity = 0.03f;  // the studio light's share meanwhile

  void Start() override;
  void OnDestroy() override;

  void VisitFields(engine::Fields& f) override { f("exposure", exposure)("ambientIntensity", ambientIntensity); }

 private:
  engine::EventToken enterToken_ = 0;
  engine::EventToken exitToken_ = 0;
};
