#pragma once
// The settings tab: the size of the media cache with a button to clear it, the language buttons,
// and the graphics quality (a selector of the quality tiers and a switch for automatic tiers).
#include <string>
#include <vector>

#include "platform/ui/Pack.h"
#include "platform/ui/Text.h"
#include "ui/Tabs.h"

namespace Platform {
class PerformanceManager;
}

struct LanguageField {
  std::string key;  // a language code, e.g. "lang_czech"
  engine::Ref<Kit::UI::Tab> tab;
  template <typename F>
  void VisitFields(F& f) {
    f("key", key)("tab", tab);
  }
};

class SettingsTab : public Kit::UI::NavbarTab {
  ENGINE_COMPONENT(SettingsTab)
 public:
  engine::Ref<engine::ui::Text> cacheText;
  engine::Ref<Kit::UI::TabPage> languagesView;
  std::vector<LanguageField> languageFields;
  engine::Ref<engine::ui::HorizontalSelector> horizontalSelector;
  engine::Ref<engine::ui::Switch> autoTierSwitch;

  // "{0:### ###.#} MB" for whole megabytes; a cache of no whole megabyte shows "0 MB".
  static std::string CacheSizeText(float megabytes);

  void ClearCache();
  void SwitchLanguage(const std::string& language);
  void SetAutoPerformance(bool state);
  void SetPerfTier(int index);
  void UpdateCacheText();
  void RebuildTierSelector();
  void MarkLanguage();
  void Refresh();

  void Initialize() override;
  // Each time the tab is shown (faded in, or at once by the bar): the cache, the tiers, the language.
  void Show() override;
  void ShowInstantly() override;
  void OnDestroy() override;
  void VisitFields(engine::Fields& f) override;

 private:
  bool rebuilding_ = false;
  engine::Ref<Platform::PerformanceManager> perf_;
  engine::EventToken tierToken_ = 0;  // the selector is being refilled: its changes are nobody's choice
};
