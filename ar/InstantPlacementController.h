#pragma once
// Placement with the instant tracker, for devices without the plane framework: while the tracker
// initialises the indicator shows whenever tracking could start; a tap then starts tracking and
// shows the content at the device's height above the floor. A reset goes back to initialising.
#include "platform/ar/InstantTracker.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class InstantPlacementController : public engine::Component {
  ENGINE_COMPONENT(InstantPlacementController)
 public:
  using State = engine::ar::InstantTrackingState;

  engine::Ref<engine::ar::InstantTracker> tracker;
  float distance = 1.5f;  // the device's height above the ground
  engine::Ref<engine::GameObject> indicator;
  engine::Ref<engine::GameObject> root;
  float contentScale = 1;
  State state = State::Initializing;
  bool isInitialized = false;
  // The scene-picking toggle's can-start flag: initialising and the tracker able to start.
  bool canStartTracking = false;

  void ResetSDK();
  void ForceStartTracking();
  // The tracker's events.
  void OnTargetsLoaded();
  void OnStateChanged(State newState) { state = newState; }
  void OnFailedStateChange(State failedState, const std::string& message);
  void OnError(const std::string& message);

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  void Update() override;
  void VisitFields(engine::Fields& f) override {
    f("tracker", tracker)("distance", distance)("indicator", indicator)("root", root)("contentScale", contentScale);
  }

 private:
  engine::Routine SetUp();
  // The scene-picking toggle: initialising to tracking and back.
  void ToggleState();
  void Subscribe();
  engine::EventToken loaded_ = 0, changed_ = 0, failed_ = 0, error_ = 0;
  engine::Ref<engine::ar::InstantTracker> subscribed_;
};
