// Whole runs of the visitor's browsing: opened by a link to the Tucson of the demo hall, the car list
// is brought in from the side column, a brand and a model are chosen and a card opens its page; a
// photo is saved into the pictures folder of a temporary home; the settings show and clear the
// cache and switch to English; and the financing enquiry is filled with typed text, refused with a
// bad e-mail address and sent once corrected, which the devserver keeps as one mail file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/HallRun.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Child;

// Width and height from a PNG file's header; zeros when it is not one.
std::pair<int, int> PngSize(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<unsigned char> head(24);
  in.read(reinterpret_cast<char*>(head.data()), 24);
  if (in.gcount() < 24 || head[1] != 'P' || head[2] != 'N' || head[3] != 'G') return {0, 0};
  auto be = [&](int at) { return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
  return {be(16), be(20)};
}

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class Browse : public e2e::HallRun {
 protected:
  void SetUp() override {
    HallRun::SetUp();
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", "cs_CZ.UTF-8", 1);
    fs::create_directories(root / "home");
    ASSERT_TRUE(StartServer({}, {}, {{"productWebsite", "https://dealer.example/"}}, {"--mail", (root / "mail").string()}));
  }
  // A headless run (1080 x 1920) with a temporary home, opened by a link to the Tucson: the start
  // control enters its hall once the language is in.
  std::unique_ptr<Child> Run(const std::string& script) {
    setenv("HOME", (root / "home").c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    return HallRun::Run(e2e::Enter() + script,
                        {"--frame-time", "16.667", "--dump-ui", "vellmoraapp://car?id=4817453"}, true);
  }
};

// The side column's buttons, the car list's rows and cards, the photo preview and the settings, as
// a headless run lays them out (pixels from the bottom-left corner).
constexpr const char* kOpenList = "wait log <b>SELECT</b>: car_hyundai_tucson\nwait 1\ntap 119 1660\nwait 1.5\n";

TEST_F(Browse, ListBrandModelAndCardThenAPhotoSavedThenTheSettingsClearedInEnglish) {
  const std::string home = (root / "home").string();
  // A cached media item of 2.5 MB besides what the run downloads.
  fs::create_directories(root / "cache");
  std::ofstream(root / "cache" / "p_big_photo", std::ios::binary) << std::string(2'500'000, 'x');
  auto app = Run(std::string(kOpenList) +
                 "tap 652 1743\n"  // Volkswagen
                 "wait 1.2\n"
                 "tap 904 1620\n"  // Volkswagen Passat
                 "wait 1.2\n"
                 "tap 658 1399\n"  // the first card
                 "wait 0.3\n"
                 "tap 119 1776\n"  // photo
                 "wait log [UI] OnNewImage\n"
                 "wait 0.6\n"
                 "tap 221 182\n"  // save
                 "wait log [UI] picture saved\n"
                 "tap 858 182\n"  // close the preview
                 "wait 0.6\n"
                 "tap 119 1545\n"  // settings
                 "wait 1.5\n"
                 "tap 756 1602\n"  // clear the cache
                 "wait 0.3\n"
                 "tap 901 1328\n"  // English
                 "wait 0.6\n"
                 "log script done\n"
                 "quit\n");
  ASSERT_TRUE(app->ReadUntil("[UI] shortcut brand: Hyundai", 40));
  ASSERT_TRUE(app->ReadUntil("[UI] selecting new brand Volkswagen", 10));
  ASSERT_TRUE(app->ReadUntil("[UI] selecting carlist type: Volkswagen Passat", 10));
  ASSERT_TRUE(app->ReadUntil("Open url: https://dealer.example/redirect/4817384/", 10)) << "the model's first card";
  std::string saved;
  ASSERT_TRUE(app->ReadUntil("[UI] picture saved: ", 15, &saved));
  ASSERT_TRUE(app->ReadUntil("script done", 20));
  std::string title;
  ASSERT_TRUE(app->ReadUntil("        Title [Text LocalizationText]", 10, &title)) << "the settings tab's title";
  EXPECT_EQ(app->Stop(), 0);

  // The picture: a PNG of the render size in the Vellmora folder of the home's pictures.
  const fs::path path = saved.substr(saved.find("[UI] picture saved: ") + 20);
  EXPECT_EQ(path.parent_path(), fs::path(home) / "Pictures" / "Vellmora");
  EXPECT_EQ(PngSize(path), (std::pair<int, int>{1080, 1920}));
  int pictures = 0;
  for (const auto& e : fs::directory_iterator(path.parent_path())) pictures += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(pictures, 1) << "no temporary file left beside it";

  // The settings: the cache's size, then none after clearing; the texts in English.
  std::vector<std::string> sizes;
  for (const auto& l : app->Lines())
    if (size_t at = l.find("[UI] cache size: "); at != std::string::npos) sizes.push_back(l.substr(at + 17));
  ASSERT_GE(sizes.size(), 2u);
  EXPECT_GE(std::stoi(sizes.front()), 2) << sizes.front() << ": the cached item, the downloaded car and its photos";
  EXPECT_EQ(sizes.back(), "0 MB");
  EXPECT_NE(title.find("text=\"Settings\""), std::string::npos) << title;
}

TEST_F(Browse, TheFinancingEnquiryIsRefusedWithABadAddressAndSentOnceCorrected) {
  auto app = Run(std::string(kOpenList) +
                 "tap 634 77\n"  // the enquiry tab's button
                 "wait 1.5\n"
                 "tap 955 1080\n"  // financing
                 "wait 0.3\n"
                 "tap 853 976\n"  // name
                 "wait 0.2\n"
                 "text Jana Nováková\n"
                 "tap 853 867\n"  // e-mail
                 "wait 0.2\n"
                 "text jana@example\n"
                 "tap 853 330\n"  // send
                 "wait 0.5\n"
                 "tap 853 867\n"
                 "wait 0.2\n"
                 "text .cz\n"
                 "tap 853 330\n"
                 "wait log [UI] enquiry sent\n"
                 "tap 853 330\n"  // a second tap once sent
                 "wait 1\n"
                 "log script done\n"
                 "quit\n");
  ASSERT_TRUE(app->ReadUntil("[UI] enquiry not sent: ", 40));
  ASSERT_TRUE(app->ReadUntil("[UI] enquiry sent (finances)", 20));
  ASSERT_TRUE(app->ReadUntil("script done", 20));
  EXPECT_EQ(app->Stop(), 0);
  std::vector<fs::path> mails;
  for (const auto& e : fs::directory_iterator(root / "mail"))
    if (e.is_regular_file() && e.path().filename().string().front() != '.') mails.push_back(e.path());
  ASSERT_EQ(mails.size(), 1u) << "one enquiry reached the dealer";
  const std::string mail = ReadText(mails.front());
  EXPECT_NE(mail.find("Reply-To: jana@example.cz"), std::string::npos) << mail;
  EXPECT_NE(mail.find("Jana Nováková"), std::string::npos) << mail;
  EXPECT_NE(mail.find("Hyundai Tucson"), std::string::npos) << mail;
  EXPECT_NE(mail.find("finances"), std::string::npos) << mail;
  EXPECT_NE(mail.find("https://dealer.example/redirect/4817453/"), std::string::npos) << mail;
  for (const auto& l : app->Lines()) EXPECT_EQ(l.find("emailBody"), std::string::npos) << "the body is never logged";
}

}  // namespace
