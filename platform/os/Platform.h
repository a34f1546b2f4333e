#pragma once
// What the application knows of the device it runs on: the platform's identity (as content-bundle
// and session requests name it) and the user's system language. Values are fixed per build, except
// the language, which a desktop reads from the locale environment on every call.
#include <string>

namespace engine::os {

// The platform's name as content-bundle requests carry it: "Android", "IPhonePlayer", "Windows",
// "LinuxPlayer", "OSXPlayer" or "WebGLPlayer".
std::string PlatformName();

// The platform as the session request names it: "android", "ios", "webgl", and "" for standalone
// desktop players.
std::string SessionPlatform();

// The user's interface language as an English name ("Czech", "English", "German", ...), "Unknown"
// when the device does not say or names a language this list does not know. On desktops the first
// set of LC_ALL, LC_MESSAGES and LANG decides ("cs_CZ.UTF-8" is Czech; "C" and "POSIX" are English).
std::string SystemLanguage();

}  // namespace engine::os
