/*
 * Tells which platform the build is for, in two vocabularies, and which language the user reads.
 * The platform names are picked by the preprocessor, so each build holds just one of each. The
 * language is worked out anew per call: LocaleSetting picks one environment variable and
 * SystemLanguage cuts it down to a language code and looks that up.
 */
#include "platform/os/Platform.h"

#include <cctype>
#include <cstdlib>
#include <string_view>

namespace engine::os {

std::string PlatformName() {
#if defined(_WIN32)
  return "Windows";
#elif defined(__ANDROID__)
  return "Android";
#elif defined(__APPLE__) && defined(VELLMORA_IOS)
  // __APPLE__ is defined for iOS builds too, so this test has to come before the plain __APPLE__
  // one.
  return "IPhonePlayer";
#elif defined(__APPLE__)
  return "OSXPlayer";
#elif defined(__EMSCRIPTEN__)
  return "WebGLPlayer";
#else
  return "LinuxPlayer";
#endif
}

std::string SessionPlatform() {
#if defined(__ANDROID__)
  return "android";
#elif defined(__APPLE__) && defined(VELLMORA_IOS)
  return "ios";
#elif defined(__EMSCRIPTEN__)
  return "webgl";
#else
  return "";
#endif
}

namespace {

// The locale setting that decides the messages' language, as POSIX orders them.
std::string_view LocaleSetting() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // A variable set to an empty string counts as unset, and the next one is tried.
    if (value && *value) return value;
  }
  return {};
}

}  // namespace

std::string SystemLanguage() {
  std::string_view locale = LocaleSetting();
  if (locale == "C" || locale == "POSIX" || locale.starts_with("C.")) return "English";
  // The language code is what comes before the territory, the encoding or the modifier.
  std::string code;
  for (char c : locale) {
    // "pt_BR.UTF-8" stops at '_' and leaves "pt"; an empty locale leaves an empty code, which ends
    // as "Unknown".
    if (c == '_' || c == '.' || c == '@' || c == '-') break;
    code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  static constexpr struct {
    std::string_view code;
    const char* name;
  } kLanguages[] = {
      {"cs", "Czech"},      {"sk", "Slovak"},  {"en", "English"},   {"de", "German"},    {"pl", "Polish"},
      {"fr", "French"},     {"es", "Spanish"}, {"it", "Italian"},   {"hu", "Hungarian"}, {"nl", "Dutch"},
      {"pt", "Portuguese"}, {"ru", "Russian"}, {"uk", "Ukrainian"},
  };
  for (const auto& l : kLanguages)
    if (l.code == code) return l.name;
  return "Unknown";
}

}  // namespace engine::os
