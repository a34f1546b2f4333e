/*
 * Taps cars, the floor, a panel and the sky, and checks what becomes of the selection stack and
 * the camera. A tap is fed as mouse input, judged by its travel and duration, cast as a ray into
 * the scene and handed on according to the type it hits. Selecting pushes onto the stack and
 * focuses the camera; leaving pops an entry and refocuses the parent if there is one. Taps are
 * refused while the camera is moving, so the tests settle between them.
 */
#include "ShowroomFixture.h"

#include <cmath>
#include <vector>

namespace showroomtest {
namespace {

using Selection = ShowroomTest;

TEST_F(Selection, TappingCarsSelectsOneAtATimeAndTheSkyDeselects) {
  LogCapture log;
  Tap(ScreenOf(carA));
  EXPECT_EQ(selection->Current(), carA);
  EXPECT_TRUE(log.Has("[SEL] select stack: 1"));
  EXPECT_TRUE(orbit->focused);
  Settle();

  // The selection does not switch over in one go: this tap pops carA, and it takes a second one,
  // after the camera has settled, to select carB.
  Tap(ScreenOf(carB));
  EXPECT_EQ(selection->Current(), nullptr) << "a tap on another car only leaves the current one";
  EXPECT_FALSE(orbit->focused);
  Settle();
  Tap(ScreenOf(carB));
  EXPECT_EQ(selection->Current(), carB);
  Settle();
  Tap(ScreenOf(carB));
  EXPECT_EQ(selection->StackSize(), 1u) << "tapping the selection again keeps one entry";
  Settle();

  log.Clear();
  Tap(Sky());
  EXPECT_EQ(selection->Current(), nullptr);
  EXPECT_TRUE(log.Has("[CAM] De FocusCamera"));
  Settle();
  log.Clear();
  Tap(Sky());
  EXPECT_FALSE(log.Has("[CAM] De FocusCamera")) << "nothing to leave";
  EXPECT_FALSE(log.Has("[SEL] try to interact"));
}

TEST_F(Selection, FloorTapsMoveThePivotOnlyWhenNothingIsSelectedAndTheFloorFacesUp) {
  const Vector2 spot{800, 300};
  Ray ray = camera->ScreenPointToRay({spot.x, spot.y, 0});
  RaycastHit expected;
  // The hit is worked out before the tap, while the camera still has the view from which the tap
  // will be cast.
  ASSERT_TRUE(Physics::Raycast(ray, expected, 200));
  ASSERT_EQ(expected.collider->gameObject(), floor->gameObject());

  Tap(spot);
  EXPECT_TRUE(orbit->cameraLocked);
  EXPECT_FALSE(orbit->Validate()) << "no taps while the camera walks";
  Settle();
  EXPECT_FALSE(orbit->cameraLocked);
  EXPECT_LT(Vector3::Distance(orbit->root->position(), expected.point), 1e-3f);

  // A steep ramp is a floor too, but not one to walk on.
  BoxCollider* ramp = MakeBox("Ramp", expected.point + Vector3{0, 0.5f, 0}, {2, 0.1f, 2});
  ramp->transform()->SetRotation(Quaternion::Euler(60, 0, 0));
  ramp->gameObject()->AddComponent<Floor>();
  Player::Step(kFrame);
  const Vector3 before = orbit->root->position();
  Tap(ScreenOf(ramp));
  Settle();
  EXPECT_EQ(orbit->root->position(), before);

  // With a car selected a floor tap only deselects it.
  Tap(ScreenOf(carA));
  Settle();
  ASSERT_EQ(selection->Current(), carA);
  // Halfway between car and camera, dropped to y = 0, the top face of the floor box (-0.05 + 0.1 /
  // 2), gives a spot in front of the car. The assertions below make sure the ray meets the floor
  // there and not a car.
  const Vector3 between = Vector3::Lerp(carA->transform()->position(), camera->transform()->position(), 0.5f);
  const Vector2 floorSpot = ScreenOf(Vector3{between.x, 0, between.z});
  ASSERT_TRUE(Physics::Raycast(camera->ScreenPointToRay({floorSpot.x, floorSpot.y, 0}), expected, 200));
  ASSERT_EQ(expected.collider->gameObject(), floor->gameObject());
  Tap(floorSpot);
  EXPECT_EQ(selection->Current(), nullptr);
  EXPECT_FALSE(orbit->cameraLocked);

  // Over a panel the pointer does not reach the 3D view at all.
  Settle();
  const Vector3 still = orbit->root->position();
  Tap({800, 100});
  Settle();
  EXPECT_EQ(orbit->root->position(), still);
}

TEST_F(Selection, ATapDuringATransitionIsRefusedWithoutDeselecting) {
  Tap(ScreenOf(carA));
  ASSERT_EQ(selection->Current(), carA);
  LogCapture log;
  Tap(Sky());
  EXPECT_EQ(selection->Current(), carA);
  EXPECT_FALSE(log.Has("[CAM] De FocusCamera"));
}

TEST_F(Selection, ShortAndStillPressesAreTapsLongOrTravellingOnesAreNot) {
  struct Case {
    const char* name;
    float travel;  // pixels
    int frames;    // between press and release
    const char* log;
    bool selects;
  };
  // The accepted and refused cases lie on either side of the limits: 4 against 120 pixels of
  // travel, and 5 frames (about 0.08 s) against 40 (about 0.67 s).
  const Case cases[] = {
      {"a quick click in one frame", 0, 0, nullptr, true},
      {"a short still press", 4, 5, nullptr, true},
      {"a drag", 120, 5, "#[SEL-V]# input canceled: travel distance", false},
      {"a long press", 0, 40, "#[SEL-V]# input canceled: time between clicks", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    selection->ClearStack();
    Vector2 p = ScreenOf(carA);
    LogCapture log;
    Input::FeedMousePosition(p);
    Input::FeedMouseButton(0, true);
    // Press and release both arrive before a single step, so the press must not be lost although
    // the button is already up when the frame runs.
    if (c.frames == 0) {
      Input::FeedMouseButton(0, false);
      Player::StepFrames(2, kFrame);
    } else {
      Player::StepFrames(c.frames, kFrame);
      Input::FeedMousePosition(p + Vector2{c.travel, 0});
      Input::FeedMouseButton(0, false);
      Player::Step(kFrame);
    }
    EXPECT_EQ(selection->Current() == carA, c.selects);
    if (c.log) {
      EXPECT_TRUE(log.Has(c.log));
    }
    Settle();
    Tap(Sky());
    Settle();
  }
}

TEST_F(Selection, AChildIsSelectedAboveItsParentAndPoppingItRefocusesTheParent) {
  // The car's side is at x = -1.4 - 0.8 = -2.2 and the door spans -3.15 to -2.85, so it stands
  // clear of the body and can be tapped on its own.
  auto* door = MakeBox("Door", {-3.0f, 0.6f, 1.5f}, {0.3f, 0.8f, 0.8f})->gameObject()->AddComponent<Selectable>();
  carA->selectableChilds = {door};
  // carA already started during SetUp, before it had this child, so the call has to be made by
  // hand.
  carA->DisableChilds(true);  // as its start does
  Player::Step(kFrame);
  Tap(ScreenOf(door));
  EXPECT_EQ(selection->Current(), nullptr) << "a child waits until its parent is selected";
  Tap(ScreenOf(carA));
  Settle();
  EXPECT_TRUE(door->isInteractable);
  Tap(ScreenOf(door));
  EXPECT_EQ(selection->StackSize(), 2u);
  EXPECT_EQ(selection->Current(), door);
  Settle();
  LogCapture log;
  Tap(Sky());
  EXPECT_EQ(selection->Current(), carA);
  EXPECT_TRUE(log.Has("[CAM] FocusCamera")) << "the parent is focused again";
}

TEST_F(Selection, HandlersRunForTheTypeAndItsBasesInTheOrderTheirKeysWereFirstRegistered) {
  CustomEventHandlerDictionary<Interactable> table;
  std::vector<std::string> calls;
  // Limits the nested registration to the first call; without it another "late" handler would be
  // added whenever the interactable handler runs.
  bool added = false;
  table.RegisterSelectHandler<Floor>([&](Floor*, const RaycastHit&) { calls.push_back("floor"); });
  table.RegisterSelectHandler<Interactable>([&](Interactable*, const RaycastHit&) {
    calls.push_back("interactable");
    // A handler that registers another key while the table runs.
    if (!added)
      table.RegisterSelectHandler<Selectable>([&](Selectable*, const RaycastHit&) { calls.push_back("late"); });
    added = true;
  });
  table.RegisterSelectHandler<Floor>([&](Floor*, const RaycastHit&) { calls.push_back("floor 2"); });
  table.TryInvokeAction(floor, RaycastHit{});
  // "floor 2" comes before "interactable" because it joins the Floor key, which was registered
  // first. "late" is absent because a Floor is not a Selectable.
  EXPECT_EQ(calls, (std::vector<std::string>{"floor", "floor 2", "interactable"}));
  calls.clear();
  table.TryInvokeAction(floor, RaycastHit{}, false);
  EXPECT_EQ(calls, (std::vector<std::string>{"floor", "floor 2"})) << "only the exact type";
  calls.clear();
  table.TryInvokeAction(carA, RaycastHit{});
  EXPECT_EQ(calls, (std::vector<std::string>{"interactable", "late"}));

  int ran = 0;
  interaction->isInteractiveValidators.push_back([&] {
    ++ran;
    return false;
  });
  // The first validator has already refused, so stopping at the first refusal would leave the
  // count at 1.
  interaction->isInteractiveValidators.push_back([&] {
    ++ran;
    return true;
  });
  EXPECT_FALSE(interaction->Validate());
  EXPECT_EQ(ran, 2) << "every validator runs";
}

TEST_F(Selection, LeavingTheShowroomLeavesNoSelectionBehind) {
  Tap(ScreenOf(carA));
  Settle();
  ASSERT_TRUE(orbit->focused);
  // The test does not release this hold itself. Leaving the map has to drop it, or taps would
  // still be off at the Active check below.
  taps->SetControls(false, "car download");
  Stages::InitializeStage(Client::Stage::OnMapExit);
  EXPECT_EQ(selection->StackSize(), 0u);
  EXPECT_FALSE(orbit->focused);
  EXPECT_FALSE(orbit->animatingCamera || orbit->tweeningCameraZoom) << "no flight: the reset is immediate";
  EXPECT_EQ(orbit->targetSettings.scrollLimits, orbit->defaultSettings.scrollLimits);
  EXPECT_EQ(orbit->currentPreset, orbit->defaultPreset.shared());
  EXPECT_TRUE(taps->Active());

  // A selection whose object is destroyed (a teardown without the stage) is skipped.
  Tap(ScreenOf(carB));
  Settle();
  ASSERT_EQ(selection->Current(), carB);
  // carB must not be used from here on. The sky tap that follows has to start no flight, or the
  // tap on carA right after it would be refused.
  GameObject::DestroyImmediate(carB->gameObject());
  EXPECT_EQ(selection->Current(), nullptr);
  Tap(Sky());
  Tap(ScreenOf(carA));
  EXPECT_EQ(selection->Current(), carA);
}

TEST_F(Selection, TapsStayOffWhileAnyModeHoldsThem) {
  // Holds are kept by name, so releasing one leaves taps off until the other is released as well.
  taps->SetControls(false, "panorama");
  taps->SetControls(false, "car download");
  taps->SetControls(true, "car download");
  EXPECT_FALSE(taps->Active());
  Tap(ScreenOf(carA));
  EXPECT_EQ(selection->Current(), nullptr);
  taps->SetControls(true, "panorama");
  Tap(ScreenOf(carA));
  EXPECT_EQ(selection->Current(), carA);
}

TEST_F(Selection, RaysPassThroughIgnoredLayers) {
  BoxCollider* glass = MakeBox("Glass", {-1.4f, 0.6f, -0.6f}, {3, 3, 0.1f});
  glass->gameObject()->AddComponent<Interactable>();
  Player::Step(kFrame);
  const Vector2 p = ScreenOf(carA);
  // Set after the frame step, so the ray has to go by the layer at the time of the tap, not by one
  // noted earlier.
  glass->gameObject()->layer = LayerMask::kIgnoreRaycast;
  Tap(p);
  EXPECT_EQ(selection->Current(), carA);
}

}  // namespace
}  // namespace showroomtest

namespace showroomtest {
namespace {

TEST_F(Selection, AFingerLiftedDoesNotTakeTheViewFromTheMouseStillOverIt) {
  Input::FeedMousePosition({800, 500});
  Player::Step(kFrame);
  // The two fingers come and go while the mouse stays in place and sends no event of its own, so
  // the view has to count the mouse as still over it once the last finger has lifted.
  Input::FeedTouchDown(1, {700, 500});
  Input::FeedTouchDown(2, {900, 500});
  Player::Step(kFrame);
  Input::FeedTouchUp(1, {700, 500});
  Input::FeedTouchUp(2, {900, 500});
  Player::StepFrames(5, kFrame);
  EXPECT_TRUE(Platform::P::MouseRegister()->IsValid);
  Tap(ScreenOf(carA));
  EXPECT_EQ(selection->Current(), carA);
}

}  // namespace
}  // namespace showroomtest
