/*
 * Picks placeholders in the main hall and follows each through download, the swap for the real car
 * and the delayed selection. Server faults slow a bundle down or make it fail, which opens the
 * moments in which a second pick or a showroom change can interfere. Throughout, at most one
 * downloaded car may stand, and the taps must come back on however the download ends.
 */
#include "ShowroomFixture.h"

#include "interaction/InteractionManager.h"
#include "interaction/SelectionManager.h"
#include "interaction/StandardInteraction.h"
#include "showroom/StateManager.h"

namespace showroomtest {
namespace {

class Picking : public ShowroomFixture {
 protected:
  void SetUp() override {
    ShowroomFixture::SetUp();
    // A fatal failure during SetUp keeps the test body from running, so the tests can rely on
    // being in the main hall.
    ASSERT_TRUE(EnterAndWait("showroom_main"));
  }
  static StateManager* State() { return Base::InstanceManifest::GetInstance<StateManager>(); }
  static Kit::Interactions::StandardInteraction* Taps() { return Platform::P::StandardInteraction(); }
  static Impostor* Placeholder(const std::string& id) { return Impostors()->GetImpostor(id); }
  // Goes straight to the interaction manager with an empty hit, so no ray or screen position is
  // needed.
  static void Pick(Impostor* impostor) {
    Platform::P::InteractionManager()->TryInteract(impostor, engine::RaycastHit{}, true);
  }
  static bool Selected(const std::string& id) { return State()->CurrentCar() && State()->CurrentCar()->ID() == id; }
  static int LiveCars() {
    // The list can hold references whose car is gone; only those that still point to one are
    // counted.
    int n = 0;
    for (const auto& c : Impostors()->cars) n += c.get() != nullptr;
    return n;
  }
  // With a positive rate the bundle still arrives, only slowly; without one the server answers
  // 500. Path and name together limit the rule to this one car, so other bundles load normally.
  static void FailBundle(const std::string& id, double bytesPerSecond = 0) {
    devserver::FaultRule rule;
    rule.pathPrefix = "/api/assets/fetch";
    rule.name = id;
    if (bytesPerSecond > 0) rule.bytesPerSecond = bytesPerSecond;
    else rule.status = 500;
    server->AddFault(rule);
  }
};

TEST_F(Picking, APickedPlaceholderTurnsIntoItsCarWhichIsSelectedHalfASecondLater) {
  Impostor* passat = Placeholder("car_vw_passat");
  ASSERT_NE(passat, nullptr);
  engine::LogCapture log;
  Pick(passat);
  // Read without stepping a frame: the pick itself has to switch the taps off.
  EXPECT_FALSE(Taps()->Active()) << "nothing else is picked during the switch-over";
  ASSERT_TRUE(StepUntil([&] { return passat->IsCarShown(); }, 10));
  EXPECT_TRUE(Taps()->Active());
  EXPECT_EQ(LiveCars(), 1);
  EXPECT_FALSE(Selected("car_vw_passat")) << "the selection waits half a second";
  ASSERT_TRUE(StepUntil([] { return Selected("car_vw_passat"); }, 2));
  EXPECT_EQ(State()->CurrentCar()->ObjectData.ID, "car_vw_passat");

  // The next pick (after leaving the selected car) returns the first car to its placeholder
  // before the second downloads.
  Platform::P::SelectionManager()->Deselect();
  StepFor(1.2);
  Impostor* tucson = Placeholder("car_hyundai_tucson");
  Pick(tucson);
  // Also read at once, so the first car gives way when the second is picked, not when the second
  // arrives.
  EXPECT_FALSE(passat->IsCarShown());
  EXPECT_TRUE(passat->hitBox->activeSelf());
  ASSERT_TRUE(StepUntil([] { return Selected("car_hyundai_tucson"); }, 10));
  EXPECT_EQ(LiveCars(), 1) << "only the current real car stands";
}

TEST_F(Picking, ASecondPickDuringADownloadIsIgnored) {
  FailBundle("car_vw_passat", 200000);  // slow enough to pick again meanwhile
  Impostor* passat = Placeholder("car_vw_passat");
  Pick(passat);
  StepFor(0.1);
  engine::LogCapture log;
  // A focus by stock id clears the selection and interacts, whatever the taps' state.
  Platform::P::SelectionManager()->ClearStack();
  Pick(Placeholder("car_ford_transit"));
  EXPECT_TRUE(log.Contains("a car is downloading"));
  server->ClearFaults();
  ASSERT_TRUE(StepUntil([] { return Selected("car_vw_passat"); }, 20));
  StepFor(0.5);
  // Half a second after the selection there is still one car, so the ignored pick was dropped and
  // not queued.
  EXPECT_EQ(LiveCars(), 1);
  EXPECT_FALSE(Placeholder("car_ford_transit")->IsCarShown());
}

TEST_F(Picking, AFailedDownloadLeavesThePlaceholderAndALaterPickStillWorks) {
  FailBundle("car_vw_passat");
  Impostor* passat = Placeholder("car_vw_passat");
  engine::LogCapture log;
  Pick(passat);
  ASSERT_TRUE(StepUntil([&] { return log.Has("FAIL"); }, 15));
  EXPECT_FALSE(passat->IsCarShown());
  EXPECT_FALSE(passat->IsOverlayShown()) << "the progress goes out";
  EXPECT_TRUE(Taps()->Active());
  // The fault has to go before the next pick, or that download would be answered with 500 as well.
  server->ClearFaults();
  StepFor(1.5);
  Pick(passat);
  ASSERT_TRUE(StepUntil([] { return Selected("car_vw_passat"); }, 10));
}

TEST_F(Picking, AShowroomChangeDuringADownloadBringsNoCarAlong) {
  FailBundle("car_ford_transit", 100000);  // a car the next showroom does not have
  Pick(Placeholder("car_ford_transit"));
  StepFor(0.1);
  ASSERT_TRUE(EnterAndWait("showroom_city"));
  server->ClearFaults();
  // Leaves time for a late end of the old download, which must not put a car into the new
  // showroom.
  StepFor(2.0);
  EXPECT_TRUE(Taps()->Active()) << "taps are on in the new showroom";
  EXPECT_EQ(LiveCars(), 0);
  EXPECT_EQ(State()->CurrentCar(), nullptr);
  for (const auto& c : Content()->currentInstances) {
    ASSERT_TRUE(c);
    EXPECT_NE(c->ID(), "car_ford_transit");
  }
}

}  // namespace
}  // namespace showroomtest
