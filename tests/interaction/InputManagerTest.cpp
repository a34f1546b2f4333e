/*
 * Checks how the input manager passes movement triples on and when it holds them back. In each
 * frame with input on, listeners hear the triple first and the camera controller gets it
 * afterwards. Named holders and a separate pause can each switch input off, and it returns only
 * when none of them is left. The providers underneath go on following the pointer all the while.
 */
#include "ShowroomFixture.h"

#include <string>
#include <vector>

namespace showroomtest {
namespace {

using Inputs = ShowroomTest;

// Records the order in which the forwarded triple arrives.
class RecordingController : public Kit::StandardCamera::CameraController {
  ENGINE_COMPONENT(RecordingController)
 public:
  // Must be set before the next frame, since Tick uses it without a check.
  std::vector<std::string>* calls = nullptr;
  void Tick(float, float, float) override { calls->push_back("camera"); }
};

// Press, ten even moves and release each get their own frame, 12 in all, so the provider sees a
// gradual drag: 800 to 1200 goes in steps of 40 pixels.
void Drag(Vector2 from, Vector2 to) {
  Input::FeedMousePosition(from);
  Input::FeedMouseButton(0, true);
  Player::Step(kFrame);
  for (int i = 1; i <= 10; ++i) {
    Input::FeedMousePosition(Vector2::Lerp(from, to, static_cast<float>(i) / 10));
    Player::Step(kFrame);
  }
  Input::FeedMouseButton(0, false);
  Player::Step(kFrame);
}

TEST_F(Inputs, ListenersHearTheTripleBeforeTheCamera) {
  std::vector<std::string> calls;
  auto* recorder = GameObject::Create("Recorder")->AddComponent<RecordingController>();
  recorder->calls = &calls;
  // Takes the place of the fixture's controller, so the forwarded triple reaches the recorder.
  input->cameraController.Reset(recorder);
  input->OnInput.Add([&](float, float, float) { calls.push_back("listener"); });
  Player::Step(kFrame);
  EXPECT_EQ(calls, (std::vector<std::string>{"listener", "camera"}));
}

TEST_F(Inputs, CameraInputStaysOffUntilEveryHolderLetsGo) {
  int heard = 0;
  input->OnInput.Add([&](float, float, float) { ++heard; });
  input->SetControls(false, "AR");
  const float before = orbit->posX;
  Drag({800, 500}, {1200, 500});
  EXPECT_EQ(heard, 0);
  EXPECT_EQ(orbit->posX, before);
  EXPECT_FALSE(mobile->validInput && mobile->moving) << "the drag has ended";

  // A quality change pauses and resumes input around itself; AR still holds it.
  input->SetPaused(true);
  input->SetPaused(false);
  // Ending the pause must not undo the hold under the other name.
  EXPECT_FALSE(input->active());
  Drag({800, 500}, {1200, 500});
  EXPECT_EQ(orbit->posX, before);

  // The hold is released under the same name it was taken with.
  input->SetControls(true, "AR");
  EXPECT_TRUE(input->active());
  Drag({800, 500}, {1200, 500});
  EXPECT_GT(heard, 0);
  EXPECT_NE(orbit->posX, before);
}

TEST_F(Inputs, ProvidersKeepTrackingWhileInputIsOff) {
  input->SetControls(false);
  Input::FeedMousePosition({800, 500});
  Input::FeedMouseButton(0, true);
  Player::StepFrames(2, kFrame);
  EXPECT_TRUE(mobile->moving);
  EXPECT_FLOAT_EQ(mobile->oldXPos, 800);
  Input::FeedMouseButton(0, false);
  Player::Step(kFrame);
}

}  // namespace
}  // namespace showroomtest
