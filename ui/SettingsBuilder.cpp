/*
 * Lays out the settings tab from top to bottom: cache, languages, quality tier and automatic
 * switch. It creates the controls and hands them to the SettingsTab, but fills in no current
 * values: the cache size, the tier names, the marked language and the switch position are set when
 * the tab refreshes on being shown. The cache, language and arrow buttons get their listeners
 * here, while the selector and the switch are connected in the tab's Initialize.
 */
#include "ui/SettingsBuilder.h"

#include "platform/ui/Build.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Pack.h"
#include "ui/PanelParts.h"
#include "ui/SettingsTab.h"

namespace ui {

using namespace engine;
using namespace engine::ui;

namespace {
const Color kPanel{0.08f, 0.09f, 0.11f, 0.9f};
const Color kAccent{0.85f, 0.62f, 0.24f, 1};
const Color kButton{0.2f, 0.3f, 0.45f, 1};
}  // namespace

SettingsTab* BuildSettings(GameObject* bar) {
  RectTransform* rt = parts::Pane(bar, "Settings", {0, 0.08f}, {0.6f, 1});
  rt->gameObject()->AddComponent<CanvasGroup>();
  Frosted(rt, kPanel);
  auto* tab = rt->gameObject()->AddComponent<SettingsTab>();
  // The same share as the pane's right anchor above.
  tab->widthPercentage = 0.6f;
  tab->fadeTime = 0.25f;
  GameObject* go = rt->gameObject();

  parts::Localized(go, "Title", {0.06f, 0.93f}, {0.94f, 0.99f}, "settings_title", 44);

  // The cache.
  parts::Label(go, "CacheLabel", {0.06f, 0.86f}, {0.6f, 0.91f}, 32)->SetText("Mezipaměť / Cache");
  tab->cacheText.Reset(parts::Label(go, "CacheSize", {0.6f, 0.86f}, {0.94f, 0.91f}, 34, TextAnchor::MiddleRight));
  tab->cacheText->SetColor(kAccent);
  Button* clear =
      parts::LocalizedButton(go, "ClearCache", {0.06f, 0.79f}, {0.94f, 0.85f}, "settings_clear_cache", kButton);
  clear->onClick.AddListener([tab] { tab->ClearCache(); });

  // The languages: a button each, with a mark under the current one.
  parts::Localized(go, "LanguageLabel", {0.06f, 0.71f}, {0.94f, 0.76f}, "settings_language", 32);
  RectTransform* marks = parts::Pane(go, "LanguageMarks", {0.06f, 0.62f}, {0.94f, 0.70f});
  marks->gameObject()->AddComponent<CanvasGroup>();
  // The marks are tabs of this page, so that MarkLanguage can bring up the current one with a
  // single Switch call.
  auto* view = marks->gameObject()->AddComponent<Kit::UI::TabPage>();
  view->fadeTime = 0.15f;
  const struct {
    const char* key;
    // The two halves leave a gap of 0.02 between the buttons.
    float left, right;
  } languages[] = {{"lang_czech", 0, 0.49f}, {"lang_english", 0.51f, 1}};
  // Each key has three uses: it names the caption's translation, is passed to SwitchLanguage, and
  // is compared with the manager's current language. A key that differs from the manager's own
  // code would never get its mark.
  for (const auto& l : languages) {
    Button* b = parts::LocalizedButton(marks->gameObject(), std::string("Button ") + l.key, {l.left, 0.12f},
                                       {l.right, 1}, l.key, kButton);
    // Captured by value, since the loop variable and its table are gone when a tap arrives.
    const std::string key = l.key;
    b->onClick.AddListener([tab, key] { tab->SwitchLanguage(key); });
    // The mark takes the lowest tenth of the row and the button starts at 0.12, so they do not
    // overlap.
    RectTransform* mark = parts::Pane(marks->gameObject(), std::string("Mark ") + l.key, {l.left, 0}, {l.right, 0.1f});
    mark->gameObject()->AddComponent<CanvasGroup>();
    Fill(mark, kAccent)->raycastTarget = false;
    auto* markTab = mark->gameObject()->AddComponent<Kit::UI::Tab>();
    markTab->fadeTime = 0.15f;
    markTab->tabPage.Reset(view);
    // A mark goes into two lists: the page's, for switching, and the tab's languageFields, for
    // finding it by key.
    view->tabs.emplace_back(markTab);
    tab->languageFields.push_back({key, engine::Ref<Kit::UI::Tab>(markTab)});
  }
  tab->languagesView.Reset(view);

  // The quality: the tier selector and the automatic switch.
  parts::Localized(go, "QualityLabel", {0.06f, 0.53f}, {0.94f, 0.58f}, "settings_quality", 32);
  RectTransform* row = parts::Pane(go, "TierSelector", {0.06f, 0.45f}, {0.94f, 0.52f});
  Fill(row, {1, 1, 1, 0.08f});
  auto* selector = row->gameObject()->AddComponent<HorizontalSelector>();
  // The arrows stop at the first and last tier. The selector has no items yet; RebuildTierSelector
  // adds them.
  selector->loopSelection = false;
  selector->label.Reset(parts::Label(row->gameObject(), "Tier", {0.2f, 0}, {0.8f, 1}, 34, TextAnchor::MiddleCenter));
  Button* previous = parts::CaptionButton(row->gameObject(), "Previous", {0, 0}, {0.18f, 1}, "<", kButton, 40);
  Button* next = parts::CaptionButton(row->gameObject(), "Next", {0.82f, 0}, {1, 1}, ">", kButton, 40);
  previous->onClick.AddListener([selector] { selector->PreviousClick(); });
  next->onClick.AddListener([selector] { selector->ForwardClick(); });
  tab->horizontalSelector.Reset(selector);

  parts::Localized(go, "AutoLabel", {0.06f, 0.36f}, {0.7f, 0.43f}, "settings_auto_quality", 32);
  RectTransform* toggle = parts::Pane(go, "AutoTier", {0.74f, 0.37f}, {0.94f, 0.42f});
  Image* off = Fill(toggle, {0.3f, 0.3f, 0.32f, 1});
  RectTransform* knob = parts::Pane(toggle->gameObject(), "On", {0, 0}, {1, 1});
  Image* on = Fill(knob, kAccent);
  // This image covers the whole toggle and must not catch the taps meant for the switch under it.
  on->raycastTarget = false;
  auto* sw = toggle->gameObject()->AddComponent<Switch>();
  sw->onGraphic.Reset(on);
  sw->offGraphic.Reset(off);
  tab->autoTierSwitch.Reset(sw);
  return tab;
}

}  // namespace ui
