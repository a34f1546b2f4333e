#include <gtest/gtest.h>

#include "app/Script.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Player.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

using namespace engine;

TEST(Script, RefusesUnreadableLinesWithTheirNumber) {
  struct Case {
    const char* text;
    const char* fragment;
  };
  for (const Case& c : std::vector<Case>{{"wait\n", ":1: wait SECONDS"},
                                         {"tap 1 2\n\nfly 3\n", ":3: unknown step 'fly'"},
                                         {"drag 1 2 3\n", ":1: drag"},
                                         {"key nosuchkey\n", ":1: unknown key"},
                                         {"tap 1 x\n", ":1: tap X Y"},
                                         {"tap 1 2%x\n", ":1: tap X Y"},
                                         {"tap-ui\n", ":1: tap-ui needs its target"},
                                         {"link\n", ":1: link URL"}}) {
    LogCapture cap;
    app::Script s;
    EXPECT_FALSE(s.Parse(c.text)) << c.text;
    EXPECT_TRUE(cap.Contains(c.fragment)) << c.text;
    EXPECT_TRUE(s.steps().empty());
  }
}

TEST(Script, TapRestsThePointerThenPressesAndReleasesWithinOneFrameAndWaitsSpanFrames) {
  Player::Reset();
  Input::Reset();
  app::Script s;
  ASSERT_TRUE(s.Parse("# a comment\ntap 10 20\nwait frames 2\ndrag 0 0 100 0 0.1\nquit\n"));
  ASSERT_EQ(s.steps().size(), 4u);
  double t = 0;
  int64_t frame = 0;
  // The pointer arrives and rests three frames before the button goes down and up in one frame.
  for (; frame < 3; ++frame) {
    EXPECT_TRUE(s.BeforeFrame(t, frame));
    Player::Step();
    EXPECT_EQ(Input::mousePosition(), (Vector2{10, 20}));
    EXPECT_FALSE(Input::GetMouseButtonDown(0)) << frame;
  }
  EXPECT_TRUE(s.BeforeFrame(t, frame));
  Player::Step();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  int frames = 0;
  while (s.BeforeFrame(t, ++frame) && frames < 100) {
    t += 1.0 / 60;
    Player::Step();
    ++frames;
  }
  EXPECT_LT(frames, 100) << "the script ends at its quit step";
  EXPECT_NEAR(Input::mousePosition().x, 100, 1e-3);
  Player::Reset();
}

TEST(Script, AWaitForALogLineHoldsTheStepsUntilTheLineOrAMinutePasses) {
  app::Script s;
  ASSERT_TRUE(s.Parse("wait log hall stands\nlog next\nwait log never\nquit\n"));
  LogCapture cap;
  EXPECT_TRUE(s.BeforeFrame(0, 0));
  EXPECT_TRUE(s.BeforeFrame(5, 1));
  EXPECT_FALSE(cap.Has("next"));
  Log::Info("[CONTENT] the hall stands now");
  EXPECT_TRUE(s.BeforeFrame(6, 2));
  EXPECT_TRUE(cap.Has("next"));
  EXPECT_TRUE(s.BeforeFrame(30, 3));
  EXPECT_FALSE(s.BeforeFrame(67, 4)) << "the wait gave up and the script went on to quit";
  EXPECT_TRUE(cap.Contains("no log line with \"never\" within a minute"));
}

