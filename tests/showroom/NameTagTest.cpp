// Name tags against the camera sets of the main scene: placement, the registry, facing and sizing
// by distance, hiding for a selection, and frames without a usable camera.
#include <gtest/gtest.h>

#include <cmath>

#include "core/Hub.h"
#include "core/InitManager.h"
#include "interaction/CameraSet.h"
#include "interaction/InteractionScene.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Player.h"
#include "platform/core/Transform.h"
#include "platform/render/Screen.h"
#include "showroom/Impostor.h"
#include "showroom/NameTagBuilder.h"
#include "showroom/NameTagManager.h"

using namespace engine;
using Stages = Base::InitManager<Client::Stage>;
using Commons::Client::NameTagType;

namespace {

class NameTags : public ::testing::Test {
 protected:
  void SetUp() override {
    Player::Reset();
    Base::InstanceManifest::Clear();
    Stages::Reset();
    auto table = Stages::GenerateStages();
    table.at(Client::Stage::OnMapExit).Reoccurring = true;
    Stages::Initialize(std::move(table));
    Screen::SetResolution(540, 960, false);
    Kit::Interactions::BuildInteractionScene();
    auto* holder = GameObject::Create("Templates");
    holder->SetActive(false);
    manager = GameObject::Create("Showroom")->AddComponent<NameTagManager>();
    manager->TagTemplate.Reset(BuildNameTagTemplate(holder->transform()));
    manager->MarkerTemplate.Reset(BuildNameTagMarker(holder->transform()));
    manager->NameTagParent.Reset(GameObject::Create("NameTags")->transform());
    manager->yOffset = 0.5f;
    Player::Step();
    Stages::InitializeStage(Client::Stage::OnLateStart);
    cameras = Platform::P::CameraManager();
    Eye({0, 2.5f, -10});
  }
  void TearDown() override {
    Player::Reset();
    Base::InstanceManifest::Clear();
    Stages::Reset();
  }

  // Puts the showroom camera at `at`, looking at the world origin's tag height.
  void Eye(Vector3 at) {
    Transform* t = cameras->normalCamSet->Camera->transform();
    t->SetPosition(at);
    t->SetRotation(Quaternion::LookRotation(Vector3{0, 2.5f, 0} - at));
  }
  // Enough frames for every half-second animation to end.
  static void Settle() { Player::StepFrames(45); }

