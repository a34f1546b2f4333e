#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/core/Log.h"
#include "platform/os/Browser.h"
#include "platform/os/Platform.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Sets an environment variable for the life of the object and restores it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied, because the pointer from getenv may not survive the setenv below.
    if (const char* old = std::getenv(name)) old_ = old;
    // A null value removes the variable, so a case can tell unset from empty.
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the callers pass literals.
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace

// Country, encoding and modifier do not matter: "de_AT@euro" is German. The C and POSIX locales
// count as English, while an unlisted language or no setting at all gives "Unknown".
TEST(SystemLanguage, ReadsTheLocaleInPosixOrder) {
  struct Case {
    const char* all;
    const char* messages;
    const char* lang;
    const char* expected;
  } cases[] = {
      {nullptr, nullptr, "cs_CZ.UTF-8", "Czech"}, {nullptr, nullptr, "en_GB.UTF-8", "English"},
      {nullptr, "cs_CZ", "de_DE.UTF-8", "Czech"},  // messages before the general language
      {"de_AT@euro", "cs_CZ", "cs_CZ", "German"},  // LC_ALL overrides both
      {"", nullptr, "sk_SK", "Slovak"},            // an empty setting counts as unset
      {nullptr, nullptr, "C.UTF-8", "English"},   {nullptr, nullptr, "POSIX", "English"},
      {nullptr, nullptr, "xx_YY", "Unknown"},     {nullptr, nullptr, nullptr, "Unknown"},
  };
  for (const auto& c : cases) {
    ScopedEnv all("LC_ALL", c.all), messages("LC_MESSAGES", c.messages), lang("LANG", c.lang);
    EXPECT_EQ(os::SystemLanguage(), c.expected) << (c.lang ? c.lang : "(no LANG)");
  }
}

TEST(PlatformIdentity, NamesTheLinuxDesktop) {
  EXPECT_EQ(os::PlatformName(), "LinuxPlayer");
  EXPECT_EQ(os::SessionPlatform(), "");
}

class OpenURL : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vellmora-os-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The opening mode outlasts a test, and the headless test relies on LogOnly without setting
    // it.
    os::SetUrlOpening(os::UrlOpening::LogOnly);
    fs::remove_all(dir_);
  }
  // An opener on PATH that writes its argument count and arguments into a file.
  void InstallRecordingOpener() {
    const fs::path opener = dir_ / "xdg-open";
    // The argument count comes first, so one address with a space differs from two arguments. The
    // text is written to args.tmp and then renamed, so a waiting test does not read a half-written
    // file.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" << (dir_ / "args.tmp").string()
                          << "\"\nmv \"" << (dir_ / "args.tmp").string() << "\" \"" << (dir_ / "args").string()
                          << "\"\n";
    chmod(opener.c_str(), 0755);
  }
  std::optional<std::string> WaitForArguments() {
    // Gives the opener about five seconds, as it runs in a process of its own.
    for (int i = 0; i < 500; ++i) {
      if (fs::exists(dir_ / "args")) {
        std::stringstream s;
        s << std::ifstream(dir_ / "args").rdbuf();
        return s.str();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
  }
  fs::path dir_;
};

TEST_F(OpenURL, HeadlessRunsOnlyLogTheAddress) {
  InstallRecordingOpener();
  ScopedEnv path("PATH", dir_.c_str());
  LogCapture cap;
  EXPECT_FALSE(os::OpenURL("https://www.vellmora.example/"));
  EXPECT_TRUE(cap.Has("[OS] open URL: https://www.vellmora.example/"));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(fs::exists(dir_ / "args"));
}

TEST_F(OpenURL, HandsTheAddressToTheOpenerAsOneArgumentWithoutAShell) {
  InstallRecordingOpener();
  ScopedEnv path("PATH", (dir_.string() + ":/usr/bin:/bin").c_str());
  os::SetUrlOpening(os::UrlOpening::SystemBrowser);
  // A shell would split this at the space, run touch and id, and pipe the rest. The expected
  // record is the count 1 followed by the same text unchanged.
  const std::string url = "https://h.example/a b?x=1&y=$(touch pwned);`id`|cat";
  EXPECT_TRUE(os::OpenURL(url));
  auto args = WaitForArguments();
  ASSERT_TRUE(args);
  EXPECT_EQ(*args, "1\n" + url + "\n");
  // The name is relative, so this looks in the test's working directory.
  EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(OpenURL, RefusesOptionLikeAddressesAndLogsWhenNoOpenerExists) {
  os::SetUrlOpening(os::UrlOpening::SystemBrowser);
  {
    ScopedEnv path("PATH", dir_.c_str());  // no opener here
    LogCapture cap;
    EXPECT_FALSE(os::OpenURL("https://www.vellmora.example/"));
    EXPECT_TRUE(cap.Contains("open URL: https://www.vellmora.example/"));
  }
  InstallRecordingOpener();
  ScopedEnv path("PATH", dir_.c_str());
  LogCapture cap;
  // The opener would take a leading dash for an option and not for an address.
  EXPECT_FALSE(os::OpenURL("--help"));
  EXPECT_FALSE(os::OpenURL(""));
  EXPECT_EQ(cap.Count("[OS] refusing to open the address \"--help\""), 1u);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(fs::exists(dir_ / "args"));
}
