#pragma once
// Deployment settings: where the remote configuration lives, the product's web site and store
// pages, the type module shared with the backend, the showrooms of the shortcut keys, request
// pacing and folders. Defaults point at the devserver;
// `--settings FILE` (a JSON object) overrides any of them.
#include <string>
#include <vector>

#include "platform/ar/ARSettings.h"

namespace Client {

struct Deployment {
  static inline std::string RemoteConfigAddress = "http://127.0.0.1:8470/remote-config";
  static inline std::string RemoteConfigEnvironment;
  static inline std::string ProductWebsite = "https://www.vellmora.example/";
  static inline std::string TypeModule = "Vellmora.Client";
  // The application's pages in the two stores (empty: the product's web site).
  static inline std::string AndroidStoreURL;
  static inline std::string IOSStoreURL;
  // The showrooms that the F1 and F2 keys enter.
  static inline std::string ShortcutShowroomF1 = "showroom_main";
  static inline std::string ShortcutShowroomF2 = "showroom_city";
  // The showroom the configurator's way back leads to.
  static inline std::string ConfiguratorReturnShowroom = "showroom_main";
  // Request queue pacing (seconds between pump runs, requests in flight). The queue itself waits a
  // second between runs unless told otherwise; at that pace a hall of a dozen objects takes longer
  // to appear than a visitor waits. A twentieth of a second lets the demo hall's dozen requests
  // through in about 0.6 s on loopback while still sending requests one at a time, 20 a second.
  static constexpr float kDefaultQueueSolveSpeed = 0.05f;
  static inline float QueueSolveSpeed = kDefaultQueueSolveSpeed;
  static inline float MaxConcurrentEvents = 5;
  // The accepted ranges: at most a minute between pump runs, 1 to 1000 requests in flight.
  static constexpr double kLongestQueueSolveSpeed = 60;
  static constexpr double kMostConcurrentEvents = 1000;
  // The desktop's simulated AR device: whether the AR services are installed (else instant
  // tracking), whether the plane framework supports the device, the camera permission ("grant" or
  // "deny"), the camera's picture, and the planes it finds (each {"center": [x, y, z], "size":
  // [width, depth]} in metres) and how long after the session starts.
  static inline bool ARServicesInstalled = true;
  static inline bool ARPlaneSupport = true;
  static inline std::string CameraPermission = "grant";
  static inline std::string ARCameraPicture;
  static inline float ARPlaneDelay = 0.5f;
  static inline std::vector<engine::ar::SimPlane> ARPlanes{engine::ar::SimPlane{}};
  // Empty: the per-user defaults.
  static inline std::string CacheFolder;
  static inline std::string DataFolder;

  // Reads a settings file; false (with a logged reason) when it cannot be read or parsed, in
  // which case nothing changes. A setting of the wrong kind or out of range is refused with a
  // warning naming it, and keeps its default.
  static bool Load(const std::string& path);
  // Hands the values to the engine services that read them.
  static void Apply();
};

}  // namespace Client
