// The configurator showroom rendered offscreen against a devserver: F1 leads there, and the script
// works the interface as a visitor would: the hue slider repaints the car blue, the side view is
// flown to, the ride height goes from the top to the bottom of its range, the window tint from its
// lightest to its darkest, and from behind the rear wing is fitted. Each step's picture must show
// the change.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/backend/desktop/Display.h"
#include "tests/e2e/render/Picture.h"
#include "tests/support/DemoContent.h"
#include "tests/support/DevServerProcess.h"

namespace {

namespace fs = std::filesystem;

constexpr int kW = 960, kH = 540;
// The side panel covers the left 260 pixels; the car stands right of it.
constexpr int kViewLeft = 270;

using renderpic::Load;
using renderpic::Picture;

// How many pixels of the 3D view show paint of a hue range.
int PaintOf(const Picture& pic, float hueLow, float hueHigh) {
  int count = 0;
  for (int y = 0; y < pic.h; ++y)
    for (int x = kViewLeft; x < pic.w; ++x) {
      const auto [hue, sat, value, luma] = renderpic::ShadeOf(pic.At(x, y));
      const bool inRange = hueLow <= hueHigh ? (hue >= hueLow && hue <= hueHigh) : (hue >= hueLow || hue <= hueHigh);
      count += inRange && sat > 0.55f && luma > 0.04f;
    }
  return count;
}

// The blue body's lowest and highest rows (from the bottom) in the middle of the car, between the
// wheels: in each column the outermost body-coloured pixels, the median over the columns. The
// shaded flanks count too (the lit colour alone would follow the light, not the body).
struct BodyEdges {
  float bottom = -1, top = -1;
};
bool BodyBlue(const unsigned char* p) { return p[2] > 50 && p[2] > 1.8f * p[0] && p[2] > 1.8f * p[1]; }
BodyEdges EdgesOf(const Picture& pic) {
  int left = pic.w, right = -1;
  for (int y = 0; y < pic.h; ++y)
    for (int x = kViewLeft; x < pic.w; ++x)
      if (BodyBlue(pic.At(x, y))) left = std::min(left, x), right = std::max(right, x);
  if (right < left) return {};
  std::vector<float> bottoms, tops;
  const int span = right - left;
  for (int x = left + span * 2 / 5; x <= left + span * 3 / 5; ++x) {
    int lo = -1, hi = -1;
    for (int y = 0; y < pic.h; ++y)
      if (BodyBlue(pic.At(x, y))) {
        if (lo < 0) lo = y;
        hi = y;
      }
    if (lo >= 0) bottoms.push_back(static_cast<float>(lo)), tops.push_back(static_cast<float>(hi));
  }
  if (bottoms.empty()) return {};
  std::nth_element(bottoms.begin(), bottoms.begin() + bottoms.size() / 2, bottoms.end());
  std::nth_element(tops.begin(), tops.begin() + tops.size() / 2, tops.end());
  return {bottoms[bottoms.size() / 2], tops[tops.size() / 2]};
}

float Luma(const unsigned char* p) { return (0.3f * p[0] + 0.6f * p[1] + 0.1f * p[2]) / 255.0f; }

class ConfiguratorRender : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!engine::desktop::Display::Ensure(true)) GTEST_SKIP() << "no X display with GLX could be made";
    dir_ = fs::temp_directory_path() / ("vellmora_configurator_render_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    server_.Stop();
    if (!HasFailure()) fs::remove_all(dir_);
  }
  fs::path dir_;
  testsupport::DevServerProcess server_;
};

