// Windowed frames are paced: the target frame rate first, then vertical sync, then the display's
// refresh rate; a window never draws a still picture as fast as the processor allows.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/backend/desktop/Backend.h"
#include "platform/backend/desktop/Display.h"
#include "platform/backend/desktop/FramePacing.h"
#include "platform/core/Player.h"
#include "platform/render/QualitySettings.h"

namespace {

using namespace engine::desktop;
using Clock = FramePacer::Clock;
using std::chrono::milliseconds;

TEST(FramePacing, PeriodFollowsTargetThenVerticalSyncThenRefreshRate) {
  struct Case {
    int target, vsync;
    double refresh, period;
  };
  const Case cases[] = {
      {60, 0, 144, 1.0 / 60},  {30, 1, 60, 1.0 / 30},  // a target wins over vertical sync
      {-1, 1, 144, 1.0 / 144}, {-1, 2, 60, 2.0 / 60},  // every n-th refresh
      {-1, 0, 75, 1.0 / 75},                            // neither: the display's rate
      {0, 0, 0, 1.0 / 60},     {-1, 1, -5, 1.0 / 60},  // unknown refresh rate: 60 Hz
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(FramePeriod(c.target, c.vsync, c.refresh), c.period)
        << c.target << " fps, vsync " << c.vsync << ", " << c.refresh << " Hz";
  }
}

TEST(FramePacing, FramesKeepAFixedScheduleAndALateOneStartsItAnew) {
  FramePacer pacer;
  const double period = 0.010;
  const Clock::time_point t0{};
  EXPECT_EQ(pacer.Next(t0, period), t0 + milliseconds(10));
  // The frame's work does not add to the wait: due times stay on the 10 ms grid.
  EXPECT_EQ(pacer.Next(t0 + milliseconds(13), period), t0 + milliseconds(20));
  EXPECT_EQ(pacer.Next(t0 + milliseconds(21), period), t0 + milliseconds(30));
  // Far behind (a frame that took 35 ms): no burst of frames to catch up.
  EXPECT_EQ(pacer.Next(t0 + milliseconds(65), period), t0 + milliseconds(75));
  EXPECT_EQ(pacer.Next(t0 + milliseconds(76), period), t0 + milliseconds(85));
}

// Frames a window draws in `seconds` with the given settings.
long FramesIn(double seconds) {
  long frames = 0;
  const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  while (Clock::now() < until) {
    engine::Player::Frame();
    ++frames;
  }
  return frames;
}

TEST(FramePacing, AWindowKeepsToItsFrameRate) {
  if (!Display::Ensure(true)) GTEST_SKIP() << "no X display with GLX could be made";
  engine::Player::Reset();
  auto backend = Backend::Create({.width = 160, .height = 120});
  ASSERT_TRUE(backend);
  const double refresh = backend->RefreshRate() > 0 ? backend->RefreshRate() : 60;
  struct Case {
    int target, vsync;
    double rate;
  };
  const Case cases[] = {{30, 0, 30}, {-1, 0, refresh}, {-1, 2, refresh / 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.target << " fps, vsync " << c.vsync);
    engine::QualitySettings::targetFrameRate = c.target;
    engine::QualitySettings::vSyncCount = c.vsync;
    FramesIn(0.1);  // the schedule settles
    const double seconds = 0.8;
    const long frames = FramesIn(seconds);
    // A slow machine may draw fewer; never many more than the rate allows.
    EXPECT_LE(frames, c.rate * seconds * 1.15 + 2);
    EXPECT_GE(frames, 3);
  }
  engine::QualitySettings::ResetToDefaults();
  backend.reset();
  engine::Player::Reset();
}

}  // namespace
