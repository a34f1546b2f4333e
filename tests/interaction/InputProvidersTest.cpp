/*
 * Checks how raw touches, mouse moves and wheel turns become one movement triple a frame: x and y
 * for rotation, z for zoom. The touch provider asks a callback whether a gesture may drive the
 * view, and that verdict lasts until the fingers are up. Input is fed first and then a frame is
 * stepped, because the triple comes out during the step. The last test covers the register whose
 * invalid state takes effect with a delay.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "interaction/MobileInput.h"
#include "interaction/MouseRegister.h"
#include "interaction/PCInput.h"
#include "platform/core/GameObject.h"
#include "platform/core/Player.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"

using namespace engine;
using Kit::StandardInput::MobileInput;
using Kit::StandardInput::MouseRegister;

namespace {

struct Triple {
  float x = 0, y = 0, z = 0;
};

class Providers : public ::testing::Test {
 protected:
  void SetUp() override {
    Player::Reset();
    // Round sizes make the fractions easy to follow: 1000 pixels across is 1.0, and 500 pixels up
    // is 0.25.
    Screen::SetResolution(1000, 2000, true);
    Screen::dpi = 400;
    mobile = GameObject::Create("Input")->AddComponent<MobileInput>();
    mobile->ValidTouch = [this] {
      ++asked;
      return valid;
    };
    mobile->OnInput().Add([this](float x, float y, float z) { seen.push_back({x, y, z}); });
    Player::Step();  // the first frame without fingers ends the (empty) sequence
    // Forgets any question asked during the setup frame, so tests count only their own.
    asked = 0;
  }
  void TearDown() override {
    Player::Reset();
    Screen::SetResolution(1080, 1920, true);
  }
  // The list is emptied first, so the result belongs to this frame alone. The size check does not
  // end the test, hence the zero triple in place of reading from an empty list.
  Triple Step() {
    seen.clear();
    Player::Step();
    EXPECT_EQ(seen.size(), 1u) << "one triple a frame";
    return seen.empty() ? Triple{} : seen.back();
  }

  MobileInput* mobile = nullptr;
  bool valid = true;
  int asked = 0;
  std::vector<Triple> seen;
};

TEST_F(Providers, OneFingerDragGivesTheMovementAsFractionsOfTheScreen) {
  Input::FeedTouchDown(1, {100, 100});
  Triple first = Step();
  EXPECT_EQ(first.x, 0) << "the first frame of a drag never moves";
  Input::FeedTouchMove(1, {1100, 600});  // the full width to the right, a quarter of the height up
  Triple t = Step();
  EXPECT_FLOAT_EQ(t.x, 1.0f);
  EXPECT_FLOAT_EQ(t.y, 0.25f);
  mobile->xSensitivity = 2;
  Input::FeedTouchMove(1, {600, 600});
  // From 1100 back to 600 is -500 / 1000 = -0.5, doubled by the sensitivity.
  EXPECT_FLOAT_EQ(Step().x, -1.0f);
  EXPECT_EQ(asked, 1) << "the verdict is taken once, when the finger goes down";
}

TEST_F(Providers, ATouchThatStartedOverAPanelStaysStillUntilAllFingersAreUp) {
  valid = false;
  Input::FeedTouchDown(1, {100, 100});
  Step();
  valid = true;  // the finger moves over the 3D view: still not a drag
  for (float x : {300.0f, 600.0f}) {
    Input::FeedTouchMove(1, {x, 100});
    Triple t = Step();
    EXPECT_EQ(t.x, 0);
    EXPECT_EQ(t.z, 0);
  }
  Input::FeedTouchUp(1, {600, 100});
  // This frame without fingers closes the old sequence; the next touch can then get a fresh
  // verdict.
  Step();
  Input::FeedTouchDown(1, {600, 100});
  Step();
  Input::FeedTouchMove(1, {700, 100});
  EXPECT_FLOAT_EQ(Step().x, 0.1f) << "a new sequence asks again";
}

TEST_F(Providers, PinchZoomsAndTheFingerLeftAfterItDoesNotRotate) {
  Input::FeedTouchDown(1, {400, 1000});
  Input::FeedTouchDown(2, {600, 1000});
  Step();
  EXPECT_EQ(asked, 0) << "two fingers at once reuse the verdict of the last sequence";
  Input::FeedTouchMove(1, {300, 1000});
  Input::FeedTouchMove(2, {700, 1000});
  Triple spread = Step();
  // The distance grows from 200 to 400 pixels: 200 / 400 - 1 = -0.5, times 2 gives -1. Negative z
  // means closer.
  EXPECT_NEAR(spread.z, (0.5f - 1) * 2, 1e-5) << "the spread doubles: ratio 0.5, times the sensitivity";
  EXPECT_EQ(spread.x, 0);
  EXPECT_TRUE(mobile->zooming);

  Input::FeedTouchUp(2, {700, 1000});
  Step();
  Input::FeedTouchMove(1, {800, 1000});
  Triple after = Step();
  // The finger went from 300 to 800, which would be 0.5 of the width if it counted as a drag.
  EXPECT_EQ(after.x, 0) << "the remaining finger does not turn the camera";
  Input::FeedTouchUp(1, {800, 1000});
  Step();
  EXPECT_FALSE(mobile->zooming);
}

TEST_F(Providers, TheWheelZoomsLikeAPinchOnlyOverTheView) {
  Input::FeedMousePosition({500, 500});
  Input::FeedMouseWheel({0, 1});  // wheel up: closer, like spreading two fingers
  EXPECT_LT(Step().z, 0);
  Input::FeedMouseWheel({0, -1});
  EXPECT_GT(Step().z, 0);
  valid = false;  // over a panel the wheel scrolls the panel
  Input::FeedMouseWheel({0, 1});
  EXPECT_EQ(Step().z, 0);
}

TEST_F(Providers, AScreenWithoutSizeGivesNoMovement) {
  Input::FeedTouchDown(1, {100, 100});
  Step();
  // With both sizes at 0 the fractions would have a zero divisor, so the provider has to give 0
  // instead.
  Screen::width = 0;  // minimised
  Screen::height = 0;
  Input::FeedTouchMove(1, {300, 300});
  Triple t = Step();
  EXPECT_EQ(t.x, 0);
  EXPECT_EQ(t.y, 0);

  auto* pc = GameObject::Create("PC")->AddComponent<PCInput>();
  std::vector<Triple> pcSeen;
  pc->OnInput().Add([&](float x, float y, float z) { pcSeen.push_back({x, y, z}); });
  Input::FeedMousePosition({50, 50});
  Player::Step();
  ASSERT_FALSE(pcSeen.empty());
  EXPECT_EQ(pcSeen.back().x, 0);

  Screen::SetResolution(1000, 2000, true);
  Screen::dpi = 0;  // unknown density counts as 96
  Input::FeedMousePosition({146, 50});
  Player::Step();
  // The pointer moved 146 - 50 = 96 pixels, and 96 / (96 * 1000) is 0.001.
  EXPECT_FLOAT_EQ(pcSeen.back().x, 96.0f / (96.0f * 1000.0f));
  // The pointer did not move in y, so a density of 0 used as a divisor would give 0 / 0, which is
  // not finite.
  EXPECT_TRUE(std::isfinite(pcSeen.back().y));
}

TEST_F(Providers, InvalidLandsTwoFramesLaterAndIsNotCancelledByValid) {
  auto* reg = GameObject::Create("Register")->AddComponent<MouseRegister>();
  EXPECT_FALSE(reg->IsValid);
  reg->SetValid();
  EXPECT_TRUE(reg->IsValid);
  reg->SetInvalid();
  // The pending invalid state survives this call: the register still reads valid after one frame
  // and turns invalid on the second.
  reg->SetValid();
  Player::Step();
  EXPECT_TRUE(reg->IsValid);
  Player::Step();
  EXPECT_FALSE(reg->IsValid);
}

}  // namespace
