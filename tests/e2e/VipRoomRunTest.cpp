// A headless visit of the VIP room against a devserver process with a passcode list of its own: a
// wrong code turns the gate's field red for five seconds, the right one (typed in another letter
// case) opens the room, the showcase clip plays on the video wall to its end, and taps work again
// afterwards: the visitor leaves the room through its teleport. The codes appear in no log line of
// the app and in no log file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/DemoContent.h"

namespace {

namespace fs = std::filesystem;

using testsupport::Child;

std::string Read(const fs::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lines containing `text`, in order of appearance: the index of the first at or after `from`.
size_t Find(const std::vector<std::string>& lines, const std::string& text, size_t from = 0) {
  for (size_t i = from; i < lines.size(); ++i)
    if (lines[i].find(text) != std::string::npos) return i;
  return lines.size();
}

class VipRoomRun : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("VELLMORA_CREDENTIALS", "file", 1);
    unsetenv("VELLMORA_LOG_CONSOLE");
    root = fs::temp_directory_path() / ("vellmora-e2e-vip-" + std::to_string(std::random_device{}()));
    fs::create_directories(root);
    std::ofstream(root / "passcodes.json") << R"({"codes": ["Qx7-Lounge"]})";
    server = std::make_unique<Child>(
        std::vector<std::string>{DEVSERVER_EXE, "--content", testsupport::DemoContent().string(), "--port", "0",
                                 "--passcodes", (root / "passcodes.json").string(), "--log",
                                 (root / "devserver.log").string()},
        STDOUT_FILENO);
    std::string base;
    ASSERT_TRUE(server->ReadUntil("http://", 10, &base));
    base = base.substr(base.find("http://"));
    if (size_t end = base.find_first_of(" \t"); end != std::string::npos) base.resize(end);
    std::ofstream(root / "settings.json") << "{\"remoteConfigAddress\": \"" << base << "remote-config\", "
                                          << "\"queueSolveSpeed\": 0.02, "
                                          << "\"cacheFolder\": \"" << (root / "cache").string() << "\", "
                                          << "\"dataFolder\": \"" << (root / "data").string() << "\"}";
  }
  void TearDown() override {
    if (server) server->Stop();
    std::error_code ec;
    if (!HasFailure()) fs::remove_all(root, ec);
    else ADD_FAILURE() << "logs kept in " << root;
  }
  fs::path root;
  std::unique_ptr<Child> server;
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
  const size_t refused = Find(lines, "[UI] VIP code refused");
  ASSERT_LT(refused, lines.size());
  EXPECT_LT(Find(lines, "[UI] value: 403"), refused);
  const size_t early = Find(lines, "script: 4.5 s after the refusal", refused);
  const size_t back = Find(lines, "[UI] VIP code field back to its colour", refused);
  const size_t late = Find(lines, "script: 5.5 s after the refusal", refused);
  EXPECT_LT(early, back);
  EXPECT_LT(back, late);

  // The right code, sent in lower case, opens the room.
  const size_t accepted = Find(lines, "[UI] value: 200", late);
  ASSERT_LT(accepted, lines.size());
  const size_t vip = Find(lines, "[ASP] hudtype: VIP", accepted);
  ASSERT_LT(vip, lines.size()) << "the VIP room was entered";

  // The clip plays on the wall and its end lets go of input: the teleport is tapped and leads out.
  const size_t playing = Find(lines, "[Kyvo] [VIPManager] playing", vip);
  ASSERT_LT(playing, lines.size());
  size_t exit = lines.size();
  for (size_t i = playing; i < lines.size(); ++i)
    if (lines[i].size() >= 5 && lines[i].compare(lines[i].size() - 5, 5, " Exit") == 0) {
      exit = i;
      break;
    }
  ASSERT_LT(exit, lines.size()) << "the clip ended";
  EXPECT_LT(exit, Find(lines, "script: the clip is over", playing)) << "the clip plays to its end by itself";
  EXPECT_LT(Find(lines, "[CAM] De FocusCamera", exit), lines.size()) << "taps work again";
  EXPECT_LT(Find(lines, "[CONTENT] entering showroom showroom_city", exit), lines.size())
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