// A named interface target is tapped at its middle (positions may be shares of the screen) only once
// the pointer reaches it: while a cover lies over it the step waits, and it gives up with a warning
// after half a minute.
TEST(Script, TapUIWaitsUntilNoCoverLiesOverItsTarget) {
  using namespace engine::ui;
  Player::Reset();
  Input::Reset();
  Screen::SetResolution(1080, 1920, true);
  auto* canvasGo = GameObject::Create("Canvas");
  canvasGo->AddComponent<Canvas>();
  auto* panel = RectTransform::Of(GameObject::Create("Panel", canvasGo));
  panel->Set({0, 0}, {1, 1}, {}, {}, {0.5f, 0.5f});
  auto* buttonRt = RectTransform::Of(GameObject::Create("Go", panel->gameObject()));
  buttonRt->Set({0.5f, 0.25f}, {0.5f, 0.25f}, {}, {200, 100}, {0.5f, 0.5f});
  buttonRt->gameObject()->AddComponent<Image>();
  int clicks = 0;
  buttonRt->gameObject()->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
  auto* cover = RectTransform::Of(GameObject::Create("Cover", canvasGo));
  cover->Set({0, 0}, {1, 1}, {}, {}, {0.5f, 0.5f});
  cover->gameObject()->AddComponent<Image>();

  app::Script s;
  ASSERT_TRUE(s.Parse("tap-ui Panel/Go\nlog tapped\ntap 50% 25%\ntap-ui Nowhere\nquit\n"));
  LogCapture cap;
  double t = 0;
  int64_t frame = 0;
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      s.BeforeFrame(t, frame++);
      Player::Step(0.1f);
      t += 0.1;
    }
  };
  frames(5);
  EXPECT_EQ(clicks, 0) << "the cover takes the pointer";
  cover->gameObject()->SetActive(false);
  frames(5);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(Input::mousePosition(), (Vector2{540, 480}));
  EXPECT_TRUE(cap.Has("tapped"));
  frames(5);
  EXPECT_EQ(clicks, 2) << "half the width, a quarter of the height: the button again";
  frames(310);
  EXPECT_TRUE(cap.Contains("the interface object Nowhere could not be tapped in time"));
  Player::Reset();
}

// A run whose frames do not keep real-time pace passes a minute of script time in moments; the
// answers a wait is for take real time, so its limit then holds in real time as well.
TEST(Script, WithARealClockAWaitLastsItsLimitInRealTimeToo) {
  app::Script s;
  double real = 0;
  s.realClock = [&] { return real; };
  ASSERT_TRUE(s.Parse("wait log never\nquit\n"));
  LogCapture cap;
  EXPECT_TRUE(s.BeforeFrame(0, 0));
  EXPECT_TRUE(s.BeforeFrame(120, 1)) << "two minutes of script time, no real time yet";
  real = 59;
  EXPECT_TRUE(s.BeforeFrame(240, 2));
  real = 61;
  EXPECT_FALSE(s.BeforeFrame(241, 3));
  EXPECT_TRUE(cap.Contains("no log line with \"never\" within a minute"));
}

// Object names may hold spaces ("Elevation Slider"): the movement is the last two or three
// numbers, and may be written as shares of the screen.
TEST(Script, DragObjectTakesNamesWithSpacesAndMovementsAsShares) {
  struct Case {
    const char* line;
    const char* name;
    std::vector<float> numbers;
  };
  for (const Case& c : std::vector<Case>{{"drag object Elevation Slider 30% 0 0.5", "Elevation Slider", {30, 0, 0.5f}},
                                         {"drag object Hue -6% 0", "Hue", {-6, 0}},
                                         {"drag object Page 2 10 20 0.5", "Page 2", {10, 20, 0.5f}},
                                         {"drag object 5 10 20", "5", {10, 20}}}) {
    app::Script s;
    ASSERT_TRUE(s.Parse(c.line)) << c.line;
    ASSERT_EQ(s.steps().size(), 1u);
    EXPECT_EQ(s.steps()[0].text, c.name) << c.line;
    EXPECT_EQ(s.steps()[0].numbers, c.numbers) << c.line;
  }
  for (const char* bad : {"drag object Hue 10", "drag object 10 20", "drag object Hue"}) {
    LogCapture cap;
    app::Script s;
    EXPECT_FALSE(s.Parse(bad)) << bad;
    EXPECT_TRUE(cap.Contains("drag object NAME DX DY [SECONDS]")) << bad;
  }
}
