/*
 * Drives the static input layer the way a host would: Feed calls queue raw mouse, touch, key and
 * text events, and Player::Step turns them into the state of one frame, which the Input and
 * Gestures queries then read. The checks centre on what lasts one frame (edges, phases, text) and
 * what carries over (held buttons and keys). A query is meaningful only after the Step that
 * follows the feeding.
 */
#include <gtest/gtest.h>

#include "platform/core/Player.h"
#include "platform/input/Gestures.h"
#include "platform/input/Input.h"

using namespace engine;

namespace {

class InputFrames : public ::testing::Test {
 protected:
  // Input state is static and outlives a test, so it is reset on both sides.
  void SetUp() override { Player::Reset(); }
  void TearDown() override { Player::Reset(); }
};

TEST_F(InputFrames, PressAndReleaseWithinOneFrameShowInThatFrame) {
  Input::FeedMousePosition({100, 200});
  Input::FeedMouseButton(0, true);
  Input::FeedMouseButton(0, false);
  Player::Step();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  // The release came last, so the button is not held although both edges show.
  EXPECT_FALSE(Input::GetMouseButton(0));
  // The simulated finger carries both edges too.
  ASSERT_EQ(Gestures::Fingers().size(), 1u);
  EXPECT_TRUE(Gestures::Fingers()[0].down);
  EXPECT_TRUE(Gestures::Fingers()[0].up);
  EXPECT_FALSE(Gestures::Fingers()[0].set);

  Player::Step();
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
  EXPECT_TRUE(Gestures::Fingers().empty());
}

TEST_F(InputFrames, HeldButtonKeepsItsStateAcrossFramesWithOneEdgeEach) {
  struct Frame {
    int feed;  // 1 press, -1 release, 0 nothing
    bool down, held, up;
  };
  // Four frames: press, hold, release, idle. Held is already true in the press frame and already
  // false in the release frame.
  const Frame frames[] = {
      {1, true, true, false}, {0, false, true, false}, {-1, false, false, true}, {0, false, false, false}};
  for (const auto& f : frames) {
    if (f.feed) Input::FeedMouseButton(0, f.feed > 0);
    Player::Step();
    EXPECT_EQ(Input::GetMouseButtonDown(0), f.down);
    EXPECT_EQ(Input::GetMouseButton(0), f.held);
    EXPECT_EQ(Input::GetMouseButtonUp(0), f.up);
  }
}

TEST_F(InputFrames, TouchPhasesAndDeltas) {
  Input::FeedTouchDown(7, {10, 10});
  Player::Step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  Input::FeedTouchMove(7, {30, 15});
  Player::Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  // (30, 15) minus (10, 10).
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{20, 5}));
  Player::Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  Input::FeedTouchUp(7, {30, 15});
  Player::Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  // An ended touch stays listed for one frame, then goes.
  Player::Step();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputFrames, TwoFingerGestures) {
  Input::FeedTouchDown(0, {100, 100});
  Input::FeedTouchDown(1, {200, 100});
  Player::Step();
  // Spread doubles (50 -> 100 from the centre), the pair turns by 90 degrees, the centre moves by 10.
  Input::FeedTouchMove(0, {160, 0});
  Input::FeedTouchMove(1, {160, 200});
  Player::Step();
  auto fingers = Gestures::Fingers();
  ASSERT_EQ(fingers.size(), 2u);
  // The ratio is old spread over new, 50 / 100, so spreading gives a value below 1.
  EXPECT_NEAR(Gestures::PinchRatio(fingers), 0.5f, 1e-5);
  // Finger 1 goes from (50, 0) to (0, 100) about the centre, a positive quarter turn.
  EXPECT_NEAR(Gestures::TwistDegrees(fingers), 90.0f, 1e-3);
  EXPECT_NEAR(Gestures::ScreenDelta(fingers).x, 10.0f, 1e-5);
  EXPECT_NEAR(Gestures::ScreenDelta(fingers).y, 0.0f, 1e-5);
}

TEST_F(InputFrames, KeysAndTextAreFrameScoped) {
  Input::FeedKey(KeyCode::Return, true);
  Input::FeedText("ř");
  Player::Step();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Return));
  EXPECT_TRUE(Input::GetKey(KeyCode::Return));
  EXPECT_EQ(Input::inputString(), "ř");
  // No release was fed: the key stays held while its edge and the text vanish.
  Player::Step();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Return));
  EXPECT_TRUE(Input::GetKey(KeyCode::Return));
  EXPECT_EQ(Input::inputString(), "");
}

}  // namespace
