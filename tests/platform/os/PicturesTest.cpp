// The pictures folder from a temporary home with and without the desktop's user-dirs.dirs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/os/Pictures.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a fresh home folder with an empty .config. PicturesFolder is asked again after
// the file or the environment has changed, so it must not keep an earlier answer.
class Pictures : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME"})
      if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
    home = fs::temp_directory_path() / ("pictures-home-" + std::to_string(std::random_device()()));
    fs::create_directories(home / ".config");
    setenv("HOME", home.c_str(), 1);
    // A value from the user's session would lead the lookup away from the temporary .config.
    unsetenv("XDG_CONFIG_HOME");
  }
  void TearDown() override {
    // A variable that was not set has no entry in saved_, so it is removed first and put back only
    // if it had a value.
    unsetenv("XDG_CONFIG_HOME");
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
    std::error_code ec;
    fs::remove_all(home, ec);
  }
  void UserDirs(const fs::path& folder, const std::string& text) {
    fs::create_directories(folder);
    std::ofstream(folder / "user-dirs.dirs") << text;
  }

  fs::path home;

 private:
  std::vector<std::pair<std::string, std::string>> saved_;
};

// $HOME is replaced only as a whole name, so "$HOMEFOO/x" is refused and home's Pictures folder is
// used. A trailing slash is dropped: "/data/shots/" gives "/data/shots".
TEST_F(Pictures, UserDirsDecideElseThePicturesFolderOfHome) {
  const std::string h = home.string();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", h + "/Pictures"},
      {"XDG_DESKTOP_DIR=\"$HOME/Plocha\"\nXDG_PICTURES_DIR=\"$HOME/Obrázky\"\n", h + "/Obrázky"},
      {"# comment\n  XDG_PICTURES_DIR=\"/data/shots/\"  \n", "/data/shots"},
      {"XDG_PICTURES_DIR=\"$HOME/\"\n", h + "/Pictures"},      // set to home: no pictures folder of its own
      {"XDG_PICTURES_DIR=\"relative/x\"\n", h + "/Pictures"},  // not a path the desktop writes
      {"XDG_PICTURES_DIR=$HOME/unquoted\n", h + "/Pictures"},
      {"XDG_PICTURES_DIR=\"$HOMEFOO/x\"\n", h + "/Pictures"},
  };
  for (const auto& [text, expected] : cases) {
    // Without this, the file of the previous case would still answer; an empty text means no file
    // at all.
    fs::remove(home / ".config" / "user-dirs.dirs");
    if (!text.empty()) UserDirs(home / ".config", text);
    EXPECT_EQ(engine::os::PicturesFolder(), expected) << text;
  }
  EXPECT_EQ(engine::os::AppPicturesFolder(), h + "/Pictures/Vellmora");
}

TEST_F(Pictures, ConfigHomeIsWhereUserDirsAreRead) {
  // A decoy: this file must be passed over once XDG_CONFIG_HOME names another folder.
  UserDirs(home / ".config", "XDG_PICTURES_DIR=\"$HOME/Wrong\"\n");
  UserDirs(home / "cfg", "XDG_PICTURES_DIR=\"$HOME/Right\"\n");
  setenv("XDG_CONFIG_HOME", (home / "cfg").c_str(), 1);
  // Only the place of the file moves; $HOME inside it still means the home folder and not cfg.
  EXPECT_EQ(engine::os::PicturesFolder(), (home / "Right").string());
}

}  // namespace
