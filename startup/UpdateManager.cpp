/*
 * Compares the installed build number with the one the remote configuration announces and has the
 * interface show or hide its update page. Start ties the check to OnConfigLoaded, because the
 * announced version is not known before then.
 */
#include "startup/UpdateManager.h"

#include <charconv>

#include "core/Hub.h"
#include "core/InitManager.h"
#include "platform/core/Log.h"
#include "platform/os/Platform.h"
#include "startup/AppInfo.h"
#include "startup/ConfigManager.h"
#include "ui/UIManager.h"

namespace Client {

bool ParseInt32(std::string_view text, int& out) {
  auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') {
    // from_chars takes a minus but no plus, so the plus is removed by hand; the next test keeps
    // "+-5" from being read as -5.
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return false;
  }
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  // The whole text has to be used up: "42" passes, "1.2" stops at the dot and fails, and a number
  // beyond 32 bits sets ec. After a false result, out may still have been changed.
  return ec == std::errc() && ptr == end;
}

}  // namespace Client

void UpdateManager::Awake() { Base::InstanceManifest::Register(this); }

void UpdateManager::Start() {
  engine::Ref<UpdateManager> self(this);
  Base::InitManager<Client::Stage>::AddFunction(
      [self] {
        if (self) self->CheckForUpdates();
      },
      Client::Stage::OnConfigLoaded);
}

std::pair<bool, std::string> UpdateManager::GetAppVersion() const {
  // Platforms other than Android take the iOS version and store address.
  const bool android = engine::os::PlatformName() == "Android";
  const auto& config = Client::ConfigManager::Current;
  const std::string announced = config ? (android ? config->AndroidVersion : config->IOSVersion) : std::string();
  const std::string& store = android ? AndroidStoreURL : IOSStoreURL;
  return {IsUpToDate(Client::AppInfo::Version(), announced), store};
}

bool UpdateManager::IsUpToDate(std::string_view installed, std::string_view announced) {
  int mine = 0, newest = 0;
  if (!Client::ParseInt32(installed, mine) || !Client::ParseInt32(announced, newest)) {
    engine::Log::Info("[UPDATEMANAGER]: version strings are not numbers");
    return false;
  }
  engine::Log::Infof("{} >= {}", mine, newest);
  // Installed 41 against announced 42 is out of date; 42 against 42 is current.
  return mine >= newest;
}

void UpdateManager::CheckForUpdates() {
  auto [upToDate, store] = GetAppVersion();
  if (auto* ui = Platform::P::UIManager()) ui->SetUpdatePage(!upToDate, store);
}

void UpdateManager::VisitFields(engine::Fields& f) {
  f("AndroidStoreURL", AndroidStoreURL)("IOSStoreURL", IOSStoreURL)("defaultStoreUrl", defaultStoreUrl);
}
