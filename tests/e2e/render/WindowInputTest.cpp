// The application in a window on the private X display: a mouse drag made with the X server's
// test extension (as a visitor's mouse would) turns the showroom camera, and a second windowed
// launch with the same data folder hands its link to the window already open and ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/desktop/Display.h"
#include "tests/e2e/HallRun.h"
#include "tests/e2e/render/FakePointer.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Child;

constexpr int kW = 960, kH = 540;

class WindowInput : public e2e::HallRun {
 protected:
  void SetUp() override {
    if (!engine::desktop::Display::Ensure(true)) GTEST_SKIP() << "no X display with GLX could be made";
    HallRun::SetUp();
    // The window listens for links in a folder of this test's own.
    fs::create_directories(root / "runtime");
    setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
  }
  std::unique_ptr<Child> Window(const std::string& script, const std::vector<std::string>& extra = {}) {
    std::ofstream(root / ("script" + std::to_string(++scripts_) + ".txt")) << script;
    std::vector<std::string> args = {VELLMORA_EXE,
                                     "--width",
                                     std::to_string(kW),
                                     "--height",
                                     std::to_string(kH),
                                     "--quit-after",
                                     "90",
                                     "--settings",
                                     (root / "settings.json").string(),
                                     "--script",
                                     (root / ("script" + std::to_string(scripts_) + ".txt")).string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return std::make_unique<Child>(args, STDERR_FILENO);
  }
  int scripts_ = 0;
};

// The horizontal heading of a looking direction, in radians.
float Heading(const e2e::CameraPose& p) { return std::atan2(p.fx, p.fz); }

TEST_F(WindowInput, AMouseDragTurnsTheShowroomCamera) {
  ASSERT_TRUE(StartServer());
  e2e::FakePointer pointer;
  if (!pointer.Usable()) GTEST_SKIP() << "the X server's test extension is not available";
  // The start control sits at 30 % of the window's height; the scripted tap enters the hall. The
  // camera is logged before and after the time the test drags in.
  auto app = Window(e2e::Enter(kW, kH) +
                    "wait log OnMapEnter with\nwait 1.5\ncamera\nlog ready to drag\nwait 3\ncamera\nquit\n");
  ASSERT_TRUE(app->ReadUntil("ready to drag", 60)) << "the hall never stood";
  int wx = 0, wy = 0;
  ASSERT_TRUE(pointer.FindWindow(kW, kH, wx, wy)) << "no window of the run's size is shown";
  // From the right to the left across half the window, in 20 steps (X's origin is top-left).
  const int y = wy + kH / 2;
  pointer.MoveTo(wx + 720, y);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  pointer.Button(true);
  for (int i = 1; i <= 20; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pointer.MoveTo(wx + 720 - i * 24, y);
  }
  pointer.Button(false);
  ASSERT_TRUE(app->ReadUntil("run ended", 30));
  EXPECT_EQ(app->Stop(), 0);
  const auto poses = e2e::CameraPoses(app->Lines());
  ASSERT_EQ(poses.size(), 2u);
  float turn = Heading(poses[1]) - Heading(poses[0]);
  turn = std::remainder(turn, 2 * 3.14159265f);
  // Drifting on its own the camera turns about 0.25 rad a second; the drag turns it far more.
  EXPECT_GT(std::fabs(turn), 1.0f) << "the camera turned by " << turn << " rad";
}

TEST_F(WindowInput, ASecondWindowedLaunchHandsItsLinkToTheFirstAndEnds) {
  ASSERT_TRUE(StartServer());
  const std::string id = StockIdOf("Škoda Kodiaq");
  ASSERT_FALSE(id.empty());
  const std::string link = "vellmoraapp://car?id=" + id;
  auto first = Window(e2e::Enter(kW, kH) +
                      "wait log OnMapEnter with\nlog first window ready\nwait log <b>SELECT</b>\nwait 0.5\nquit\n");
  ASSERT_TRUE(first->ReadUntil("first window ready", 60)) << "the hall never stood";
  auto second = Window("wait 30\nquit\n", {link});
  ASSERT_TRUE(second->ReadUntil("[Kyvo] handed the link to the running window", 20));
  EXPECT_EQ(second->Stop(), 0) << "the second launch ends by itself";
  ASSERT_TRUE(first->ReadUntil("[LINK] DeepLink: " + link, 20)) << "the link reached the first window";
  ASSERT_TRUE(first->ReadUntil("<b>SELECT</b>: car_skoda_kodiaq", 30)) << "and its car was selected";
  ASSERT_TRUE(first->ReadUntil("run ended", 30));
  EXPECT_EQ(first->Stop(), 0);
  EXPECT_FALSE(second->Saw("OnMapEnter")) << "the second launch opened no showroom of its own";
}

}  // namespace
