#pragma once
// The instant-tracking AR facility: a tracker that needs no planes. While initialising it watches
// the floor and can start tracking once it has seen enough of it; switched to tracking, it anchors
// its trackable on the ground `deviceHeightAboveGround` below the device and in front of it. The
// desktop stands in with a simulated device: it can start a few frames after it was enabled while
// the device camera looks at least a little downwards, and a setting makes it fail every change of
// state with an error (to test the error paths).
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"

namespace engine::ar {

enum class InstantTrackingState { Initializing = 0, Tracking = 1 };
const char* ToString(InstantTrackingState s);

class InstantTracker : public Component {
  ENGINE_COMPONENT(InstantTracker)
 public:
  // The device camera, and the object anchored where tracking starts.
  Ref<Camera> deviceCamera;
  Ref<Transform> trackable;
  // How far ahead of the device the anchor lands (metres along the floor).
  float anchorDistance = 1.5f;

  Event<InstantTrackingState> OnStateChanged;
  Event<InstantTrackingState, const std::string&> OnFailedStateChange;
  Event<const std::string&> OnError;
  Event<> OnTargetsLoaded;

  InstantTrackingState state() const { return state_; }
  float deviceHeightAboveGround() const { return height_; }
  void SetDeviceHeightAboveGround(float metres) { height_ = metres; }
  // Initialising, and enough of the floor seen.
  bool CanStartTracking() const;
  // Asks for a change of state; a refused change raises OnFailedStateChange (and OnError).
  void SetState(InstantTrackingState requested);

  void OnEnable() override;
  void VisitFields(Fields& f) override {
    f("deviceCamera", deviceCamera)("trackable", trackable)("anchorDistance", anchorDistance);
  }

 private:
  void Fail(InstantTrackingState requested, const std::string& message);
  void Anchor();
  InstantTrackingState state_ = InstantTrackingState::Initializing;
  float height_ = 1.0f;
  int64_t enabledFrame_ = 0;
};

}  // namespace engine::ar
