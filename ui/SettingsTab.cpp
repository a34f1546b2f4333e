/*
 * Keeps the settings controls in step with the cache, the localization and the performance
 * manager. Initialize connects the listeners; every showing then runs Refresh, which reads the
 * current state again because it may have changed while the tab was hidden. User choices go the
 * other way, from a control through a setter to its manager. The rebuilding_ flag separates the
 * two directions: while the selector is being refilled, its changes are not passed on as choices.
 */
#include "ui/SettingsTab.h"

#include <cmath>
#include <optional>

#include "core/Hub.h"
#include "net/CacheManager.h"
#include "perf/PerformanceManager.h"
#include "platform/core/Log.h"
#include "platform/text/TextFormat.h"
#include "platform/ui/Layout.h"
#include "ui/LocalizationManager.h"

std::string SettingsTab::CacheSizeText(float megabytes) {
  // Negative sizes count as zero and fractions are dropped: 0.9 shows "0 MB" and 12.8 shows "12
  // MB".
  const double whole = std::floor(std::max(0.0f, megabytes));
  // The pattern writes no digit at all for zero, which would read " MB".
  if (whole < 1) return "0 MB";
  std::string text = engine::text::Format("{0:### ###.#} MB", whole);
  // The pattern pads the digit groups it has no digits for; the label shows the number alone.
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

void SettingsTab::Initialize() {
  NavbarTab::Initialize();
  if (engine::ui::HorizontalSelector* selector = horizontalSelector.get()) {
    engine::Ref<SettingsTab> self(this);
    selector->onValueChanged.AddListener([self](int index) {
      if (SettingsTab* t = self.get()) t->SetPerfTier(index);
    });
  }
  if (engine::ui::Switch* toggle = autoTierSwitch.get()) {
    engine::Ref<SettingsTab> self(this);
    toggle->onValueChanged.AddListener([self](bool on) {
      if (SettingsTab* t = self.get()) t->SetAutoPerformance(on);
    });
  }
  // The selector follows tiers changed elsewhere (automatic mode), without applying them again.
  if (auto* perf = Base::InstanceManifest::GetInstance<Platform::PerformanceManager>()) {
    // The manager and the token are kept so that OnDestroy can remove this listener again.
    perf_.Reset(perf);
    engine::Ref<SettingsTab> self(this);
    tierToken_ = perf->OnTierChanged.Add([self](int index) {
      SettingsTab* t = self.get();
      if (t && t->horizontalSelector) t->horizontalSelector->SelectItem(index);
    });
  }
}

void SettingsTab::OnDestroy() {
  // The Ref is empty if the manager went first, and then there is nothing to remove it from.
  if (Platform::PerformanceManager* perf = perf_.get()) perf->OnTierChanged.Remove(tierToken_);
  NavbarTab::OnDestroy();
}

void SettingsTab::Show() {
  NavbarTab::Show();
  Refresh();
}

// Refreshes by itself, so that a tab opened without a fade does not show old values.
void SettingsTab::ShowInstantly() {
  NavbarTab::ShowInstantly();
  Refresh();
}

void SettingsTab::Refresh() {
  UpdateCacheText();
  RebuildTierSelector();
  MarkLanguage();
}

void SettingsTab::UpdateCacheText() {
  const std::string text = CacheSizeText(Base::Cache::CacheManager::CalculateSize());
  engine::Log::Info("[UI] cache size: " + text);
  if (cacheText) cacheText->SetText(text);
}

void SettingsTab::MarkLanguage() {
  auto* lang = Kit::UI::LocalizationManager::I();
  if (!lang) return;
  for (const LanguageField& field : languageFields) {
    // Only the first field with the current key is marked. If none matches, the mark stays where
    // it was.
    if (field.key != lang->CurrentLanguage()) continue;
    engine::Log::Info(field.key);
    engine::Log::Info(engine::text::Format("[UI] setting language view with lang: {0}", field.key));
    if (languagesView && field.tab) languagesView->Switch(field.tab.get());
    return;
  }
}

void SettingsTab::ClearCache() {
  // Files of downloads still running are left in place, so those loads still finish.
  Base::Cache::CacheManager::ClearCache();
  // Measured again rather than set to zero, because files of running downloads may remain.
  UpdateCacheText();
}

void SettingsTab::SwitchLanguage(const std::string& language) {
  if (auto* lang = Kit::UI::LocalizationManager::I()) lang->SetLanguage(language);
  // The mark follows the language the manager reports, not the one asked for, so a change that did
  // not take effect is not marked.
  MarkLanguage();
}

void SettingsTab::RebuildTierSelector() {
  engine::ui::HorizontalSelector* selector = horizontalSelector.get();
  auto* perf = Base::InstanceManifest::GetInstance<Platform::PerformanceManager>();
  if (!selector || !perf) return;
  // Refilling the selector may move its index through values nobody chose; none of them is applied.
  rebuilding_ = true;
  selector->RemoveAllItems();
  auto* lang = Kit::UI::LocalizationManager::I();
  // Items are added in the order of perf->tiers, so an item's index is the tier's index. Sorting
  // or skipping tiers here would make SetPerfTier apply the wrong one.
  for (const Platform::PerformanceTier& tier : perf->tiers) {
    // A tier without a translation, or with no localization manager present, shows its own name.
    std::optional<std::string> title = lang ? lang->GetTranslation(tier.localizationKey) : std::nullopt;
    selector->CreateNewItem(title ? *title : tier.Name);
  }
  const int current = perf->GetCurrentTier();
  // An index outside the list selects nothing.
  if (current >= 0 && current < static_cast<int>(perf->tiers.size())) selector->SelectItem(current);
  selector->UpdateUI();
  // Cleared only after SelectItem and UpdateUI, which may still report changes. An early return
  // added above this line would leave SetPerfTier ignoring the user from then on.
  rebuilding_ = false;
  // The switch shows the manager's mode, without switching anything.
  if (engine::ui::Switch* toggle = autoTierSwitch.get()) toggle->SetOn(perf->AutomaticPerformance(), false);
}

void SettingsTab::SetAutoPerformance(bool state) {
  if (auto* rt = engine::ui::RectTransform::Of(gameObject()))
    engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
  if (auto* perf = Platform::P::PerformanceManager()) perf->SetAutomaticPerformance(state);
}

void SettingsTab::SetPerfTier(int index) {
  if (rebuilding_) return;
  auto* perf = Platform::P::PerformanceManager();
  // With three tiers, 0 to 2 pass and anything else is ignored.
  if (!perf || index < 0 || index >= static_cast<int>(perf->tiers.size())) return;
  perf->SetTier(index);
}

void SettingsTab::VisitFields(engine::Fields& f) {
  NavbarTab::VisitFields(f);
  f("cacheText", cacheText)("languagesView", languagesView)("languageFields", languageFields)(
      "horizontalSelector", horizontalSelector)("autoTierSwitch", autoTierSwitch);
}
