#pragma once
// The tap detector. A press and release of the primary pointer that stays short in time and travel
// casts a ray from the camera; the nearest interactable up the hit object's chain is offered to the
// interaction manager, and a tap on nothing is an empty interaction. Modes that take over the
// screen hold taps off under their own names.
#include <functional>
#include <string>

#include "interaction/Holds.h"
#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace engine {
class Camera;
}

namespace Kit::Interactions {

class InteractionManager;

class StandardInteraction : public engine::Component {
  ENGINE_COMPONENT(StandardInteraction)
 public:
  // Physics layers that rays pass through.
  int ignoreMask = 0;
  engine::Ref<engine::Camera> _camera;
  engine::Ref<InteractionManager> InteractionCore;
  float maxRayDistance = 100;
  engine::Vector2 clickDownPosition;
  // The longest press that still counts as a tap, seconds.
  float clickTimeTreshold = 0.35f;
  // The longest travel that still counts as a tap, as a fraction of the screen height.
  float tapDistanceTreshold = 0.03f;
  float lastClickTime = 0;
  // Does pointer input belong to the 3D view now? Set by the input manager.
  std::function<bool()> ValidInput;

  // Taps are on while nobody holds them off.
  bool Active() const { return !holds_.Held(); }
  // The plain switch; modes that may overlap name themselves instead.
  void SetControls(bool state) { SetControls(state, "controls"); }
  void SetControls(bool state, const std::string& owner) { holds_.Set(owner, !state); }
  const StandardInput::Holds& holds() const { return holds_; }

  void Awake() override;
  void Start() override;
  void Update() override;

  void VisitFields(engine::Fields& f) override {
    f("ignoreMask", ignoreMask)("maxRayDistance", maxRayDistance)("clickTimeTreshold", clickTimeTreshold)(
        "tapDistanceTreshold", tapDistanceTreshold);
  }

 private:
  void TryClick(engine::Vector2 position);
  engine::Camera* RayCamera() const;
  InteractionManager* Core() const;

  StandardInput::Holds holds_;
  // A release that came in the frame of its press; it is looked at one frame later.
  bool releasePending_ = false;
  engine::Vector2 pendingPosition_;
};

}  // namespace Kit::Interactions
