/*
 * Turns a link into a car selection. The launch link, later activations and the F5 and F6 keys all
 * go through OnDeepLink, which logs a standard exception from Handle instead of letting it reach
 * the caller. Handle tests length, prefix, repetition and number in that order, and a link that
 * passes saves the tutorial flag and reaches the state manager as a car id.
 */
#include "showroom/DeeplinkManager.h"

#include <cctype>
#include <cstdint>
#include <exception>
#include <optional>

#include "core/Hub.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/os/DeepLinks.h"
#include "platform/storage/Preferences.h"
#include "showroom/StateManager.h"

namespace {

// The text as it may be logged: control characters (line breaks, escapes) become '?'.
std::string Printable(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return out;
}

// The scheme is compared without regard to case, the rest exactly.
bool HasPrefix(const std::string& url, const std::string& prefix) {
  if (url.size() < prefix.size()) return false;
  const size_t scheme = prefix.find("://");
  for (size_t i = 0; i < prefix.size(); ++i) {
    const char a = url[i], b = prefix[i];
    const bool same = i < scheme
                          ? std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b))
                          : a == b;
    if (!same) return false;
  }
  return true;
}

// A 32-bit signed decimal integer, with an optional sign and surrounding spaces.
std::optional<int32_t> ParseInt32(const std::string& text) {
  size_t i = 0, end = text.size();
  while (i < end && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  while (end > i && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  bool negative = false;
  if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == end) return std::nullopt;
  int64_t value = 0;
  for (; i < end; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    value = value * 10 + (text[i] - '0');
    // Stopping here keeps value far from the 64-bit limit however many digits follow. 2147483648
    // itself must pass, because with a minus sign it is INT32_MIN; without one the range check
    // below rejects it.
    if (value > int64_t{2147483648}) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
  return static_cast<int32_t>(value);
}

}  // namespace

void DeeplinkManager::Start() {
  engine::Ref<DeeplinkManager> self(this);
  // The handler goes through a checked reference, so a call after the component is gone does
  // nothing.
  activation_ = engine::os::DeepLinks::OnActivated().Add([self](const std::string& url) {
    if (self) self->OnDeepLink(url);
  });
  if (!engine::os::DeepLinks::LaunchURL().empty()) OnDeepLink(engine::os::DeepLinks::LaunchURL());
}

void DeeplinkManager::OnDestroy() { engine::os::DeepLinks::OnActivated().Remove(activation_); }

void DeeplinkManager::Update() {
  if (engine::Input::GetKeyDown(engine::KeyCode::F5)) OnDeepLink(exampleLinkF5);
  if (engine::Input::GetKeyDown(engine::KeyCode::F6)) OnDeepLink(exampleLinkF6);
}

void DeeplinkManager::OnDeepLink(const std::string& url) {
  try {
    Handle(url);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("ERROR while parsing deep link: \n") + e.what() + "\n");
  }
}

void DeeplinkManager::Handle(const std::string& url) {
  engine::Log::Info("[LINK] DeepLink: " + Printable(url));
  if (url.size() < Prefix.size()) return;
  if (!HasPrefix(url, Prefix)) {
    engine::Log::Warning("[LINK] not a link to a car; ignored");
    return;
  }
  const float now = engine::Time::realtimeSinceStartup;
  // The whole text must match, so another car's link inside the window is still handled. A skipped
  // repeat leaves lastLinkTime_ alone: the window counts from the last link let through, not from
  // the last one seen.
  if (url == lastLink_ && now - lastLinkTime_ < kRepeatWindow) {
    engine::Log::Info("[LINK] the same link again; handled once");
    return;
  }
  lastLink_ = url;
  lastLinkTime_ = now;
  const std::string tail = url.substr(Prefix.size());
  engine::Log::Info("[LINK] " + Printable(tail));
  const std::optional<int32_t> id = ParseInt32(tail);
  if (!id) {
    engine::Log::Error("Invalid parameter: " + Printable(tail));
    return;
  }
  auto& prefs = engine::Preferences::Shared();
  prefs.SetInt("TutorialFlag", 1);
  prefs.Save();
  // The id is written out again from the number, so " +0042" selects car "42".
  if (auto* state = Platform::P::StateManager()) state->SelectOrPromiseCar(std::to_string(*id));
}
