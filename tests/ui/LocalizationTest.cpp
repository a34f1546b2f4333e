/*
 * Checks how translation packages are loaded, how a language is chosen and how text elements
 * follow it. Packages go in as JSON strings, SetLanguage selects one code and raises a change, and
 * labels subscribed to it rewrite their text. Each test gets a new manager, so no package or
 * language carries over. Missing keys and unknown languages are tested as visible results, not
 * just as log lines.
 */
#include <cstdlib>

#include "UiAppFixture.h"

#include "platform/ui/Text.h"
#include "ui/LocalizationManager.h"
#include "ui/LocalizationText.h"

namespace uiapp {
namespace {

using Kit::UI::LocalizationManager;
using Kit::UI::LocalizationText;

// Both arguments are pasted in unescaped, so `members` must already be valid JSON. "lang_czech"
// with `"a": "A"` gives {"LanguageCode": "lang_czech", "Translation": {"a": "A"}}.
std::string Package(const std::string& code, const std::string& members) {
  return R"({"LanguageCode": ")" + code + R"(", "Translation": {)" + members + "}}";
}

class Localization : public AppUiTest {
 protected:
  void SetUp() override {
    AppUiTest::SetUp();
    manager = GameObject::Create("Localization")->AddComponent<LocalizationManager>();
  }
  // A text element carrying a localised text of `key`.
  LocalizationText* MakeText(const std::string& key, bool active = true) {
    GameObject* go = GameObject::Create("Label " + key, canvasGo);
    // Kept inactive while it is put together, so the label already has its key when it is first
    // enabled.
    go->SetActive(false);
    RectTransform::Of(go);
    go->AddComponent<Text>()->SetText("authored");
    auto* label = go->AddComponent<LocalizationText>();
    label->key = key;
    go->SetActive(active);
    return label;
  }
  static std::string Shown(LocalizationText* t) { return t->GetComponent<Text>()->text(); }

