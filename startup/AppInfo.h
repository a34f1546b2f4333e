#pragma once
// The running application, as the backend is told about it.
#include <string>

#include "platform/os/Platform.h"

namespace Client {
struct AppInfo {
  // The application's version as the platform reports it: the build number ("" when none is known).
  static std::string Version();
};
}  // namespace Client

// The device as the session request describes it.
struct Info {
  static inline std::string Platform = engine::os::SessionPlatform();
  bool EnableDevTools = false;
  bool RegisterAsDeveloper = false;
};
