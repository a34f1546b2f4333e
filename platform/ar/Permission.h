#pragma once
// The device's camera permission. On the desktop the answer is a setting (granted unless told
// otherwise); a request is answered at once and logged.

namespace engine::ar {

class CameraPermission {
 public:
  static constexpr const char* kName = "android.permission.CAMERA";
  static bool Has();
  // Asks the user; the answer arrives while the asker waits (here: at once).
  static void Request();
};

}  // namespace engine::ar
