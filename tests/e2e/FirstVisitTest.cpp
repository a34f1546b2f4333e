// A first visit with every start-up fault at once: the newer app announced, the second translation
// package failing, a curtain missing and an object of a kind nothing builds in the second hall. The
// visitor taps the start control, then presses F1 and, 0.4 s later, F2: only the second hall stands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/ContentWithObject.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DevServerProcess.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Child;

// The texts of the name tags in the interface dump: one panel of its own per tag.
std::vector<std::string> TagLabels(const std::vector<std::string>& lines) {
  std::vector<std::string> labels;
  bool inTag = false;
  for (const auto& l : lines) {
    if (!l.empty() && l[0] != ' ') inTag = l.rfind("Panel [Canvas]", 0) == 0;
    size_t at = l.find("Label [Text]");
    size_t text = l.find("text=\"");
    if (inTag && at != std::string::npos && text != std::string::npos) {
      std::string label = l.substr(text + 6);
      labels.push_back(label.substr(0, label.rfind('"')));
    }
  }
  return labels;
}

TEST(FirstVisit, StartControlThenTwoShortcutsLeaveOnlyTheSecondHallStanding) {
  setenv("VELLMORA_CREDENTIALS", "file", 1);
  unsetenv("VELLMORA_LOG_CONSOLE");
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  setenv("LANG", "cs_CZ.UTF-8", 1);
  const fs::path root = testsupport::RunFolder("e2e-visit");
  const fs::path content = e2e::ContentWithObject(root, "showroom_city.json", e2e::StrangeObject());
  testsupport::DevServerProcess devserver;
  ASSERT_TRUE(devserver.Start(DEVSERVER_EXE, content,
                              {"--fault", "/api/cars/media name=translation_en status=500", "--fault",
                               "/api/assets/fetch name=curtain_midnight status=404"}));
  testsupport::WriteRunSettings(root, devserver.Base(), {{"remoteConfigEnvironment", "update"}});
  // The start control sits at 30 % of the height, in the middle (a headless run is 1080 x 1920).
  std::ofstream(root / "script.txt") << "wait log [TRANS] switching language\n"
                                        "wait 0.6\n"
                                        "tap 540 576\n"
                                        "wait log OnMapEnter with\n"
                                        "log shortcuts pressed\n"
                                        "key F1\n"
                                        "wait 0.4\n"
                                        "key F2\n"
                                        "wait log OnMapEnter with\n"
                                        "wait 1\n"
                                        "quit\n";
  Child app({VELLMORA_EXE, "--headless", "--quit-after", "90", "--settings", (root / "settings.json").string(),
             "--script", (root / "script.txt").string(), "--dump-ui"},
            STDERR_FILENO, true);
  ASSERT_TRUE(app.ReadUntil("[TRANS]: ERR: package translation_en can't be downloaded", 30));
  ASSERT_TRUE(app.ReadUntil("shortcuts pressed", 40)) << "the start control entered the default showroom";
  ASSERT_TRUE(
      app.ReadUntil("[Kyvo] [ShowroomManager] none doesn't have registered handler. On object (sculpture)", 30));
  ASSERT_TRUE(app.ReadUntil("DOWNLOAD: ", 30)) << "the second hall finished loading";
  std::string update, cover, loading;
  ASSERT_TRUE(app.ReadUntil("UpdatePage [", 30, &update));
  ASSERT_TRUE(app.ReadUntil("AutStopper [", 10, &cover));
  EXPECT_EQ(app.Stop(), 0);
  EXPECT_EQ(devserver.Stop(), 0);

  EXPECT_EQ(update.find("inactive"), std::string::npos) << update;
  EXPECT_NE(cover.find("alpha=0"), std::string::npos) << cover;
  EXPECT_TRUE(app.Saw("[CONTENT] curtain_midnight couldn't be downloaded"));

  // After the shortcuts: both deferred entries load the later id, and one environment stands.
  const auto& lines = app.Lines();
  size_t pressed = 0;
  while (pressed < lines.size() && lines[pressed].find("shortcuts pressed") == std::string::npos) ++pressed;
  int environments = 0, enters = 0;
  for (size_t i = pressed; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    EXPECT_EQ(l.find("[CONTENT] entering showroom showroom_main"), std::string::npos) << l;
    if (l.find("[REF] <b>CONTENT_0</b> registered") != std::string::npos) ++environments;
    if (l.find("<b>Run</b> OnMapEnter") != std::string::npos) ++enters;
    if (l.rfind("LoadingScreen [", 0) == 0 || l.find(" LoadingScreen [") != std::string::npos) loading = l;
  }
  EXPECT_EQ(environments, 1);
  EXPECT_EQ(enters, 1);
  EXPECT_NE(loading.find("alpha=0"), std::string::npos) << loading;

  // One name tag per car of the second hall, none left from the first.
  const std::vector<std::string> labels = TagLabels(lines);
  const std::set<std::string> unique(labels.begin(), labels.end());
  EXPECT_EQ(unique.size(), labels.size()) << "duplicate name tags";
  EXPECT_EQ(unique, (std::set<std::string>{"Škoda Fabia", "Toyota Corolla", "Hyundai Tucson", "Volkswagen Passat"}));
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