  NameTagManager* manager = nullptr;
  CameraManager* cameras = nullptr;
};

TEST_F(NameTags, ATagStandsAboveItsCarOncePerIdAndGoesAtMapExit) {
  auto* impostorGo = GameObject::Create("placeholder");
  auto* impostor = impostorGo->AddComponent<Impostor>();
  NameTagObject* tag = manager->CreateNametag({0, 0, 0}, "Škoda Octavia", "car_a", 2.0f, impostor);
  ASSERT_NE(tag, nullptr);
  EXPECT_NEAR(tag->transform()->position().y, 2.5f, 1e-5);
  EXPECT_EQ(tag->NameTag->Name, "Škoda Octavia");
  EXPECT_EQ(tag->NameTag->Type, NameTagType::Machine);
  EXPECT_EQ(impostor->overlay.get(), tag->uiProgressBar.get());
  EXPECT_EQ(tag->uiProgressBar->alpha(), 0);

  LogCapture log;
  EXPECT_EQ(manager->CreateNametag({5, 0, 0}, "Other", "car_a", 0, nullptr), nullptr);
  EXPECT_TRUE(log.Contains("a name tag for car_a exists already"));
  EXPECT_EQ(manager->GetNametag("car_a"), tag);
  EXPECT_EQ(manager->Count(), 1);

  Settle();
  EXPECT_EQ(tag->InteractiveNameLabel->text(), "Škoda Octavia");
  EXPECT_TRUE(tag->InteractiveTag->activeSelf());
  EXPECT_FALSE(tag->DefaultTag->activeSelf());
  EXPECT_NEAR(tag->alpha(), tag->InteractiveAlpha, 1e-4);

  Ref<NameTagObject> alive(tag);
  Stages::InitializeStage(Client::Stage::OnMapExit);
  Player::Step();
  EXPECT_FALSE(alive);
  EXPECT_EQ(manager->Count(), 0);
  EXPECT_EQ(manager->NameTagParent->childCount(), 0);
}

TEST_F(NameTags, TagsFaceTheCameraAndGrowWithDistanceUntilTheyFadeOutPastTheMaximum) {
  NameTagObject* tag = manager->CreateNametag({0, 0, 0}, "Car", "car", 2.0f, nullptr);
  struct Case {
    float distance;
    float scale;  // of the full scale
    bool shown;
  } cases[] = {{5, 2.0f / 3.0f, true}, {10, 1, true}, {31, 0, false}, {7.5f, 1, true}, {2, 2 / 7.5f, true}};
  for (const Case& c : cases) {
    Eye({0, 2.5f, -c.distance});
    Settle();
    EXPECT_NEAR(tag->transform()->localScale().x, c.scale * tag->fullScale(), 1e-4) << c.distance;
    EXPECT_NEAR(tag->alpha(), c.shown ? tag->InteractiveAlpha : 0, 1e-4) << c.distance;
    EXPECT_EQ(tag->isShown(), c.shown) << c.distance;
    EXPECT_EQ(tag->panelCanvas->enabled(), c.shown) << c.distance;
  }
  // Upright, its back to the camera: the panel's front is what the camera sees.
  Eye({6, 7, 0});
  Player::Step();
  Vector3 f = tag->transform()->forward();
  EXPECT_NEAR(f.y, 0, 1e-4);
  EXPECT_NEAR(f.x, -1, 1e-4);
  // The panel hangs at the tag's point on the screen, its size as the tag looks from there.
  Eye({0, 2.5f, -5});
  Settle();
  Camera* cam = cameras->CurrentCamera();
  Vector3 screen = cam->WorldToScreenPoint(tag->transform()->position());
  EXPECT_NEAR(tag->panel->anchoredPosition().x, screen.x, 0.5f);
  EXPECT_NEAR(tag->panel->anchoredPosition().y, screen.y, 0.5f);
  // At 5 units the tag has two thirds of its size; at 20 all of it, but four times as far away.
  const float near = tag->panel->localScale().x;
  Eye({0, 2.5f, -20});
  Settle();
  EXPECT_NEAR(tag->panel->localScale().x, near * (1.0f / 20.0f) / ((2.0f / 3.0f) / 5.0f), near * 0.01f);
  // Behind the camera nothing is drawn.
  cam->transform()->SetRotation(Quaternion::LookRotation(Vector3::back()));
  Player::Step();
  EXPECT_FALSE(tag->panelCanvas->enabled());
}

TEST_F(NameTags, ASelectedCarsTagStaysHiddenWhenTheCameraGoesFarAndComesBack) {
  NameTagObject* selected = manager->CreateNametag({0, 0, 0}, "Selected", "a", 2.0f, nullptr);
  NameTagObject* other = manager->CreateNametag({1, 0, 0}, "Other", "b", 2.0f, nullptr);
  Settle();
  manager->HideNametag("a");
  manager->HideNametag("no such car");
  Settle();
  EXPECT_EQ(selected->alpha(), 0);
  Eye({0, 2.5f, -40});
  Settle();
  Eye({0, 2.5f, -10});
  Settle();
  EXPECT_EQ(selected->alpha(), 0);
  EXPECT_TRUE(selected->isShown());  // grown back with the distance, still transparent
  EXPECT_NEAR(other->alpha(), other->InteractiveAlpha, 1e-4);

  manager->ShowNametag();
  Settle();
  EXPECT_NEAR(selected->alpha(), selected->DefaultAlpha, 1e-4);
  EXPECT_NEAR(other->alpha(), other->InteractiveAlpha, 1e-4);  // not below the default: untouched
}

TEST_F(NameTags, FramesWithoutACameraLeaveTagsAloneAndASwitchedSetIsFollowed) {
  NameTagObject* tag = manager->CreateNametag({0, 0, 0}, "Car", "car", 2.0f, nullptr);
  Settle();
  const float scale = tag->transform()->localScale().x;
  // The showroom camera destroyed: nothing to face, nothing drawn, no crash.
  auto spare = std::make_shared<CameraSet>();
  auto* spareGo = GameObject::Create("spare");
  spareGo->transform()->SetPosition({0, 2.5f, -40});
  spare->Camera.Reset(spareGo->AddComponent<Camera>());
  spare->Camera->SetEnabled(false);
  Object::DestroyImmediate(cameras->normalCamSet->Root.get());
  Settle();
  EXPECT_EQ(tag->transform()->localScale().x, scale);
  EXPECT_FALSE(tag->panelCanvas->enabled());
  // A new current set is faced from the next frame on: it stands beyond the maximum distance.
  cameras->SetCurrentSet(spare);
  Settle();
  EXPECT_FALSE(tag->isShown());
  EXPECT_EQ(tag->alpha(), 0);
}

}  // namespace
