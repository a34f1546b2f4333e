/*
 * Keeps translation packages grouped by language and answers lookups from the current one.
 * LoadPackage parses and checks a package, then CreateOrAdd appends it to its language. Lookups
 * search the stored packages each time, so one added after a switch counts at once. HasLanguage,
 * however, is worked out in SetLanguage, so packages should be loaded before the language is set.
 */
#include "ui/LocalizationManager.h"

#include "core/Hub.h"
#include "platform/core/Log.h"
#include "platform/os/Platform.h"
#include "platform/ui/Font.h"

namespace Kit::UI {

void LocalizationManager::Awake() {
  instance_.Reset(this);
  Base::InstanceManifest::Register(this);
}

void LocalizationManager::OnDestroy() {
  // Cleared only if it still points here, so a manager that awoke later keeps its place.
  if (instance_.get() == this) instance_.Reset();
}

bool LocalizationManager::LoadPackage(std::string_view json) {
  if (json.empty()) {
    engine::Log::Error("[TRANS] ERR: translation is empty");
    return false;
  }
  const std::string text = engine::ui::SanitizeUtf8(json);
  Localization package;
  if (ReadLocalization(text, package) != engine::json::Status::Ok) {
    // A body that is not JSON, or the JSON value null: the reader has logged why.
    engine::Log::Error("[TRANS] ERR: translation package refused");
    return false;
  }
  if (package.LanguageCode.empty()) {
    engine::Log::Error("[TRANS] ERR: translation package has no LanguageCode");
    return false;
  }
  CreateOrAdd(std::move(package));
  return true;
}

void LocalizationManager::CreateOrAdd(Localization package) {
  // Copied because the package is moved away before the log line needs the code.
  const std::string code = package.LanguageCode;
  auto it = localizations.begin();
  while (it != localizations.end() && it->first != code) ++it;
  if (it == localizations.end()) {
    localizations.emplace_back(code, std::vector<Localization>{});
    // Adding to the vector may move its elements, so the iterator is taken afresh.
    it = std::prev(localizations.end());
  }
  it->second.push_back(std::move(package));
  engine::Log::Info("[TRANS] adding <b>" + code + "</b>");
}

const std::vector<Localization>* LocalizationManager::PackagesOf(std::string_view code) const {
  for (const auto& [c, packages] : localizations)
    if (c == code) return &packages;
  return nullptr;
}

void LocalizationManager::SetLanguage(const std::string& code) {
  engine::Log::Info("[TRANS] switching language to " + code);
  // Stored even when no package has this code; lookups then find nothing until one arrives.
  // Listeners are told in either case.
  currentLanguage_ = code;
  HasLanguage = PackagesOf(code) != nullptr;
  if (!HasLanguage) {
    std::string codes;
    for (const auto& entry : localizations) codes += (codes.empty() ? "" : ", ") + entry.first;
    engine::Log::Error("[TRANS] Err: no language code such as " + code + " can be found in " + codes);
  }
  OnLanguageChanged.Invoke();
}

void LocalizationManager::AutodetectLanguage() {
  // A device set to German, for example, ends up with "lang_english".
  const std::string name = engine::os::SystemLanguage() == "Czech" ? "czech" : "english";
  SetLanguage("lang_" + name);
}

std::optional<std::string> LocalizationManager::GetTranslation(std::string_view key) const {
  const auto* packages = PackagesOf(currentLanguage_);
  if (!packages) return std::nullopt;
  // Packages are searched in the order they were added, so a later one can fill gaps but not
  // replace an earlier text.
  for (const Localization& package : *packages) {
    auto it = package.Translation.find(std::string(key));
    if (it != package.Translation.end()) return it->second;
  }
  return std::nullopt;
}

}  // namespace Kit::UI
