// Windowed frames are paced: the target frame rate first, then vertical sync, then the display's
// refresh rate; a window never draws a still picture as fast as the processor allows, and does not
// draw it again at all until something it shows changes.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "platform/backend/desktop/Backend.h"
#include "platform/backend/desktop/Display.h"
#include "platform/backend/desktop/FramePacing.h"
#include "platform/backend/desktop/Gpu.h"
#include "platform/backend/desktop/Primitives.h"
#include "platform/backend/desktop/SceneRenderer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Player.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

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
      {-1, 0, 75, 1.0 / 75},                           // neither: the display's rate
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
  // An extra frame (a result arrived from the network) ran before the one due: that one stays due.
  EXPECT_EQ(pacer.Next(t0 + milliseconds(80), period), t0 + milliseconds(85));
  EXPECT_EQ(pacer.Next(t0 + milliseconds(86), period), t0 + milliseconds(95));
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

TEST(WindowFrames, AStillPictureIsDrawnAgainOnlyWhenWhatItShowsChanges) {
  if (!Display::Ensure(true)) GTEST_SKIP() << "no X display with GLX could be made";
  using namespace engine;
  Player::Reset();
  auto backend = Backend::Create({.width = 160, .height = 120});
  ASSERT_TRUE(backend);
  QualitySettings::targetFrameRate = 500;  // paced, but quick
  QualitySettings::vSyncCount = 0;
  auto* cam = GameObject::Create("Camera")->AddComponent<Camera>();
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color(0, 0, 1);
  GameObject* box = GameObject::Create("Box");
  box->transform()->SetPosition({0, 0, 5});
  box->AddComponent<MeshFilter>()->SetSharedMesh(MakeBox(Vector3::one() * 2));
  auto material = std::make_shared<Material>(Shaders::kUnlit);
  material->SetColor(Color(1, 0, 0));
  box->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
  auto* light = GameObject::Create("Sun")->AddComponent<Light>();
  light->type = LightType::Directional;
  GameObject* canvas = GameObject::Create("Canvas");
  canvas->AddComponent<ui::Canvas>();
  ui::RectTransform::Of(canvas);
  GameObject* labelGo = GameObject::Create("Label", canvas);
  ui::RectTransform::Of(labelGo)->Stretch();
  auto* label = labelGo->AddComponent<ui::Text>();
  label->SetText("a");

  const auto& stats = backend->scene().stats();
  // Frames until one was drawn (the renderer may skip a few while the GPU catches up).
  auto drawn = [&] {
    const uint64_t before = stats.framesDrawn;
    for (int i = 0; i < 500 && stats.framesDrawn == before; ++i) Player::Frame();
    return stats.framesDrawn > before;
  };
  auto stillFor = [&](int frames) {
    const uint64_t before = stats.framesDrawn, reused = stats.framesReused;
    for (int i = 0; i < frames; ++i) Player::Frame();
    return stats.framesDrawn == before && stats.framesReused == reused + static_cast<uint64_t>(frames);
  };
  // The first frames settle (layout, uploads); then the picture stands still.
  ASSERT_TRUE(drawn());
  for (int i = 0; i < 100 && stats.framesReused == 0; ++i) Player::Frame();
  EXPECT_TRUE(stillFor(10));

  struct Case {
    const char* name;
    std::function<void()> change;
  };
  const Case changes[] = {
      {"the window's content was lost", [&] { backend->scene().RedrawNextFrame(); }},
      {"the box moves",
       [&] {
         box->transform()->SetPosition({0.5f, 0, 5});
       }},
      {"its colour changes", [&] { material->SetColor(Color(0, 1, 0)); }},
      {"the camera zooms", [&] { cam->fieldOfView = 40; }},
      {"the background changes", [&] { cam->backgroundColor = Color(0, 0, 0.5f); }},
      {"the light brightens", [&] { light->intensity *= 2; }},
      {"the label changes", [&] { label->SetText("b"); }},
      {"anti-aliasing is switched on", [&] { QualitySettings::antiAliasing = 4; }},
      {"the box is hidden", [&] { box->SetActive(false); }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.name);
    c.change();
    EXPECT_TRUE(drawn());

    EXPECT_TRUE(stillFor(5));
  }
  // A screenshot always draws, and shows the picture as it now is.
  box->SetActive(true);
  ASSERT_TRUE(drawn());
  Image shot;
  ASSERT_TRUE(backend->Capture(shot));
  const uint8_t* centre = shot.at(shot.width / 2, shot.height / 2);
  EXPECT_GT(centre[1], 150);
  EXPECT_LT(centre[0], 80);

  QualitySettings::ResetToDefaults();
  Player::Reset();
  backend.reset();
}

}  // namespace
