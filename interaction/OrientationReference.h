#pragma once
// An entrance view in a showroom: the marker's facing gives the camera's horizontal angle, its
// fields the vertical angle and the camera height.
#include <numbers>

#include "platform/core/Component.h"

class OrientationReference : public engine::Component {
  ENGINE_COMPONENT(OrientationReference)
 public:
  float vertical = std::numbers::pi_v<float> / 2;  // radians from straight up
  float heigth = 0;

  // Forward → ±π, right → −π/2, left → π/2, backward → 0; the cosine is interpolated linearly
  // in between.
  void GetOrientation(float& horizontal, float& vertical, float& heigth) const;

  void VisitFields(engine::Fields& f) override { f("vertical", vertical)("heigth", heigth); }
};
