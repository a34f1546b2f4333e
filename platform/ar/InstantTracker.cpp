/*
 * Keeps a two-state tracker. Enabling it notes the frame and returns it to Initializing; SetState
 * then either reports a refused change through the failure events or stores the new state, places
 * the trackable and announces it. CanStartTracking gates only the move to Tracking, so going back
 * to Initializing needs no readiness.
 */
#include "platform/ar/InstantTracker.h"

#include <cmath>

#include "platform/ar/ARSettings.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"

namespace engine::ar {

const char* ToString(InstantTrackingState s) {
  return s == InstantTrackingState::Tracking ? "Tracking" : "Initializing";
}

void InstantTracker::OnEnable() {
  enabledFrame_ = Time::frameCount;
  state_ = InstantTrackingState::Initializing;
}

bool InstantTracker::CanStartTracking() const {
  if (state_ != InstantTrackingState::Initializing || !isActiveAndEnabled()) return false;
  // With the default of 10 frames, a tracker enabled in frame 100 is refused through frame 109.
  if (Time::frameCount - enabledFrame_ < SimSettings::instantReadyFrames) return false;
  const Camera* cam = deviceCamera.get();
  if (!cam) return false;
  // Degrees below the horizon the device looks.
  const Vector3 f = cam->transform()->forward();
  // Clamping keeps a rounding overshoot from making asin return NaN; a forward y of -0.5 gives 30
  // degrees.
  const float below = std::asin(std::clamp(-f.y, -1.0f, 1.0f)) * Mathf::Rad2Deg;
  return below >= SimSettings::instantMinPitch;
}

void InstantTracker::SetState(InstantTrackingState requested) {
  if (requested == state_) return;
  if (!SimSettings::instantError.empty()) {
    Fail(requested, SimSettings::instantError);
    return;
  }
  if (requested == InstantTrackingState::Tracking && !CanStartTracking()) {
    Fail(requested, "the tracker cannot start tracking yet");
    return;
  }
  state_ = requested;
  // Anchoring precedes the event, so listeners find the trackable already placed.
  if (state_ == InstantTrackingState::Tracking) Anchor();
  OnStateChanged.Invoke(state_);
}

void InstantTracker::Fail(InstantTrackingState requested, const std::string& message) {
  OnFailedStateChange.Invoke(requested, message);
  OnError.Invoke(message);
}

void InstantTracker::Anchor() {
  Transform* anchor = trackable.get();
  const Camera* cam = deviceCamera.get();
  if (!anchor || !cam) return;
  const Transform* device = cam->transform();
  Vector3 ahead = device->forward();
  ahead.y = 0;
  if (ahead.magnitude() < 1e-4f) {  // looking straight down: the top of the view is ahead
    ahead = device->up();
    ahead.y = 0;
  }
  // World forward replaces a heading too short to normalize.
  ahead = ahead.magnitude() < 1e-4f ? Vector3::forward() : ahead.normalized();
  Vector3 at = device->position() + ahead * anchorDistance;
  at.y = device->position().y - height_;
  anchor->SetPosition(at);
  anchor->SetRotation(Quaternion::LookRotation(ahead));
}

}  // namespace engine::ar
