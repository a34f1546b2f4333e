#pragma once
// The plane-detection AR framework: its availability check and session state, the session
// component that runs the tracking, and the plane manager that casts rays against the planes the
// session has estimated. The desktop stands in with a simulated device: the check takes a few
// frames and answers what the settings say, and the session finds the settings' planes a moment
// after it starts. Planes live in the space of the plane manager's object (the session origin, the
// rig), so scaling the rig scales the world the content stands in.
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Math.h"

namespace engine::ar {

enum class SessionState {
  None = 0,
  Unsupported = 1,
  CheckingAvailability = 2,
  NeedsInstall = 3,
  Installing = 4,
  Ready = 5,
  SessionInitializing = 6,
  SessionTracking = 7,
};
const char* ToString(SessionState s);

struct Pose {
  Vector3 position;
  Quaternion rotation = Quaternion::identity();
};

// The session: tracking runs while it is enabled.
class ARSession : public Component {
  ENGINE_COMPONENT(ARSession)
 public:
  // Let the session update its tracking each frame, and pace the app to the camera's frame rate.
  bool updateSession = true;
  bool matchFrameRate = false;

  // The device's state; the first call starts the availability check.
  static SessionState state();
  // The availability check has answered (ready or unsupported).
  static bool availabilityChecked();
  // Seconds the running session has tracked (0 while off).
  static float trackedSeconds();
  // Forgets the check and the session (tests).
  static void ResetDevice();

  void OnEnable() override;
  void OnDisable() override;
  void VisitFields(Fields& f) override { f("updateSession", updateSession)("matchFrameRate", matchFrameRate); }
};

// Ray casts against the planes estimated so far.
class ARPlaneManager : public Component {
  ENGINE_COMPONENT(ARPlaneManager)
 public:
  // World-space hits of the ray, nearest first; false with none. A plane is found only while a
  // session runs and once it has had time to see it.
  bool Raycast(const Ray& worldRay, std::vector<Pose>& hits) const;
  // The planes found so far, as world-space centres.
  int trackableCount() const;
};

}  // namespace engine::ar
