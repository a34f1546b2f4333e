// A headless visit of the VIP room against a devserver process with a passcode list of its own: a
// wrong code turns the gate's field red for five seconds, the right one (typed in another letter
// case) opens the room, the showcase clip plays on the video wall to its end, and taps work again
// afterwards: the visitor leaves the room through its teleport. The codes appear in no log line of
// the app and in no log file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/HallRun.h"

namespace {

namespace fs = std::filesystem;

using testsupport::Child;

std::string Read(const fs::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class VipRoomRun : public e2e::HallRun {
 protected:
  void SetUp() override {
    HallRun::SetUp();
    std::ofstream(root / "passcodes.json") << R"({"codes": ["Qx7-Lounge"]})";
    ASSERT_TRUE(StartServer({}, {}, nlohmann::json::object(),
                            {"--passcodes", (root / "passcodes.json").string(), "--log", (root / "devserver.log").string()}));
  }
  void TearDown() override {
    if (HasFailure()) ADD_FAILURE() << "logs kept in " << root;
    HallRun::TearDown();
  }
};

TEST_F(VipRoomRun, AWrongCodeIsRefusedTheRightOneOpensTheRoomWhoseClipPlaysToItsEnd) {
  std::ofstream(root / "script.txt") << "wait log [TRANS] switching language\n"
                                        "wait 0.6\n"
                                        "tap object EnterShowroom\n"
                                        "wait log OnMapEnter with\n"
                                        "key F2\n"  // the small hall, where the VIP room's teleport stands
                                        "wait log OnMapEnter with\n"
                                        "wait 2\n"
                                        "drag 400 900 600 900 0.5\n"  // turn towards the teleport
                                        "wait 1\n"
                                        "tap object Teleport_VIP\n"
                                        "wait 1\n"
                                        "tap object Passcode\n"
                                        "wait frames 2\n"
                                        "text zq-wrong-9\n"
                                        "key return\n"
                                        "wait log [UI] VIP code refused\n"
                                        "wait 4.5\n"
                                        "log script: 4.5 s after the refusal\n"
                                        "wait 1\n"
                                        "log script: 5.5 s after the refusal\n"
                                        "tap object Passcode\n"
                                        "wait frames 2\n"
                                        "text qX7-lOUNGE\n"
                                        "key return\n"
                                        "wait log OnMapEnter with\n"
                                        "wait 2\n"
                                        "tap object PlayVideo\n"
                                        "wait log [Kyvo] [VIPManager] playing\n"
                                        "wait log Exit\n"
                                        "log script: the clip is over\n"
                                        "wait 1.5\n"
                                        "tap object FLOOR_0\n"  // a tap again: the car is let go
                                        "wait 2\n"
                                        "tap object Teleport_City\n"
                                        "wait log OnMapEnter with\n"
                                        "log script done\n"
                                        "quit\n";
  Child app({VELLMORA_EXE, "--headless", "--quit-after", "90", "--frame-time", std::to_string(1000.0 / 30),
             "--settings", (root / "settings.json").string(), "--script", (root / "script.txt").string(), "--log-file",
             (root / "app.log").string()},
            STDERR_FILENO);
  ASSERT_TRUE(app.ReadUntil("script done", 90)) << "the visit did not reach its end";
  EXPECT_EQ(app.Stop(), 0);
  const auto& lines = app.Lines();

  // The refusal: red from the answer until five seconds later.
  const size_t refused = e2e::LineOf(lines, "[UI] VIP code refused");
  ASSERT_LT(refused, lines.size());
  EXPECT_LT(e2e::LineOf(lines, "[UI] value: 403"), refused);
  const size_t early = e2e::LineOf(lines, "script: 4.5 s after the refusal", refused);
  const size_t back = e2e::LineOf(lines, "[UI] VIP code field back to its colour", refused);
  const size_t late = e2e::LineOf(lines, "script: 5.5 s after the refusal", refused);
  EXPECT_LT(early, back);
  EXPECT_LT(back, late);

  // The right code, sent in lower case, opens the room.
  const size_t accepted = e2e::LineOf(lines, "[UI] value: 200", late);
  ASSERT_LT(accepted, lines.size());
  const size_t vip = e2e::LineOf(lines, "[ASP] hudtype: VIP", accepted);
  ASSERT_LT(vip, lines.size()) << "the VIP room was entered";

  // The clip plays on the wall and its end lets go of input: the teleport is tapped and leads out.
  const size_t playing = e2e::LineOf(lines, "[Kyvo] [VIPManager] playing", vip);
  ASSERT_LT(playing, lines.size());
  size_t exit = lines.size();
  for (size_t i = playing; i < lines.size(); ++i)
    if (lines[i].size() >= 5 && lines[i].compare(lines[i].size() - 5, 5, " Exit") == 0) {
      exit = i;
      break;
    }
  ASSERT_LT(exit, lines.size()) << "the clip ended";
  EXPECT_LT(exit, e2e::LineOf(lines, "script: the clip is over", playing)) << "the clip plays to its end by itself";
  EXPECT_LT(e2e::LineOf(lines, "[CAM] De FocusCamera", exit), lines.size()) << "taps work again";
  EXPECT_LT(e2e::LineOf(lines, "[CONTENT] entering showroom showroom_city", exit), lines.size())
      << "the room was left through its teleport";

  // What was typed and what was sent never shows in a log.
  const fs::path logs[] = {root / "app.log", root / "devserver.log"};
  for (const fs::path& log : logs) ASSERT_TRUE(fs::exists(log)) << log;
  std::vector<std::string> texts(lines.begin(), lines.end());
  for (const fs::path& log : logs) texts.push_back(Read(log));
  for (const std::string& text : texts) {
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_EQ(lower.find("zq-wrong-9"), std::string::npos) << text.substr(0, 300);
    EXPECT_EQ(lower.find("qx7-lounge"), std::string::npos) << text.substr(0, 300);
  }
  EXPECT_NE(Read(root / "app.log").find("api/passcode/validate?code=***"), std::string::npos);
}

}  // namespace
