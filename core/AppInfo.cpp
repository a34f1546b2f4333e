/*
 * Answers from preprocessor macros, so both results are fixed at build time.
 */
#include "core/AppInfo.h"

namespace Client {

std::string AppInfo::Version() {
#ifdef VELLMORA_VERSION
  return VELLMORA_VERSION;
#else
  return "";
#endif
}

std::string AppInfo::GetPlatform() {
#if defined(_WIN32)
  return "Windows";
#elif defined(__ANDROID__)
  return "Android";
#elif defined(__APPLE__) && defined(VELLMORA_IOS)
  // This test must precede the plain __APPLE__ one, which iOS builds would match too.
  return "IPhonePlayer";
#elif defined(__APPLE__)
  return "OSXPlayer";
#elif defined(__EMSCRIPTEN__)
  return "WebGLPlayer";
#else
  return "LinuxPlayer";
#endif
}

}  // namespace Client
