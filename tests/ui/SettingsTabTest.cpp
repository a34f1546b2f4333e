// The settings tab: the cache size in whole megabytes, clearing it while a download still writes,
// and the mark of the current language.
#include <fstream>

#include "MediaFixture.h"
#include "core/InitManager.h"
#include "net/CacheManager.h"
#include "perf/PerfScene.h"
#include "perf/PerformanceManager.h"
#include "platform/core/Log.h"
#include "platform/storage/Preferences.h"
#include "ui/LocalizationManager.h"
#include "ui/SettingsBuilder.h"
#include "ui/SettingsTab.h"

namespace uiapp {
namespace {

// 0.999999 becoming 0 shows that the fraction is cut off and not rounded; 2.5 alone would not
// tell, since rounding halves to even gives 2 as well. From a thousand on, the digits are grouped.
TEST(SettingsCacheText, WholeMegabytesWithTheSizePatternAndZeroAsZero) {
  const struct {
    float mb;
    const char* text;
  } cases[] = {{0, "0 MB"}, {0.999999f, "0 MB"}, {2, "2 MB"}, {2.5f, "2 MB"}, {1234, "1 234 MB"}};
  for (const auto& c : cases) EXPECT_EQ(SettingsTab::CacheSizeText(c.mb), c.text) << c.mb;
}

class SettingsTest : public MediaTest {
 protected:
  // The localization manager, its two packages and the current language are ready before the tab
  // is built. The closing frame lets the tab initialise, so tests can call it directly.
  void SetUp() override {
    MediaTest::SetUp();
    lang = GameObject::Create("Localization")->AddComponent<Kit::UI::LocalizationManager>();
    for (const char* code : {"lang_czech", "lang_english"}) {
      Kit::UI::Localization package;
      package.LanguageCode = code;
      package.Translation = {{"settings_title", std::string(code) == "lang_czech" ? "Nastavení" : "Settings"}};
      lang->CreateOrAdd(package);
    }
    lang->SetLanguage("lang_czech");
    GameObject* bar = GameObject::Create("Bar", canvasGo);
    RectTransform::Of(bar)->Stretch();
    tab = ::ui::BuildSettings(bar);
    Frames(1, 0.02f);
  }
  // A stream does not create directories, so the cache root has to exist before this is called.
  // The temporary stream is closed at the end of the statement, which puts all the bytes on disk
  // before the tab measures them.
  void WriteCacheFile(const std::string& name, size_t bytes) {
    std::ofstream(fs::path(Base::Cache::CacheManager::Root()) / name, std::ios::binary) << std::string(bytes, 'x');
  }
  Kit::UI::LocalizationManager* lang = nullptr;
  SettingsTab* tab = nullptr;
};

TEST_F(SettingsTest, ShowingGivesTheCacheSizeAndClearingLeavesTheFilesOfARunningDownload) {
  fs::create_directories(Base::Cache::CacheManager::Root());
  // Together the files hold 3.7 million bytes, shown as 3 MB, and the unfinished download alone
  // holds 1.2 million, shown as 1 MB. Both figures come out the same whether a megabyte is
  // 1,000,000 or 1,048,576 bytes.
  WriteCacheFile("photo_a", 2'500'000);
  WriteCacheFile(".4f2c_download_car_x", 1'200'000);  // a download still being written
  tab->Show();
  Frames(2);
  EXPECT_EQ(tab->cacheText->text(), "3 MB");
  tab->ClearCache();
  // No frame runs between the call and this check, so ClearCache has to renew the text itself.
  EXPECT_EQ(tab->cacheText->text(), "1 MB") << "the size that remains";
  EXPECT_FALSE(fs::exists(fs::path(Base::Cache::CacheManager::Root()) / "photo_a"));
  EXPECT_TRUE(fs::exists(fs::path(Base::Cache::CacheManager::Root()) / ".4f2c_download_car_x"));
}

TEST_F(SettingsTest, TheCurrentLanguageIsMarkedAndAnUnlistedOneKeepsTheMark) {
  LogCapture log;
  tab->SwitchLanguage("lang_english");
  Frames(4);
  EXPECT_EQ(lang->CurrentLanguage(), "lang_english");
  EXPECT_TRUE(log.Has("[UI] setting language view with lang: lang_english"));
  EXPECT_EQ(tab->languagesView->current.get(), tab->languageFields[1].tab.get());
  // No package was added for this code, so the list has no entry to mark. Showing the tab must
  // then leave the mark on the English entry, the second one.
  lang->SetLanguage("lang_german");
  tab->Show();
  Frames(4);
  EXPECT_EQ(tab->languagesView->current.get(), tab->languageFields[1].tab.get());
}

TEST_F(SettingsTest, TheTierSelectorShowsTheTiersAppliesOnlyAChoiceAndFollowsTheSwitch) {
  using Stages = Base::InitManager<Client::Stage>;
  // The stages and the preferences are shared by the whole process. Both are cleared first, so
  // that neither an earlier run nor a saved tier decides where the manager starts.
  Stages::Reset();
  Stages::Initialize(Stages::GenerateStages());
  Preferences::Shared().DeleteAll();
  Platform::BuildPerfScene();
  auto* perf = Platform::P::PerformanceManager();
  ASSERT_NE(perf, nullptr);
  Player::Step(0.0f);
  Stages::InitializeStage(Client::Stage::OnStart);
  const int start = perf->GetCurrentTier();
  ASSERT_GE(start, 0);
  // The tab subscribes to the manager when it initialises: a fresh one for this manager.
  GameObject* bar = GameObject::Create("Bar 2", canvasGo);
  RectTransform::Of(bar)->Stretch();
  SettingsTab* withTiers = ::ui::BuildSettings(bar);
  Frames(1, 0.02f);
  int applied = 0;
  // The counter is attached after the tab has been built and before it is shown, so it counts what
  // showing and choosing cause.
  perf->OnTierChanged.Add([&](int) { ++applied; });

  withTiers->Show();
  // Showing a second time fills the selector again. The number of items must still equal the
  // number of tiers, so the old items may not remain.
  withTiers->Show();
  Frames(2);
  auto* selector = withTiers->horizontalSelector.get();
  ASSERT_EQ(selector->items.size(), perf->tiers.size());
  EXPECT_EQ(selector->items.front().itemTitle, perf->tiers.front().Name) << "no translation: the tier's name";
  EXPECT_EQ(selector->index(), start);
  EXPECT_EQ(applied, 0) << "showing the tab twice chose no tier";
  EXPECT_FALSE(Preferences::Shared().Has(Platform::PerformanceManager::tierKey));

  // Picks a neighbour that exists: from tier 2 it goes back to 1, from tier 0 it goes forward to
  // 1. The click has to change the manager's tier and also store it, while merely showing the tab
  // stored nothing.
  const int lower = start > 0 ? start - 1 : start + 1;
  if (lower < start) selector->PreviousClick();
  else selector->ForwardClick();
  EXPECT_EQ(perf->GetCurrentTier(), lower);
  EXPECT_EQ(Preferences::Shared().GetInt(Platform::PerformanceManager::tierKey, -1), lower);
  // An index past the last tier is ignored, and the chosen tier stays.
  withTiers->SetPerfTier(99);
  EXPECT_EQ(perf->GetCurrentTier(), lower);

  withTiers->autoTierSwitch->SetOn(true);
  EXPECT_TRUE(perf->AutomaticPerformance());
  // The mode is changed on the manager and not through the switch, so after Show the switch has to
  // have taken over the manager's state.
  perf->SetAutomaticPerformance(false);
  withTiers->Show();
  EXPECT_FALSE(withTiers->autoTierSwitch->isOn()) << "the switch shows the manager's mode";
  Stages::Reset();
}

}  // namespace
}  // namespace uiapp
