/*
 * Covers the selected car together with its stock group and variant, and the two ways to it:
 * interacting with a standing car, or asking for a stock id. An id is first held as a promise. It
 * is then met in place, by the load under way or by the showroom the start control enters, and
 * dropped when no car can be found. Select and deselect events, log lines and counted manifest
 * requests show which way was taken.
 */
#include "ShowroomFixture.h"

#include "interaction/InteractionManager.h"
#include "interaction/SelectionManager.h"
#include "showroom/StateManager.h"
#include "startup/PlatformManager.h"

namespace showroomtest {
namespace {

class SelectionState : public ShowroomFixture {
 protected:
  static StateManager* State() { return Base::InstanceManifest::GetInstance<StateManager>(); }
  static Kit::Interactions::SelectionManager* Selection() { return Platform::P::SelectionManager(); }
  static void Select(Kit::Interactions::Interactable* target) {
    Platform::P::InteractionManager()->TryInteract(target, engine::RaycastHit{}, true);
  }
  static Client::Car* StandingCar(const std::string& id) { return Content()->GetCarInfo(id).first; }
  // Stands for the number of showroom loads: a focus that needs no load must leave it unchanged.
  static int ManifestPosts() {
    int n = 0;
    for (const auto& r : server->Requests()) n += r.path.find(ShowroomManager::ManifestPath) != std::string::npos;
    return n;
  }
  // Steps until the state shows that car (or time runs out).
  static bool SelectedWithin(const std::string& id, double seconds) {
    // The current car is null until something is selected, so it is tested before its id is read.
    return StepUntil([&] { return State()->CurrentCar() && State()->CurrentCar()->ID() == id; }, seconds);
  }
};

TEST_F(SelectionState, ASelectedCarBringsItsGroupAndFirstVariantAndLeavingClearsThem) {
  ASSERT_TRUE(EnterAndWait("showroom_main"));
  Client::Car* octavia = StandingCar("car_skoda_octavia");
  ASSERT_NE(octavia, nullptr);
  int selects = 0, deselects = 0;
  State()->OnCarSelect.Add([&] { ++selects; });
  State()->OnCarDeselect.Add([&] { ++deselects; });
  engine::LogCapture log;
  Select(octavia);
  EXPECT_EQ(State()->CurrentCar(), octavia);
  ASSERT_NE(State()->CurrentGroup(), nullptr);
  EXPECT_EQ(State()->CurrentGroup()->fullName, "Škoda Octavia");
  // Addresses are compared: the current variant points into the group's own list and is not a
  // copy.
  EXPECT_EQ(State()->CurrentVariant(), &State()->CurrentGroup()->Car_Data.front());
  EXPECT_TRUE(log.Contains("[STATE] <b>SELECT</b>: car_skoda_octavia ("));
  EXPECT_TRUE(Tags()->GetNametag("car_skoda_octavia")->isSuppressed());
  EXPECT_EQ(selects, 1);

  // Another variant stays through a re-selection only until a deselect.
  State()->SelectVariant(&State()->CurrentGroup()->Car_Data.back());
  StepFor(1.5);
  Selection()->Deselect();
  EXPECT_EQ(State()->CurrentCar(), nullptr);
  EXPECT_EQ(State()->CurrentVariant(), nullptr);
  EXPECT_FALSE(Tags()->GetNametag("car_skoda_octavia")->isSuppressed());
  EXPECT_EQ(deselects, 1);
  StepFor(1.5);
  Select(octavia);
  // The last variant was chosen before the deselect. Getting the first one here shows that the
  // choice was not remembered.
  EXPECT_EQ(State()->CurrentVariant(), &State()->CurrentGroup()->Car_Data.front());

  // A showroom change empties the state and the stack: the next tap finds nothing dead.
  ASSERT_TRUE(EnterAndWait("showroom_city"));
  EXPECT_EQ(State()->CurrentCar(), nullptr);
  EXPECT_EQ(Selection()->StackSize(), 0u);
  // One event came from the explicit deselect and the second from the showroom change, which had a
  // car selected.
  EXPECT_EQ(deselects, 2);
  // Nothing is checked afterwards; the call only has to get through with an empty stack after the
  // old showroom's car is gone.
  Platform::P::InteractionManager()->EmptyInteract();
}

TEST_F(SelectionState, ACarOutsideTheStockIsSelectedWithoutGroupOrVariant) {
  const auto golf = testsupport::ReadBytes(testsupport::DemoBundle("car_vw_golf.glb"));
  // The model is a real one under an id the stock does not list, so the car loads but has no
  // group. Building the string from a range keeps zero bytes, which a C string would end at.
  WriteBundle("car_unlisted", std::string(golf.begin(), golf.end()));
  WriteShowroom("unlisted", Manifest("env_hall_small", {CarObject("car_unlisted", true, "")}));
  ASSERT_TRUE(EnterAndWait("unlisted"));
  Client::Car* car = StandingCar("car_unlisted");
  ASSERT_NE(car, nullptr);
  int selects = 0;
  State()->OnCarSelect.Add([&] { ++selects; });
  Select(car);
  EXPECT_EQ(State()->CurrentCar(), car);
  EXPECT_EQ(State()->CurrentGroup(), nullptr);
  EXPECT_EQ(State()->CurrentVariant(), nullptr);
  // The event still comes, so listeners must be ready for a null group and variant.
  EXPECT_EQ(selects, 1);
}

TEST_F(SelectionState, AStockIdBringsTheVisitorToItsCar) {
  // Before any showroom: the car's showroom is promised to the start control, which enters it
  // instead of the default; then the car is selected.
  auto* platform = Base::InstanceManifest::GetInstance<Platform::PlatformManager>();
  ASSERT_NE(platform, nullptr);
  State()->SelectOrPromiseCar("4817011");
  // The promise stands as soon as the call returns; the showroom id reaches the platform only some
  // frames later, hence the wait.
  EXPECT_TRUE(Loader()->IsPromisingCar());
  ASSERT_TRUE(StepUntil([&] { return !platform->PromisedShowroomID.empty(); }, 10));
  EXPECT_EQ(platform->PromisedShowroomID, "showroom_main");
  EXPECT_FALSE(Loader()->IsInShowroom()) << "nothing is entered before the start control";
  platform->TryEnterShowroom();
  ASSERT_TRUE(SelectedWithin("car_skoda_octavia", 15));
  EXPECT_EQ(Loader()->ShowroomID(), "showroom_main");
  EXPECT_FALSE(Loader()->IsPromisingCar());
  ASSERT_NE(State()->CurrentVariant(), nullptr);
  EXPECT_EQ(State()->CurrentVariant()->car_id, "4817011") << "the asked-for variant, not the group's first";

  // A car of the showroom already standing: no reload.
  server->ClearRequests();
  State()->SelectOrPromiseCar("4817121");  // Kodiaq, in the same hall
  ASSERT_TRUE(SelectedWithin("car_skoda_kodiaq", 5));
  EXPECT_EQ(ManifestPosts(), 0);
  EXPECT_FALSE(Loader()->IsPromisingCar()) << "a focus in place ends the promise";
}

TEST_F(SelectionState, ARequestThatCannotBeMetEndsThePromise) {
  // Both ids end with the same message, whether the car lacks a bundle or is missing from the
  // stock.
  struct Case {
    const char* id;
    const char* log;
  } cases[] = {
      {"4817756", "[STATE] can't force focus tipcars id: 4817756"},  // a car whose model has no bundle
      {"999", "[STATE] can't force focus tipcars id: 999"},          // not in the stock
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    engine::LogCapture log;
    State()->SelectOrPromiseCar(c.id);
    ASSERT_TRUE(StepUntil([&] { return log.Contains(c.log); }, 5));
    // The loader's promise and the state's pending focus are separate, and both must end. A
    // leftover one could act on a later showroom.
    EXPECT_FALSE(Loader()->IsPromisingCar());
    EXPECT_FALSE(State()->HasPendingFocus());
  }
}

TEST_F(SelectionState, ARequestDuringALoadWaitsForThatLoad) {
  Loader()->EnterShowroom("showroom_main");
  StepFor(0.2);
  // Guards the premise: if the load were over after 0.2 seconds, this would only repeat the case
  // of a standing car.
  ASSERT_TRUE(Loader()->IsLoading());
  State()->SelectOrPromiseCar("4817300");  // Golf, in the hall that is loading
  ASSERT_TRUE(SelectedWithin("car_vw_golf", 15));
  // The one request comes from EnterShowroom; a second would mean that the id had started a load
  // of its own.
  EXPECT_EQ(ManifestPosts(), 1) << "the load under way was not started again";
}

}  // namespace
}  // namespace showroomtest
