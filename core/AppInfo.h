#pragma once
// The running application and platform, as the backend is told about them.
#include <string>

namespace Client {
struct AppInfo {
  // The application's version string ("" when none is known).
  static std::string Version();
  // The platform's name as content-bundle requests carry it ("Android", "IPhonePlayer",
  // "Windows", "LinuxPlayer", "OSXPlayer", "WebGLPlayer").
  static std::string GetPlatform();
};
}  // namespace Client

// The platform as the session request names it: "pc" in the editor, "android", "ios", "webgl",
// and "" for standalone desktop players.
struct Info {
  static inline std::string Platform =
#if defined(__ANDROID__)
      "android";
#elif defined(__APPLE__) && defined(VELLMORA_IOS)
      "ios";
#elif defined(__EMSCRIPTEN__)
      "webgl";
#else
      "";
#endif
  bool EnableDevTools = false;
  bool RegisterAsDeveloper = false;
};
