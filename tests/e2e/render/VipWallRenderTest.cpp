// The VIP room rendered offscreen against a devserver: the visitor starts the video panel and two
// pictures are taken a second apart. The camera stands before the video wall, which shows the
// showcase clip: its colour sweep fills the middle of the picture, and the picture changes as the
// clip plays.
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

std::string Read(const fs::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(VipWallRender, TheVideoWallShowsTheShowcaseClipPlaying) {
  if (!engine::desktop::Display::Ensure(true)) GTEST_SKIP() << "no X display with GLX could be made";
  const fs::path dir = testsupport::RunFolder("vip-render");
  testsupport::DevServerProcess server;
  ASSERT_TRUE(server.Start(DEVSERVER_EXE, testsupport::DemoContent())) << "the devserver did not start";
  // F1 leads straight into the VIP room here (the shortcut skips the gate).
  testsupport::WriteRunSettings(dir, server.Base(), {{"queueSolveSpeed", 0.05}, {"shortcutShowroomF1", "showroom_vip"}});
  // Later pictures until the end of the clip: on a loaded machine the decoder may hold the picture
  // for a moment, but not for the rest of the clip.
  const fs::path first = dir / "wall_a.png", log = dir / "log.txt";
  const fs::path later[] = {dir / "wall_b.png", dir / "wall_c.png", dir / "wall_d.png"};
  std::ofstream(dir / "script.txt") << "wait log [TRANS] switching language\n"
                                       "wait 0.6\n"
                                       "key F1\n"
                                       "wait log OnMapEnter with\n"
                                       "wait 1.5\n"
                                       "tap object PlayVideo\n"
                                       "wait log [Kyvo] [VIPManager] playing\n"
                                       "wait 1.4\n"
                                       "screenshot "
                                    << first.string() << "\n";
  {
    std::ofstream script(dir / "script.txt", std::ios::app);
    for (const fs::path& p : later) script << "wait 0.8\nscreenshot " << p.string() << "\n";
    script << "quit\n";
  }
  const std::string cmd = std::string("VELLMORA_CREDENTIALS=file timeout 120 '") + VELLMORA_EXE +
                          "' --headless --render --width " + std::to_string(kW) + " --height " + std::to_string(kH) +
                          " --settings '" + (dir / "settings.json").string() + "' --script '" +
                          (dir / "script.txt").string() + "' --log-file '" + log.string() + "' > /dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << log;
  ASSERT_NE(Read(log).find("[Kyvo] [VIPManager] playing"), std::string::npos) << "the clip never started; see " << log;

  Picture a;
  ASSERT_TRUE(Load(first, a));
  std::vector<Picture> b(std::size(later));
  for (size_t i = 0; i < b.size(); ++i) ASSERT_TRUE(Load(later[i], b[i])) << later[i];
  ASSERT_EQ(a.w, kW);
  ASSERT_EQ(a.h, kH);
  // The middle of the picture: the wall's screen, lit by the clip (the idle screen is near black).
  int lit = 0, total = 0;
  std::vector<int> changed(b.size(), 0);
  float hueMin = 360, hueMax = 0;
  for (int y = kH * 3 / 10; y < kH * 7 / 10; y += 2)
    for (int x = kW * 3 / 10; x < kW * 7 / 10; x += 2) {
      const auto [hue, sat, value, luma] = renderpic::ShadeOf(a.At(x, y));
      ++total;
      if (value > 0.15f) ++lit;
      if (value > 0.15f && sat > 0.15f) {
        hueMin = std::min(hueMin, hue);
        hueMax = std::max(hueMax, hue);
      }
      for (size_t i = 0; i < b.size(); ++i) {
        const unsigned char *p = a.At(x, y), *q = b[i].At(x, y);
        changed[i] += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 24;
      }
    }
  EXPECT_GT(lit, total * 8 / 10) << "the clip lights the wall";
  EXPECT_GT(hueMax - hueMin, 60) << "the clip's colour sweep";
  EXPECT_GT(*std::max_element(changed.begin(), changed.end()), total / 10) << "the clip moves";
  if (HasFailure()) ADD_FAILURE() << "pictures kept in " << dir;
  else fs::remove_all(dir);
}

}  // namespace
