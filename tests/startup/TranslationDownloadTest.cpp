// The start-up's translation download: the cover stays until every package has arrived or failed,
// packages are handed over in the order of the manifest, and no manifest leaves the app stuck.
#include "tests/startup/AppStartupFixture.h"

namespace startuptest {
namespace {

using engine::LogLevel;

std::string Package(const std::string& code, const std::string& members) {
  return R"({"LanguageCode": ")" + code + R"(", "Translation": {)" + members + "}}";
}

class TranslationDownload : public AppStartup {};

TEST_F(TranslationDownload, TheCoverStaysUntilThePackagesAreInThenLiftsAndStopsBlocking) {
  Media("translation_manifest", R"(["cs_1", "cs_2"])");
  Media("cs_1", Package("lang_czech", R"("start_welcome": "Vítejte")"));
  Media("cs_2", Package("lang_czech", R"("start_enter_showroom": "Vstoupit")"));
  engine::LogCapture cap;
  Start();
  engine::Player::Step(0.01f);  // the platform manager's first frame
  EXPECT_FLOAT_EQ(Cover()->alpha(), 1);
  EXPECT_TRUE(Cover()->blocksRaycasts);
  ASSERT_TRUE(StepUntil([] { return Platform::PlatformManager::IsAuthorized(); }));
  EXPECT_TRUE(Cover()->blocksRaycasts);

  ASSERT_TRUE(LanguagePicked());
  EXPECT_EQ(Localization()->CurrentLanguage(), "lang_czech");
  EXPECT_TRUE(Localization()->HasLanguage);
  EXPECT_FALSE(Cover()->blocksRaycasts);  // at once; the fade follows
  StepFor(1.2);
  EXPECT_FLOAT_EQ(Cover()->alpha(), 0);
  EXPECT_EQ(Localization()->GetTranslation("start_enter_showroom"), "Vstoupit");
  // The start screen's texts came through the localisation.
  const std::string dump = engine::ui::DumpTree();
  EXPECT_NE(dump.find("text=\"Vítejte\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("text=\"Vstoupit\""), std::string::npos) << dump;
}

TEST_F(TranslationDownload, EveryManifestEndsWithALanguageAndTheCoverLifted) {
  struct Case {
    const char* name;
    const char* manifest;  // nullptr: none on the server
    const char* error;     // nullptr: no error line
    std::vector<std::string> codes;
  };
  const Case cases[] = {
      {"empty list", "[]", nullptr, {}},
      {"no manifest", nullptr, "[TRANS]: ERR: translation manifest can't be downloaded", {}},
      {"not a list",
       R"({"packages": ["cs"]})",
       "[TRANS]: ERR: translation manifest is not a list of package names",
       {}},
      {"not JSON", "\xFF\xFE<html>", "[TRANS]: ERR: translation manifest is not a list of package names", {}},
      {"a package missing",
       R"(["cs", "gone", "en"])",
       "[TRANS]: ERR: package gone can't be downloaded",
       {"lang_czech", "lang_english"}},
      {"a package that is no package",
       R"(["cs", "broken"])",
       "[TRANS] ERR: translation package refused",
       {"lang_czech"}},
  };
  Media("cs", Package("lang_czech", R"("a": "A")"));
  Media("en", Package("lang_english", R"("a": "A")"));
  Media("broken", "<html>502 Bad Gateway</html>");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Forget();
    std::error_code ec;
    fs::remove(content / "media" / "translation_manifest", ec);
    if (c.manifest) Media("translation_manifest", c.manifest);
    engine::LogCapture cap;
    Start();
    ASSERT_TRUE(LanguagePicked(20));
    EXPECT_FALSE(Cover()->blocksRaycasts);
    if (c.error) {
      EXPECT_TRUE(cap.Has(LogLevel::Error, c.error));
    }
    std::vector<std::string> codes;
    for (const auto& [code, packages] : Localization()->localizations) codes.push_back(code);
    EXPECT_EQ(codes, c.codes);
    if (c.codes.empty()) {
      EXPECT_TRUE(cap.Has(LogLevel::Error, "[TRANS] Err: no language code such as lang_czech can be found in "));
    }
  }
}

TEST_F(TranslationDownload, PackagesAreHandedOverInListOrderWhateverOrderTheyArriveIn) {
  // The first package is large and every body slow, so the third arrives first; both carry "title".
  std::string filler;
  for (int i = 0; i < 600; ++i) filler += ", \"filler_" + std::to_string(i) + "\": \"" + std::string(40, 'x') + "\"";
  Media("translation_manifest", R"(["first", "second", "third"])");
  Media("first", Package("lang_czech", R"("title": "from the first")" + filler));
  Media("second", Package("lang_english", R"("title": "English")"));
  Media("third", Package("lang_czech", R"("title": "from the third", "extra": "third only")"));
  server->AddFault({.pathPrefix = "/api/cars/media", .bytesPerSecond = 80000});
  engine::LogCapture cap;
  Start();
  ASSERT_TRUE(LanguagePicked(20));
  // The download of the third package ended first ...
  auto finished = [&](const std::string& name) {
    const auto lines = cap.Texts();
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].starts_with("[N] <b>DONE</b>") && lines[i].find("name=" + name + "&") != std::string::npos) return i;
    return lines.size();
  };
  EXPECT_LT(finished("third"), finished("first"));
  EXPECT_LT(finished("first"), cap.Texts().size());
  // ... yet the first package wins the clash, as if they had come in order.
  EXPECT_EQ(Localization()->GetTranslation("title"), "from the first");
  EXPECT_EQ(Localization()->GetTranslation("extra"), "third only");
  std::vector<std::string> added;
  for (const auto& line : cap.Texts())
    if (line.starts_with("[TRANS] adding")) added.push_back(line);
  EXPECT_EQ(added, (std::vector<std::string>{"[TRANS] adding <b>lang_czech</b>", "[TRANS] adding <b>lang_english</b>",
                                             "[TRANS] adding <b>lang_czech</b>"}));
}

}  // namespace
}  // namespace startuptest