TEST_F(ConfiguratorRender, RepaintRideHeightTintAndWingShowOnTheCar) {
  ASSERT_TRUE(server_.Start(DEVSERVER_EXE, testsupport::DemoContent())) << "the devserver did not start";
  testsupport::WriteRunSettings(dir_, server_.Base(),
                                {{"queueSolveSpeed", 0.05}, {"shortcutShowroomF1", "showroom_asp"}});
  auto shot = [this](const char* name) { return "screenshot " + (dir_ / name).string() + "\n"; };
  // Interface places on the 960 x 540 window: the hue slider two thirds along (blue), the
  // toolbar's side view, the category arrow (twice: the chassis and windows), the ride height's
  // right end, the tint's left and right ends, the rear view, the category arrow again (the extras)
  // and the spoiler selector's arrow twice (the wing). Each screenshot follows a settled change.
  std::ofstream(dir_ / "script.txt") << "wait log OnAuthorized\nwait 0.5\nkey f1\n"
                                     << "wait log [ASP] On showroom enter event invoking\nwait 2\n"
                                     << shot("start.png") << "tap 168 305\nwait 1\n"
                                     << shot("blue.png") << "tap 817 87\nwait 2\n"
                                     << "tap 230 473\nwait 0.6\ntap 230 473\nwait 0.8\n"
                                     << shot("high.png") << "tap 240 371\nwait 1\n"
                                     << shot("low.png") << "tap 16 250\nwait 1\n"
                                     << shot("clear.png") << "tap 240 250\nwait 1\n"
                                     << shot("tinted.png") << "tap-ui ASP Toolbar/Zezadu\nwait 2\n"
                                     << shot("rear.png") << "tap 230 473\nwait 0.6\n"
                                     << "tap-ui Spoiler Selector/Next\nwait 0.3\ntap-ui Spoiler Selector/Next\nwait 1\n"
                                     << shot("wing.png") << "quit\n";
  const fs::path log = dir_ / "log.txt";
  const std::string cmd = std::string("VELLMORA_CREDENTIALS=file timeout 150 '") + VELLMORA_EXE +
                          "' --headless --render --width " + std::to_string(kW) + " --height " + std::to_string(kH) +
                          " --settings '" + (dir_ / "settings.json").string() + "' --script '" +
                          (dir_ / "script.txt").string() + "' --log-file '" + log.string() + "' > /dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << log;

  Picture start, blue, high, low, clear, tinted, rear, wing;
  for (auto [name, pic] : {std::pair<const char*, Picture*>{"start.png", &start},
                           {"blue.png", &blue},
                           {"high.png", &high},
                           {"low.png", &low},
                           {"clear.png", &clear},
                           {"tinted.png", &tinted},
                           {"rear.png", &rear},
                           {"wing.png", &wing}})
    ASSERT_TRUE(Load(dir_ / name, *pic)) << name << "; see " << dir_;

  // The default red paint, then blue after the hue slider: the car changed colour.
  const int redAtStart = PaintOf(start, 345, 15), blueAtStart = PaintOf(start, 200, 250);
  const int redAfter = PaintOf(blue, 345, 15), blueAfter = PaintOf(blue, 200, 250);
  EXPECT_GT(redAtStart, 15000) << "a red car; see " << dir_;
  EXPECT_GT(blueAfter, 15000) << "a blue car; see " << dir_;
  EXPECT_LT(blueAtStart, blueAfter / 10);
  EXPECT_LT(redAfter, redAtStart / 10);

  // Lowered by ten centimetres, the whole body sits lower in the side view: its lowest and highest
  // edges between the wheels both move down (about 8 pixels at this size), by the same amount.
  const BodyEdges raised = EdgesOf(high), lowered = EdgesOf(low);
  ASSERT_GT(raised.bottom, 0) << "a blue body in the side view; see " << dir_;
  EXPECT_GT(raised.bottom - lowered.bottom, 5) << raised.bottom << " -> " << lowered.bottom << "; see " << dir_;
  EXPECT_GT(raised.top - lowered.top, 5) << raised.top << " -> " << lowered.top << "; see " << dir_;
  EXPECT_NEAR(raised.bottom - lowered.bottom, raised.top - lowered.top, 2) << "see " << dir_;

  // The darkest tint darkens the side windows and brightens nothing.
  int darker = 0, brighter = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = kViewLeft; x < kW; ++x) {
      const float d = Luma(tinted.At(x, y)) - Luma(clear.At(x, y));
      darker += d < -0.08f;
      brighter += d > 0.08f;
    }
  EXPECT_GT(darker, 3000) << "the windows; see " << dir_;
  EXPECT_LT(brighter, darker / 10) << "see " << dir_;

  // The rear wing, seen from behind: dark trim over the tailgate and the room behind it (about 200
  // pixels at this size), and nothing else changed.
  int changed = 0, darkened = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = kViewLeft; x < kW; ++x) {
      const float d = Luma(wing.At(x, y)) - Luma(rear.At(x, y));
      changed += std::fabs(d) > 0.1f;
      darkened += d < -0.1f;
    }
  EXPECT_GT(darkened, 120) << "the wing; see " << dir_;
  EXPECT_LT(changed, darkened * 2) << "nothing but the wing changed; see " << dir_;
}

}  // namespace