  LocalizationManager* manager = nullptr;
};

TEST_F(Localization, LooksKeysUpInTheCurrentLanguageOnlyAndTheFirstPackageWins) {
  ASSERT_EQ(LocalizationManager::I(), manager);
  engine::LogCapture cap;
  // Member names match without regard to case; translation keys do not.
  ASSERT_TRUE(
      manager->LoadPackage(R"({"languagecode": "lang_czech", "TRANSLATION": {"hello": "Ahoj", "seat": "Sedadlo"}})"));
  // Packages of one language merge key by key: "hello" stays "Ahoj" from the first, while "door"
  // is added from this one.
  ASSERT_TRUE(manager->LoadPackage(Package("lang_czech", R"("hello": "Nazdar", "door": "Dveře")")));
  ASSERT_TRUE(manager->LoadPackage(Package("lang_english", R"("hello": "Hello", "only_en": "English")")));
  EXPECT_TRUE(cap.Has("[TRANS] adding <b>lang_czech</b>"));
  EXPECT_EQ(cap.Count("[TRANS] adding <b>lang_czech</b>"), 2u);
  EXPECT_EQ(manager->GetTranslation("hello"), std::nullopt);  // no language yet

  manager->SetLanguage("lang_czech");
  EXPECT_TRUE(cap.Has("[TRANS] switching language to lang_czech"));
  EXPECT_TRUE(manager->HasLanguage);
  struct Case {
    const char* key;
    std::optional<std::string> expected;
  };
  // "Hello" misses because keys are case-sensitive, and "only_en" misses because a lookup does not
  // fall back to another loaded language.
  for (const Case& c : {Case{"hello", "Ahoj"}, Case{"door", "Dveře"}, Case{"seat", "Sedadlo"},
                        Case{"Hello", std::nullopt}, Case{"only_en", std::nullopt}}) {
    EXPECT_EQ(manager->GetTranslation(c.key), c.expected) << c.key;
  }
}

TEST_F(Localization, AnUnknownLanguageIsAnErrorThatNamesTheLoadedCodesAndStillRaisesTheChange) {
  int changes = 0;
  manager->OnLanguageChanged.Add([&] { ++changes; });
  {
    // The inner scope ends this capture before the second switch, so each message is matched in
    // its own log.
    engine::LogCapture cap;
    manager->SetLanguage("lang_english");  // nothing loaded at all
    EXPECT_TRUE(
        cap.Has(engine::LogLevel::Error, "[TRANS] Err: no language code such as lang_english can be found in "));
  }
  manager->LoadPackage(Package("lang_czech", R"("a": "A")"));
  manager->LoadPackage(Package("lang_german", R"("a": "A")"));
  engine::LogCapture cap;
  manager->SetLanguage("lang_slovak");
  EXPECT_TRUE(cap.Has(engine::LogLevel::Error,
                      "[TRANS] Err: no language code such as lang_slovak can be found in lang_czech, lang_german"));
  // The requested code is remembered even though it has no texts, so CurrentLanguage alone does
  // not tell whether translations exist; HasLanguage does.
  EXPECT_FALSE(manager->HasLanguage);
  EXPECT_EQ(manager->CurrentLanguage(), "lang_slovak");
  // Both failed switches raised the event, which lets labels replace texts of the former language.
  EXPECT_EQ(changes, 2);
}

TEST_F(Localization, AutodetectionPicksCzechForCzechDevicesAndEnglishForEveryOtherLanguage) {
  const char* saved = std::getenv("LANG");
  // Copied because the pointer from getenv may become invalid once setenv changes the variable.
  std::string restore = saved ? saved : "";
  // These two take precedence over LANG in the usual locale rules and would hide the values set
  // below.
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  struct Case {
    const char* lang;
    const char* code;
  };
  for (const Case& c : {Case{"cs_CZ.UTF-8", "lang_czech"}, Case{"sk_SK.UTF-8", "lang_english"},
                        Case{"de_DE", "lang_english"}, Case{"C", "lang_english"}, Case{"", "lang_english"}}) {
    setenv("LANG", c.lang, 1);
    // No package is loaded here, so only the chosen code is compared.
    manager->AutodetectLanguage();
    EXPECT_EQ(manager->CurrentLanguage(), c.code) << c.lang;
  }
  if (saved) setenv("LANG", restore.c_str(), 1);
  else unsetenv("LANG");
}

TEST_F(Localization, BodiesThatAreNoPackageAreRefusedAndAddNothing) {
  struct Case {
    const char* name;
    std::string body;
    const char* line;
  };
  // One text of the wrong kind refuses its whole package, and a missing code has a message of its
  // own.
  const Case cases[] = {
      {"empty", "", "[TRANS] ERR: translation is empty"},
      {"not JSON", "<html>502</html>", "[TRANS] ERR: translation package refused"},
      {"null", "null", "[TRANS] ERR: translation package refused"},
      {"a list", R"(["lang_czech"])", "[TRANS] ERR: translation package refused"},
      {"texts of the wrong kind", R"({"LanguageCode": "lang_czech", "Translation": {"a": 1}})",
       "[TRANS] ERR: translation package refused"},
      {"no code", R"({"Translation": {"a": "A"}})", "[TRANS] ERR: translation package has no LanguageCode"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::LogCapture cap;
    EXPECT_FALSE(manager->LoadPackage(c.body));
    EXPECT_TRUE(cap.Has(engine::LogLevel::Error, c.line));
  }
  // Checked after the whole table, so a refused body that left even an empty language entry behind
  // would show up here.
  EXPECT_TRUE(manager->localizations.empty());

  // Broken UTF-8 inside a text reads as a replacement character; the package is kept.
  ASSERT_TRUE(manager->LoadPackage(Package("lang_czech", "\"a\": \"x\xC3(y\"")));
  manager->SetLanguage("lang_czech");
  // 0xC3 announces a two-byte character, but "(" cannot continue it. Only the stray byte becomes
  // U+FFFD (EF BF BD); the bracket survives.
  EXPECT_EQ(manager->GetTranslation("a"), "x\xEF\xBF\xBD(y");
}

TEST_F(Localization, TextsFollowEveryLanguageChangeAlsoWhileHidden) {
  manager->LoadPackage(Package("lang_czech", R"("title": "Vítejte")"));
  manager->LoadPackage(Package("lang_english", R"("title": "Welcome")"));
  LocalizationText* shown = MakeText("title");
  LocalizationText* hidden = MakeText("title");
  LocalizationText* missing = MakeText("no_such_key");
  Frames(1);
  // Before the first language the texts keep what the scene gave them.
  EXPECT_EQ(Shown(shown), "authored");
  EXPECT_EQ(Shown(missing), "authored");

  // Hidden after it was enabled once, so it must stay subscribed while inactive.
  hidden->gameObject()->SetActive(false);
  engine::LogCapture cap;
  manager->SetLanguage("lang_czech");
  EXPECT_EQ(Shown(shown), "Vítejte");
  EXPECT_EQ(Shown(hidden), "Vítejte");
  // A missing key is shown as the key itself in a colour tag, which makes it stand out on screen;
  // plainText gives it without the markup.
  EXPECT_EQ(Shown(missing), "<color=#f0f>no_such_key</color>");
  EXPECT_EQ(missing->GetComponent<Text>()->plainText(), "no_such_key");
  EXPECT_TRUE(cap.Has("[TRANS] - missing key / language - no_such_key"));

  // With an unknown language every lookup misses, so even labels translated a moment ago fall back
  // to their key.
  manager->SetLanguage("lang_klingon");
  EXPECT_EQ(Shown(shown), "<color=#f0f>title</color>");
  EXPECT_EQ(Shown(hidden), "<color=#f0f>title</color>");
  manager->SetLanguage("lang_english");
  EXPECT_EQ(Shown(shown), "Welcome");
  hidden->gameObject()->SetActive(true);
  EXPECT_EQ(Shown(hidden), "Welcome");

  // The new key is looked up at once, without a language change or a frame in between.
  shown->ChangeTextKey("no_such_key");
  EXPECT_EQ(Shown(shown), "<color=#f0f>no_such_key</color>");
}

TEST_F(Localization, ATextEnabledAfterTheLanguageWasChosenShowsItsTranslationAtOnce) {
  manager->LoadPackage(Package("lang_english", R"("title": "Welcome")"));
  manager->SetLanguage("lang_english");
  // The language was set before the label existed, so the text can only come from the lookup made
  // on enabling.
  EXPECT_EQ(Shown(MakeText("title")), "Welcome");
}

TEST_F(Localization, ApplyRunsATenthOfASecondAfterATranslationAndNotForADestroyedText) {
  manager->LoadPackage(Package("lang_english", R"("title": "Welcome")"));
  LocalizationText* kept = MakeText("title");
  LocalizationText* gone = MakeText("title");
  int keptApplied = 0, goneApplied = 0;
  kept->OnApply = [&] { ++keptApplied; };
  gone->OnApply = [&] { ++goneApplied; };
  manager->SetLanguage("lang_english");
  // 0.05 seconds is half the delay, so nothing may have been applied yet. The three frames after
  // the destruction bring the total to 0.2.
  Frames(1, 0.05f);
  EXPECT_EQ(keptApplied, 0);
  // Destroyed while its apply is still waiting; that call must be dropped with the object.
  Object::DestroyImmediate(gone->gameObject());
  Frames(3, 0.05f);
  EXPECT_EQ(keptApplied, 1);
  EXPECT_EQ(goneApplied, 0);
  // Choosing the same language again still raises the change, so the remaining label applies a
  // second time.
  manager->SetLanguage("lang_english");  // the destroyed text is no longer subscribed
  Frames(3, 0.05f);
  EXPECT_EQ(keptApplied, 2);
}

}  // namespace
}  // namespace uiapp
