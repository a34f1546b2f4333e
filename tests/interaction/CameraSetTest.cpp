/*
 * Checks how the camera manager chooses which camera set renders and how it places the showroom
 * camera. The scene is built first, but no set is current until the late start stage runs, so most
 * tests trigger that stage by hand. From then on a switch turns the old camera off, turns the new
 * one on and raises the change event, which the fixture records in order. Sets without a live
 * camera and views with non-finite angles must leave things as they are.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include "core/Hub.h"
#include "core/InitManager.h"
#include "interaction/CameraSet.h"
#include "interaction/InteractionScene.h"
#include "interaction/OrbitalCamera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Player.h"
#include "platform/core/Transform.h"

using namespace engine;
using Stages = Base::InitManager<Client::Stage>;

namespace {

class CameraSets : public ::testing::Test {
 protected:
  // Player, instance manifest and stages are shared by the whole process, so they are cleared
  // before and after each test. The stages are only set up here; a test runs the one it needs.
  void SetUp() override {
    Player::Reset();
    Base::InstanceManifest::Clear();
    Stages::Reset();
    Stages::Initialize(Stages::GenerateStages());
  }
  void TearDown() override {
    Player::Reset();
    Base::InstanceManifest::Clear();
    Stages::Reset();
  }

  // The manager as the main scene builds it, with every set change recorded.
  CameraManager* Build() {
    Kit::Interactions::BuildInteractionScene();
    auto* manager = Platform::P::CameraManager();
    // Raw pointers are enough because the list is only compared by identity and length.
    // Subscribing before the late start stage is what lets the first choice of set be recorded.
    manager->OnCameraSetChanged.Add([this](const std::shared_ptr<CameraSet>& s) { changes.push_back(s.get()); });
    return manager;
  }

  std::vector<CameraSet*> changes;
};

TEST_F(CameraSets, NoSetIsCurrentBeforeLateStartThenTheShowroomSetRendersAlone) {
  CameraManager* m = Build();
  // A frame alone must not pick a set; that is left to the stage below.
  Player::Step();
  EXPECT_EQ(m->CurrentCamera(), nullptr);
  EXPECT_EQ(m->CurrentScreenshotter(), nullptr);
  EXPECT_TRUE(Camera::allCameras().empty());

  Stages::InitializeStage(Client::Stage::OnLateStart);
  EXPECT_EQ(m->CurrentSet(), m->normalCamSet);
  EXPECT_EQ(m->CurrentCamera(), m->normalCamSet->Camera.get());
  EXPECT_TRUE(m->normalCamSet->Camera->enabled());
  EXPECT_FALSE(m->aspCamSet->Camera->enabled());
  EXPECT_EQ(Camera::allCameras(), std::vector<Camera*>{m->normalCamSet->Camera.get()});
  EXPECT_EQ(changes, std::vector<CameraSet*>{m->normalCamSet.get()});
}

TEST_F(CameraSets, SwitchingTurnsTheOldCameraOffAndTheSameSetAgainRaisesTheEventAgain) {
  CameraManager* m = Build();
  Stages::InitializeStage(Client::Stage::OnLateStart);
  Camera* fps = m->normalCamSet->Camera.get();
  Camera* asp = m->aspCamSet->Camera.get();

  m->EnterASP();
  EXPECT_FALSE(fps->enabled());
  EXPECT_TRUE(asp->enabled());
  m->ReturnToASP();  // already current: off and on again, and told again
  EXPECT_TRUE(asp->enabled());
  m->ExitASP();
  EXPECT_TRUE(fps->enabled());
  EXPECT_FALSE(asp->enabled());
  m->ReturnToFPS();
  EXPECT_EQ(Camera::allCameras(), std::vector<Camera*>{fps});
  // One entry each for late start, EnterASP, ReturnToASP, ExitASP and ReturnToFPS, so the repeated
  // calls on a current set count as well.
  EXPECT_EQ(changes, (std::vector<CameraSet*>{m->normalCamSet.get(), m->aspCamSet.get(), m->aspCamSet.get(),
                                              m->normalCamSet.get(), m->normalCamSet.get()}));
}

TEST_F(CameraSets, AMissingOrDestroyedSetIsRefusedAndTheCurrentOneKeepsRendering) {
  CameraManager* m = Build();
  Stages::InitializeStage(Client::Stage::OnLateStart);
  // The set object itself lives on with its root destroyed, so the manager has to notice the dead
  // camera and not just a null set.
  Object::DestroyImmediate(m->aspCamSet->Root.get());
  LogCapture log;
  m->EnterASP();
  m->SetCurrentSet(nullptr);
  EXPECT_EQ(log.Count("[CAM] camera set (none) has no camera; the current set stays"), 1u);
  EXPECT_EQ(m->CurrentSet(), m->normalCamSet);
  EXPECT_TRUE(m->normalCamSet->Camera->enabled());
  // The one entry comes from the late start; refused switches raise no event.
  EXPECT_EQ(changes.size(), 1u);

  // The current set's own camera destroyed: the next set still comes in.
  auto spare = std::make_shared<CameraSet>();
  // This set is given a camera and no root, and that is enough for it to be accepted.
  spare->Camera.Reset(GameObject::Create("spare")->AddComponent<Camera>());
  Object::DestroyImmediate(m->normalCamSet->Root.get());
  // The switch must cope with an outgoing camera that no longer exists to be turned off.
  m->SetCurrentSet(spare);
  EXPECT_EQ(m->CurrentCamera(), spare->Camera.get());
}

TEST_F(CameraSets, AViewPutsTheOrbitsPivotThereAndTheCameraLooksAlongItsHeading) {
  CameraManager* m = Build();
  Player::Step();
  constexpr float pi = std::numbers::pi_v<float>;
  // Horizontal π is the view along world forward; a vertical angle under π/2 looks down.
  m->SetFPSCamera(pi, 1.45f, 1.7f, {0, 0, -9.5f});
  Player::Step();
  Transform* pivot = m->fpsCamera->root.get();
  Transform* t = m->normalCamSet->Camera->transform();
  EXPECT_NEAR(pivot->position().z, -9.5f, 1e-5);
  EXPECT_NEAR(m->fpsCamera->posY, 1.45f, 1e-5);
  EXPECT_LT(t->position().z, -9.5f) << "the camera orbits behind the view's point";
  Vector3 f = t->forward();
  EXPECT_NEAR(f.x, 0, 1e-4);
  // 1.45 is about 0.12 rad short of π/2. A downward tilt of that size gives a forward z near 0.99
  // and y near -0.12, so both bounds leave some room.
  EXPECT_GT(f.z, 0.9f);
  EXPECT_LT(f.y, -0.05f);
  // Non-finite input leaves the camera where it is.
  m->SetFPSCamera(std::numeric_limits<float>::quiet_NaN(), 1, 1, {5, 0, 5});
  Player::Step();
  // The refused call named z = 5, so an unchanged pivot shows that the whole call was dropped and
  // not only its bad angle.
  EXPECT_NEAR(pivot->position().z, -9.5f, 1e-5);
}

}  // namespace
