#pragma once
// The touch provider, in use on every platform: one finger drags, two fingers pinch. On the
// desktop the mouse is the simulated finger and the wheel zooms like a pinch.
#include <functional>

#include "interaction/StandardInputProvider.h"
#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace Kit::StandardInput {

class MobileInput : public engine::Component, public IStandardInputProvider {
  ENGINE_COMPONENT(MobileInput)
 public:
  float pinchSensitivity = 2;
  float xSensitivity = 1;
  float ySensitivity = 1;
  float oldXPos = 0;
  float oldYPos = 0;
  // A two-finger pinch has happened since the last moment without fingers.
  bool zooming = false;
  // A valid single-finger drag is under way.
  bool moving = false;
  // Asked when a single finger goes down: does this touch belong to the 3D view?
  std::function<bool()> ValidTouch;
  // The verdict of ValidTouch for the current touch sequence.
  bool validInput = false;

  OnStandardInput& OnInput() override { return onInput_; }

  // With exactly two fingers: marks zooming and gives the pinch ratio minus 1 (below 0 while the
  // fingers spread). Without touches, the mouse wheel over the 3D view gives the same measure.
  float GetPinch();
  // With exactly two fingers: their twist this frame in degrees, and their mean movement in pixels.
  float GetTwist() const;
  engine::Vector2 GetTranslate() const;

  // Computes and raises this frame's triple.
  void LateUpdate() override;

  void VisitFields(engine::Fields& f) override {
    f("pinchSensitivity", pinchSensitivity)("xSensitivity", xSensitivity)("ySensitivity", ySensitivity);
  }

 private:
  OnStandardInput onInput_;
};

}  // namespace Kit::StandardInput
