// The VIP room's video panel in the demo VIP room against the devserver: input locked while the
// clip plays, the camera on the panel, the end (or leaving) unlocking input and returning to a car;
// a showroom change during the clip lets go of everything.
#include "ShowroomFixture.h"

#include "catalogue/Car.h"
#include "catalogue/ObjectReferences.h"
#include "interaction/InputManager.h"
#include "interaction/SelectionManager.h"
#include "interaction/StandardInteraction.h"
#include "net/CacheManager.h"
#include "platform/video/VideoPlayer.h"
#include "showroom/VIPManager.h"
#include "ui/UIManager.h"

namespace showroomtest {
namespace {

class VipRoom : public ShowroomFixture {
 protected:
  static VIPManager* Vip() { return Base::InstanceManifest::GetInstance<VIPManager>(); }
  static bool Locked() {
    return Platform::P::InputManager()->holds().HeldBy(VIPManager::InputHold) &&
           Platform::P::StandardInteraction()->holds().HeldBy(VIPManager::InputHold);
  }
  static bool Free() { return Platform::P::InputManager()->active() && Platform::P::StandardInteraction()->Active(); }
  static engine::VideoPlayer* Panel() {
    auto* ref =
        Platform::P::ReferenceManager()->GetReference(Client::ObjectReferenceType::VideoPanel, "VIP_VIDEO_MESH");
    return ref ? ref->GetComponent<engine::VideoPlayer>() : nullptr;
  }
  static std::string Selected() {
    auto* s = Platform::P::SelectionManager()->Current();
    return s ? s->gameObject()->name : "";
  }
  // Steps until the panel's clip shows frames (the clock at 1/30 s a frame).
  static bool UntilPlaying() {
    return StepUntil([] { return Panel() && Panel()->isPlaying() && Panel()->frameCount() > 0; }, 15, 1.0f / 30);
  }
};

TEST_F(VipRoom, OutsideAVipRoomTheVideoPanelDoesNothing) {
  ASSERT_TRUE(EnterAndWait("showroom_main"));
  Vip()->OnEnter();
  EXPECT_FALSE(Vip()->IsOn());
  EXPECT_TRUE(Free());
}

TEST_F(VipRoom, TheClipPlaysOnThePanelWithInputLockedAndItsEndReturnsToACar) {
  ASSERT_TRUE(EnterAndWait("showroom_vip", 20));
  ASSERT_NE(Panel(), nullptr);
  engine::LogCapture log;
  Vip()->OnEnter();
  Vip()->OnEnter();  // a second entry: still one end and one exit
  EXPECT_TRUE(Locked());
  EXPECT_EQ(Selected(), "VIP_VIDEO_SELECTABLE") << "the camera goes to the panel";
  ASSERT_TRUE(UntilPlaying());
  EXPECT_TRUE(Platform::P::UIManager()->_3dVideo->canvasGroup->blocksRaycasts) << "the video's controls show";
  // The clip plays from the media cache, and its frames go onto the panel's own material.
  EXPECT_EQ(Panel()->url, Base::Cache::CacheManager::GetPath("vip_showcase"));
  auto* renderer = Panel()->GetComponent<engine::MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(renderer->sharedMaterials()[0]->GetTexture("_MainTex"), Panel()->texture());

  // A quality-tier pause during the clip does not unlock input.
  Platform::P::InputManager()->SetPaused(true);
  Platform::P::InputManager()->SetPaused(false);
  EXPECT_FALSE(Platform::P::InputManager()->active());

  ASSERT_TRUE(StepUntil([] { return !Vip()->IsOn(); }, 20, 1.0f / 30)) << "the clip ends";
  EXPECT_EQ(log.Count("Exit"), 1u);
  EXPECT_TRUE(Free());
  EXPECT_FALSE(Panel()->isPlaying());
  auto* car = Platform::P::SelectionManager()->Current();
  EXPECT_NE(dynamic_cast<Client::Car*>(car), nullptr) << "the camera returns to a car, not " << Selected();
  StepFor(0.3);
  EXPECT_EQ(log.Count("Exit"), 1u);
}

TEST_F(VipRoom, LeavingTheVideoStopsItAndAnotherHoldStaysHeld) {
  ASSERT_TRUE(EnterAndWait("showroom_vip", 20));
  Vip()->OnEnter();
  ASSERT_TRUE(UntilPlaying());
  Platform::P::InputManager()->SetPaused(true);  // a tier change under way
  Platform::P::UIManager()->VIPDisableVideo();
  EXPECT_FALSE(Vip()->IsOn());
  EXPECT_FALSE(Panel()->isPlaying());
  EXPECT_FALSE(Platform::P::InputManager()->holds().HeldBy(VIPManager::InputHold));
  EXPECT_FALSE(Platform::P::InputManager()->active()) << "the tier's pause is its own";
  Platform::P::InputManager()->SetPaused(false);
  EXPECT_TRUE(Free());
}

TEST_F(VipRoom, AShowroomChangeDuringTheClipEndsItAndUnlocksInput) {
  ASSERT_TRUE(EnterAndWait("showroom_vip", 20));
  Vip()->OnEnter();
  ASSERT_TRUE(UntilPlaying());
  ASSERT_TRUE(EnterAndWait("showroom_main", 20));
  EXPECT_FALSE(Vip()->IsOn());
  EXPECT_TRUE(Free());
  EXPECT_FALSE(Platform::P::UIManager()->_3dVideo->canvasGroup->blocksRaycasts);
  // Back in the room, the new panel plays again.
  ASSERT_TRUE(EnterAndWait("showroom_vip", 20));
  Vip()->OnEnter();
  ASSERT_TRUE(UntilPlaying());
}

}  // namespace
}  // namespace showroomtest
