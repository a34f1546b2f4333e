#pragma once
// Ties input to the camera: forwards the touch provider's triple, while input is on, first to its
// own listeners and then to the camera controller; wires the tap detector and the touch provider
// to the pointer-over-3D flag; and moves the camera to a tapped floor point.
//
// Camera input is off while anyone holds it off: augmented reality, the VIP room and the
// performance-tier pause each hold and release their own, so one ending never turns input back on
// under another.
#include <string>

#include "interaction/Holds.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"

class PCInput;

namespace Kit::StandardInput {
class MobileInput;
}
namespace Kit::StandardCamera {
class CameraController;
}

class InputManager : public engine::Component {
  ENGINE_COMPONENT(InputManager)
 public:
  using OnInputDelegate = engine::Event<float, float, float>;

  engine::Ref<Kit::StandardCamera::CameraController> cameraController;
  engine::Ref<PCInput> pc;
  engine::Ref<Kit::StandardInput::MobileInput> mobile;
  // The least upward component a tapped floor's normal must exceed to move the camera there.
  float minimalDot = 0.7f;
  // Listeners of the forwarded triple; it starts with one handler that does nothing.
  OnInputDelegate OnInput;

  InputManager();

  bool active() const { return !holds_.Held(); }
  // The plain switch; modes that may overlap name themselves instead.
  void SetControls(bool state) { SetControls(state, "controls"); }
  void SetControls(bool state, const std::string& owner) { holds_.Set(owner, !state); }
  // The performance tier's pause around a quality change: its own hold, never anyone else's.
  void SetPaused(bool paused) { holds_.Set("performance tier", paused); }
  const Kit::StandardInput::Holds& holds() const { return holds_; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void UpdateController(float x, float y, float z);

  void VisitFields(engine::Fields& f) override { f("minimalDot", minimalDot); }

 private:
  Kit::StandardInput::Holds holds_;
  engine::EventToken subscription_ = 0;
};
