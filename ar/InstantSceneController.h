#pragma once
// A second controller for the instant tracker, for scenes that recognise a trackable scene: after
// a short set-up it binds its handlers to the tracker's and the trackable's events (once, however
// often it is enabled) and starts tracking on a press while the tracker can start.
#include <string>

#include "platform/ar/InstantTracker.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"

// The trackable whose scene the tracker recognises or loses.
class InstantTrackable : public engine::Component {
  ENGINE_COMPONENT(InstantTrackable)
 public:
  engine::Event<> OnSceneRecognized;
  engine::Event<> OnSceneLost;
};

class InstantSceneController : public engine::Component {
  ENGINE_COMPONENT(InstantSceneController)
 public:
  using State = engine::ar::InstantTrackingState;
  static constexpr int kSetUpFrames = 7;

  engine::Ref<engine::Camera> arCam;
  engine::Ref<engine::ar::InstantTracker> tracker;
  engine::Ref<InstantTrackable> trackable;
  engine::Ref<engine::GameObject> indicator;
  float distance = 1.5f;
  State state = State::Initializing;
  bool isInitialized = false;
  bool isTracking = false;

  void ForceStartTracking();
  void ResetSDK();

  void OnEnable() override;
  void OnDestroy() override;
  void Update() override;
  void VisitFields(engine::Fields& f) override {
    f("arCam", arCam)("tracker", tracker)("trackable", trackable)("indicator", indicator)("distance", distance);
  }

 private:
  engine::Routine SetUp();
  void Subscribe();
  void Unsubscribe();
  engine::Ref<engine::ar::InstantTracker> boundTracker_;
  engine::Ref<InstantTrackable> boundTrackable_;
  engine::EventToken loaded_ = 0, changed_ = 0, failed_ = 0, error_ = 0, recognized_ = 0, lost_ = 0;
};
