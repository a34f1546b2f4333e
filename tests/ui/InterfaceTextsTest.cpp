// Every text the interface scene shows through the localisation has a Czech and an English
// translation in the packages the demo content ships.
#include <set>

#include "UiAppFixture.h"

#include "platform/core/Scene.h"
#include "tools/contentgen/Translations.h"
#include "ui/LocalizationText.h"
#include "ui/MainUIScene.h"

namespace uiapp {
namespace {

TEST_F(AppUiTest, EveryLocalisedTextOfTheInterfaceHasBothTranslations) {
  SceneManager::RegisterBuilder(::ui::kMainUISceneName, ::ui::BuildMainUIScene);
  ASSERT_TRUE(SceneManager::LoadSceneNow(::ui::kMainUISceneName, LoadSceneMode::Additive));
  std::set<std::string> keys;
  for (auto* text : SceneManager::FindObjectsOfType<Kit::UI::LocalizationText>(true)) keys.insert(text->key);
  EXPECT_GE(keys.size(), 5u);
  std::set<std::string> translated;
  for (const auto& entry : contentgen::TranslationTable())
    if (!entry.czech.empty() && !entry.english.empty()) translated.insert(entry.key);
  for (const std::string& key : keys) EXPECT_TRUE(translated.count(key)) << key;
}

}  // namespace
}  // namespace uiapp
