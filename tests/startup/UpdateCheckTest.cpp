// The update check: the installed build number against the one the configuration announces, and
// the update page of the interface that leads to the store.
#include "tests/startup/AppStartupFixture.h"

#include "platform/os/Browser.h"
#include "startup/UpdateManager.h"

namespace startuptest {
namespace {

// A build is up to date when installed >= announced, and only if both texts are whole numbers.
// Whitespace around a number and one leading sign are accepted. Two signs, trailing letters, dots,
// an empty text and 2147483648, one above the largest 32-bit int, are not numbers and ask for the
// update.
TEST(UpdateCheck, OnlyWholeNumbersCompareAndAnythingElseAsksForTheUpdate) {
  struct Case {
    const char* installed;
    const char* announced;
    bool upToDate;
    bool numbers;
  };
  const Case cases[] = {
      {"12", "12", true, true},     {" +12\t", "12", true, true},
      {"12", "11", true, true},     {"11", "12", false, true},
      {"-3", "-4", true, true},     {"1.2.0", "1", false, false},
      {"12", "", false, false},     {"12", "2147483648", false, false},
      {"12", "+-12", false, false}, {"12", "12a", false, false},
      {"", "1", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.installed) + " / " + c.announced);
    // One capture per case, so a warning from an earlier pair cannot satisfy this one.
    engine::LogCapture cap;
    EXPECT_EQ(UpdateManager::IsUpToDate(c.installed, c.announced), c.upToDate);
    EXPECT_EQ(cap.Has("[UPDATEMANAGER]: version strings are not numbers"), !c.numbers);
  }
  engine::LogCapture cap;
  UpdateManager::IsUpToDate(" 7", "+12");
  // The log shows the parsed values, without the space and the sign.
  EXPECT_TRUE(cap.Has("7 >= 12"));
}

class UpdatePage : public AppStartup {
 public:
  void SetUp() override {
    AppStartup::SetUp();
    Client::Deployment::IOSStoreURL = "https://apps.example/vellmora";
    Media("translation_manifest", "[]");
  }
  void TearDown() override {
    // EndAppTest does not reset the store address, so it is cleared here.
    Client::Deployment::IOSStoreURL.clear();
    AppStartup::TearDown();
  }
  engine::GameObject* Page() { return Ui()->UpdatePage->gameObject(); }
};

TEST_F(UpdatePage, ShowsWhenTheConfigurationAnnouncesANewerBuildAndOpensTheStore) {
  // Written before Start(), which fetches it. Both platforms announce the same number, so the test
  // does not depend on which one is read.
  WriteFile(content / "remote-config.json",
            R"({"ServerIP": "x", "ShowroomID": "sr1", "IOSVersion": "1000000", "AndroidVersion": "1000000"})");
  engine::LogCapture cap;
  Start();
  engine::Player::Step(0.01f);  // the interface scene is built
  EXPECT_FALSE(Page()->activeSelf());
  ASSERT_TRUE(LanguagePicked());  // start-up went on
  EXPECT_TRUE(Page()->activeSelf());
  EXPECT_TRUE(cap.Has("1 >= 1000000"));
  EXPECT_EQ(Ui()->updateStoreUrl(), "https://apps.example/vellmora");
  // Only logs the address, so no browser opens and the log can be checked.
  engine::os::SetUrlOpening(engine::os::UrlOpening::LogOnly);
  Ui()->UpdatePage->onClick.Invoke();
  EXPECT_TRUE(cap.Has("[OS] open URL: https://apps.example/vellmora"));
}

// Uses the fixture's own configuration. The installed build 1 equals the announced 1, and equal
// counts as up to date.
TEST_F(UpdatePage, StaysHiddenForAnUpToDateBuild) {
  engine::LogCapture cap;
  Start();
  ASSERT_TRUE(LanguagePicked());
  EXPECT_TRUE(cap.Has("1 >= 1"));
  EXPECT_FALSE(Page()->activeSelf());
}

}  // namespace
}  // namespace startuptest
