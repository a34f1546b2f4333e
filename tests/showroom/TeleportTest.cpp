/*
 * Sends a visitor between the demo showrooms by teleport and checks where the orbit camera's pivot
 * lands. Each test enters a showroom, finds a teleport by its object name and uses it through the
 * InteractionManager, then steps frames until the loader reports the target showroom as loaded.
 * The landing is measured against that showroom's entrance views. A VIP teleport goes through the
 * OpenPasscodeGate callback of TeleportManager, which the test replaces to hold back the
 * acceptance.
 */
#include "ShowroomFixture.h"

#include "catalogue/ObjectReferences.h"
#include "interaction/CameraSet.h"
#include "interaction/InteractionManager.h"
#include "interaction/OrbitalCamera.h"
#include "interaction/SelectionManager.h"
#include "showroom/StateManager.h"
#include "showroom/Teleport.h"
#include "showroom/TeleportManager.h"

namespace showroomtest {
namespace {

class Teleports : public ShowroomFixture {
 protected:
  static TeleportManager* Manager() { return engine::SceneManager::FindObjectsOfType<TeleportManager>().front(); }
  static Teleport* Find(const std::string& name) {
    for (Teleport* t : engine::SceneManager::FindObjectsOfType<Teleport>())
      if (t->gameObject()->name == name) return t;
    return nullptr;
  }
  static void Use(Teleport* t) { Platform::P::InteractionManager()->TryInteract(t, engine::RaycastHit{}, true); }
  // Both conditions are needed: the id may already match while the load is still running, and an
  // idle loader alone doesn't say which showroom stands.
  static bool WaitFor(const std::string& showroom) {
    return StepUntil([&] { return Loader()->ShowroomID() == showroom && !Loader()->IsLoading(); }, 15);
  }
  // How far the orbit's pivot is from an entrance view of the standing showroom.
  static float FromView(const std::string& view) {
    auto* ref = Platform::P::ReferenceManager()->GetReference(Client::ObjectReferenceType::EntrenceViews, view);
    // A missing view counts as very far away, so a check such as < 1e-3 fails instead of reading
    // through null.
    if (!ref) return 1e9f;
    auto* pivot = Platform::P::CameraManager()->fpsCamera->root.get();
    return engine::Vector3::Distance(pivot->position(), ref->transform()->position());
  }
};

TEST_F(Teleports, ATeleportLandsAtItsTargetsViewOrItsDefaultOne) {
  ASSERT_TRUE(EnterAndWait("showroom_main"));
  Teleport* toCity = Find("Teleport_City");
  ASSERT_NE(toCity, nullptr);
  ASSERT_TRUE(toCity->TargetViewID.empty());
  Use(toCity);
  ASSERT_TRUE(WaitFor("showroom_city"));
  EXPECT_LT(FromView("Entrence_0"), 1e-3f) << "no view asked: the default one";

  Teleport* toMain = Find("Teleport_Main");
  ASSERT_NE(toMain, nullptr);
  ASSERT_EQ(toMain->TargetViewID, "Entrence_1");
  Use(toMain);
  ASSERT_TRUE(WaitFor("showroom_main"));
  EXPECT_LT(FromView("Entrence_1"), 1e-3f);
  EXPECT_TRUE(Manager()->viewPromise.empty());
}

TEST_F(Teleports, AVipRoomOpensOnlyThroughItsGateAndOnlyOnAcceptance) {
  ASSERT_TRUE(EnterAndWait("showroom_city"));
  Teleport* vip = Find("Teleport_VIP");
  ASSERT_NE(vip, nullptr);
  ASSERT_TRUE(vip->IsVIP);
  // The interface's gate is what the teleport opens.
  ASSERT_TRUE(Manager()->OpenPasscodeGate);
  engine::LogCapture log;
  Manager()->OpenPasscodeGate = nullptr;
  Use(vip);  // no gate to open
  EXPECT_TRUE(log.Contains("no passcode gate"));
  std::function<void()> accept;
  // Keeps the callback instead of running it, so the test decides when the code counts as
  // accepted.
  Manager()->OpenPasscodeGate = [&](std::function<void()> onAccepted) { accept = std::move(onAccepted); };
  Use(vip);
  StepFor(1.5);
  EXPECT_EQ(Loader()->ShowroomID(), "showroom_city") << "nothing until the code is accepted";
  ASSERT_TRUE(accept);
  accept();
  ASSERT_TRUE(WaitFor("showroom_vip"));
}

// Focusing a car of the standing hall must leave no pending target behind; otherwise the next
// teleport could land there instead of at Entrence_0.
TEST_F(Teleports, AFocusInPlaceDoesNotTakeTheNextTeleportsView) {
  ASSERT_TRUE(EnterAndWait("showroom_main"));
  auto* state = Base::InstanceManifest::GetInstance<StateManager>();
  state->SelectOrPromiseCar("4817011");  // a car of this hall: focused in place
  ASSERT_TRUE(StepUntil([&] { return state->CurrentCar() != nullptr; }, 5));
  StepFor(1.2);
  Platform::P::SelectionManager()->Deselect();  // a tap on the sky, then on the teleport
  StepFor(1.2);
  Use(Find("Teleport_EKO"));
  ASSERT_TRUE(WaitFor("showroom_eko"));
  EXPECT_LT(FromView("Entrence_0"), 1e-3f);
}

}  // namespace
}  // namespace showroomtest
