// Augmented reality rendered offscreen: the demo hall's Kodiaq is taken into AR on the simulated
// device, which looks into the pictured room; a tap puts the car down on the floor. The picture
// before the tap shows the room (its wooden floor and the rug in the middle); after it the car
// stands in the middle of the rug while the room around it stays as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/desktop/Display.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DemoContent.h"
#include "tests/support/DevServerProcess.h"
#include "tests/e2e/render/Picture.h"

namespace {

namespace fs = std::filesystem;

constexpr int kW = 960, kH = 540;

using renderpic::Load;
using renderpic::Picture;

// Warm browns of the wooden floor: red above green above blue, clearly saturated.
bool Wood(const unsigned char* p) { return p[0] > p[1] + 12 && p[1] > p[2] + 6 && p[0] > 50; }

// The share of wood in a rectangle (pixels from the bottom-left corner).
float WoodShare(const Picture& pic, int x0, int y0, int x1, int y1) {
  int wood = 0, all = 0;
  for (int y = y0; y < y1; y += 2)
    for (int x = x0; x < x1; x += 2) {
      ++all;
      wood += Wood(pic.At(x, y));
    }
  return all ? static_cast<float>(wood) / static_cast<float>(all) : 0;
}

// The share of pixels that changed clearly between two pictures in a rectangle.
float Changed(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1) {
  int changed = 0, all = 0;
  for (int y = y0; y < y1; y += 2)
    for (int x = x0; x < x1; x += 2) {
      ++all;
      const unsigned char *p = a.At(x, y), *q = b.At(x, y);
      changed += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60;
    }
  return all ? static_cast<float>(changed) / static_cast<float>(all) : 0;
}

std::string Read(const fs::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ARRender, TheCarStandsOnThePicturedFloor) {
  if (!engine::desktop::Display::Ensure(true)) GTEST_SKIP() << "no X display with GLX could be made";
  const fs::path content = testsupport::DemoContent();
  const fs::path dir = testsupport::RunFolder("ar-render");
  testsupport::DevServerProcess server;
  ASSERT_TRUE(server.Start(DEVSERVER_EXE, content)) << "the devserver did not start";
  // The room is larger than the default floor: the floor the device finds is the pictured one.
  testsupport::WriteRunSettings(dir, server.Base(),
                                {{"queueSolveSpeed", 0.05},
                                 {"arCameraPicture", (content / "ar" / "room.jpg").string()},
                                 {"arPlanes", nlohmann::json::parse(R"([{"center": [0.2, 0, 3.75], "size": [8.8, 13.5]}])")}});
  // The AR control in the side column; the device looks a little further ahead, at the rug, where
  // the whole car fits; frames are slow when rendering, so the tap waits for a quiet frame.
  const fs::path before = dir / "room.png", shot = dir / "ar.png", log = dir / "log.txt";
  std::ofstream(dir / "script.txt") << "wait seen [TRANS] switching language\n"
                                       "wait 0.6\n"
                                       "tap 480 162\n"  // the start control
                                       "wait log <b>SELECT</b>: car_skoda_kodiaq\n"
                                       "wait 1.2\n"
                                       "tap 105 402\n"
                                       "device 0 1.5 0 0 16 0.3\n"
                                       "wait log [AR] surface found\n"
                                       "wait 1\n"
                                       "screenshot "
                                    << before.string()
                                    << "\n"
                                       "wait 0.5\n"
                                       "tap 480 270\n"
                                       "wait log [AR] placed at\n"
                                       "wait 1.5\n"
                                       "quit\n";
  const std::string cmd = std::string("VELLMORA_CREDENTIALS=file timeout 120 '") + VELLMORA_EXE +
                          "' --headless --render --width " + std::to_string(kW) + " --height " + std::to_string(kH) +
                          " --settings '" + (dir / "settings.json").string() + "' --script '" +
                          (dir / "script.txt").string() + "' --screenshot '" + shot.string() + "' --log-file '" +
                          log.string() + "' 'vellmoraapp://car?id=4817121' > /dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << log;
  ASSERT_NE(Read(log).find("[AR] placed at ("), std::string::npos) << "the car was not placed; see " << log;

  Picture room, placed;
  ASSERT_TRUE(Load(before, room));
  ASSERT_TRUE(Load(shot, placed));
  ASSERT_EQ(placed.w, kW);
  ASSERT_EQ(placed.h, kH);
  // Above the AR panel's controls (the lowest quarter), at the sides: the wooden floor, before and
  // after.
  for (const Picture* pic : {&room, &placed}) {
    EXPECT_GT(WoodShare(*pic, 0, 150, 150, 260), 0.6f) << "the room's floor at the left";
    EXPECT_GT(WoodShare(*pic, 810, 150, 960, 260), 0.6f) << "the room's floor at the right";
  }
  EXPECT_LT(WoodShare(room, 420, 230, 540, 300), 0.1f) << "the rug in the middle";
  EXPECT_GT(Changed(room, placed, 400, 180, 560, 360), 0.6f) << "the car stands in the middle";
  EXPECT_LT(Changed(room, placed, 0, 150, 150, 260), 0.05f) << "the room around it is unchanged";
  server.Stop();
  if (!HasFailure() && !std::getenv("VELLMORA_KEEP_RENDERS")) fs::remove_all(dir);
}

}  // namespace
