/*
 * Simulates plane tracking from frame counts and elapsed time. One device record, shared by all
 * sessions, holds when the availability check began and whether a session runs; the session state
 * is worked out from it at each query. Enabling a session starts its clock, and ray casts find
 * planes only once that clock has reached the configured delay.
 */
#include "platform/ar/PlaneFramework.h"

#include <algorithm>
#include <cmath>

#include "platform/ar/ARSettings.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace engine::ar {

namespace {

// The simulated device: one availability check per run, one session at a time.
struct Device {
  int64_t checkFrame = -1;  // the frame the check began in
  bool running = false;
  float startedAt = 0;  // scaled time the session began
};

Device& TheDevice() {
  static Device device;
  return device;
}

}  // namespace

const char* ToString(SessionState s) {
  switch (s) {
    case SessionState::None: return "None";
    case SessionState::Unsupported: return "Unsupported";
    case SessionState::CheckingAvailability: return "CheckingAvailability";
    case SessionState::NeedsInstall: return "NeedsInstall";
    case SessionState::Installing: return "Installing";
    case SessionState::Ready: return "Ready";
    case SessionState::SessionInitializing: return "SessionInitializing";
    case SessionState::SessionTracking: return "SessionTracking";
  }
  return "None";
}

SessionState ARSession::state() {
  Device& d = TheDevice();
  // A check from an earlier run of the frame loop (its frame counter began again) starts anew.
  if (d.checkFrame < 0 || d.checkFrame > Time::frameCount) d.checkFrame = Time::frameCount;
  // With the default of 3, a check begun in frame 20 is pending through frame 22 and answers in
  // frame 23.
  if (Time::frameCount - d.checkFrame < SimSettings::availabilityFrames) return SessionState::CheckingAvailability;
  if (!SimSettings::planeSupported) return SessionState::Unsupported;
  if (!d.running) return SessionState::Ready;
  // In the frame a session starts, its clock still reads 0, which counts as initializing.
  return trackedSeconds() > 0 ? SessionState::SessionTracking : SessionState::SessionInitializing;
}

bool ARSession::availabilityChecked() {
  const SessionState s = state();
  return s != SessionState::CheckingAvailability && s != SessionState::None;
}

float ARSession::trackedSeconds() {
  const Device& d = TheDevice();
  return d.running ? std::max(0.0f, Time::time - d.startedAt) : 0.0f;
}

void ARSession::ResetDevice() { TheDevice() = Device{}; }

void ARSession::OnEnable() {
  Device& d = TheDevice();
  // This query also begins the availability check if nothing has asked before.
  if (state() == SessionState::Unsupported) return;
  d.running = true;
  d.startedAt = Time::time;
}

void ARSession::OnDisable() { TheDevice().running = false; }

bool ARPlaneManager::Raycast(const Ray& worldRay, std::vector<Pose>& hits) const {
  hits.clear();
  if (trackableCount() == 0) return false;
  const Transform* origin = transform();
  const Vector3 o = origin->InverseTransformPoint(worldRay.origin);
  // Transforming two points and subtracting carries the rig's scale into the direction, so it is
  // left unnormalized: at scale 2 a unit ray becomes 0.5 long.
  const Vector3 d = origin->InverseTransformPoint(worldRay.origin + worldRay.direction) - o;
  // The planes are level in session space, so a ray without vertical motion would divide by almost
  // zero below.
  if (std::fabs(d.y) < 1e-6f) return false;
  struct Hit {
    float distance;
    Pose pose;
  };
  std::vector<Hit> found;
  for (const SimPlane& plane : SimSettings::planes) {
    const float t = (plane.center.y - o.y) / d.y;
    if (!(t > 0)) continue;
    const Vector3 local = o + d * t;
    // Sizes are full extents and edges count: a 6 by 6 plane at the origin accepts x and z from -3
    // to 3.
    if (std::fabs(local.x - plane.center.x) > plane.size.x * 0.5f ||
        std::fabs(local.z - plane.center.z) > plane.size.y * 0.5f)
      continue;
    const Vector3 world = origin->TransformPoint(local);
    // Distance is measured in world space, which keeps the sort in world units under a scaled rig.
    found.push_back({Vector3::Distance(world, worldRay.origin), {world, origin->rotation()}});
  }
  std::sort(found.begin(), found.end(), [](const Hit& a, const Hit& b) { return a.distance < b.distance; });
  for (const Hit& h : found) hits.push_back(h.pose);
  return !hits.empty();
}

int ARPlaneManager::trackableCount() const {
  // The second test matters when the delay is 0: without it, planes would be reported with no
  // session running.
  if (ARSession::trackedSeconds() < SimSettings::planeDelay || ARSession::trackedSeconds() <= 0) return 0;
  return static_cast<int>(SimSettings::planes.size());
}

}  // namespace engine::ar
