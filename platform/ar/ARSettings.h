#pragma once
// What the desktop's stand-ins for the device's AR facilities are told: whether the AR services are
// installed and the plane framework supports this device, whether the camera may be used, the
// planes the framework finds (in the session's own space) and when, the picture the device camera
// "sees", and how the instant tracker behaves. Set from the deployment settings; tests set them
// directly.
#include <string>
#include <vector>

#include "platform/math/Math.h"

namespace engine::ar {

struct SimPlane {
  Vector3 center;      // in the session's space, metres
  Vector2 size{6, 6};  // extent along x and z
};

struct SimSettings {
  // The AR services package is installed: the plane framework can be used at all.
  static inline bool servicesInstalled = true;
  // The plane framework's availability check answers "ready" (else "unsupported").
  static inline bool planeSupported = true;
  // The camera permission is granted when asked (and already held at start when true).
  static inline bool cameraGranted = true;
  // Frames the availability check takes.
  static inline int availabilityFrames = 3;
  // Seconds of a running session before its planes are found.
  static inline float planeDelay = 0.5f;
  // The planes; by default a 6 x 6 m floor around the session's origin.
  static inline std::vector<SimPlane> planes{SimPlane{}};
  // The camera image: a PNG or JPEG file; empty or unreadable: a plain backdrop.
  static inline std::string cameraPicture;
  // Frames the instant tracker needs before it can start, and how far down the device must look
  // (degrees below the horizon).
  static inline int instantReadyFrames = 10;
  static inline float instantMinPitch = 15;
  // A message the instant tracker fails every change of state with (empty: none).
  static inline std::string instantError;

  // Back to the defaults above.
  static void Reset() {
    servicesInstalled = true;
    planeSupported = true;
    cameraGranted = true;
    availabilityFrames = 3;
    planeDelay = 0.5f;
    planes = {SimPlane{}};
    cameraPicture.clear();
    instantReadyFrames = 10;
    instantMinPitch = 15;
    instantError.clear();
  }
};

}  // namespace engine::ar
