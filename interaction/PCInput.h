#pragma once
// The desktop-mouse provider: pointer movement over the display's density and size, and the wheel
// as zoom. The input manager holds it but listens to the touch provider.
#include "interaction/StandardInputProvider.h"
#include "platform/core/Component.h"

class PCInput : public engine::Component, public Kit::StandardInput::IStandardInputProvider {
  ENGINE_COMPONENT(PCInput)
 public:
  float oldX = 0;
  float oldY = 0;

  Kit::StandardInput::OnStandardInput& OnInput() override { return onInput_; }

  // Computes and raises one triple.
  virtual void HandleInput();
  void LateUpdate() override { HandleInput(); }

 private:
  Kit::StandardInput::OnStandardInput onInput_;
};
