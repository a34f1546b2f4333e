/*
 * Checks where the camera stands after a showroom is entered, with a scene built by hand instead
 * of a loaded environment. The tests place marker objects as views, run the map-enter stage
 * themselves and read the orbit's pivot and the camera's direction. The teleport manager links the
 * two: it picks the promised view if there is one, else the default, and moves nothing when that
 * view is missing.
 */
#include <gtest/gtest.h>

#include "catalogue/ObjectReferences.h"
#include "core/Hub.h"
#include "core/InitManager.h"
#include "interaction/CameraSet.h"
#include "interaction/InteractionScene.h"
#include "interaction/OrbitalCamera.h"
#include "interaction/OrientationReference.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Player.h"
#include "platform/core/Transform.h"
#include "showroom/TeleportManager.h"

using namespace engine;
using Stages = Base::InitManager<Client::Stage>;

namespace {

class EntranceViews : public ::testing::Test {
 protected:
  void SetUp() override {
    Player::Reset();
    Base::InstanceManifest::Clear();
    Stages::Reset();
    auto table = Stages::GenerateStages();
    // The tests run the map-enter stage more than once without a reset, which is what this mark is
    // for.
    table.at(Client::Stage::OnMapEnter).Reoccurring = true;
    table.at(Client::Stage::OnMapExit).Reoccurring = true;
    Stages::Initialize(std::move(table));
    Kit::Interactions::BuildInteractionScene();
    GameObject::Create("references")->AddComponent<Client::ReferenceManager>();
    teleports = GameObject::Create("teleports")->AddComponent<TeleportManager>();
    Player::Step();
    Stages::InitializeStage(Client::Stage::OnLateStart);
    // Read only after the late-start stage has run, and valid until the player is reset in
    // TearDown.
    camera = Platform::P::CameraManager()->CurrentCamera()->transform();
    pivot = Platform::P::CameraManager()->fpsCamera->root.get();
  }
  void TearDown() override {
    Player::Reset();
    Base::InstanceManifest::Clear();
    Stages::Reset();
  }
  // An entrance view as environments carry it: a marker looking the way the camera looks.
  void View(const char* id, Vector3 at, float yaw, float height) {
    // Callers step a frame after adding views and before they enter the map again.
    auto* go = GameObject::Create(id);
    go->transform()->SetPosition(at);
    go->transform()->SetEulerAngles({0, yaw, 0});
    auto* ref = go->AddComponent<Client::ObjectReference>();
    ref->Type = Client::ObjectReferenceType::EntrenceViews;
    ref->ID = id;
    go->AddComponent<OrientationReference>()->heigth = height;
  }

  TeleportManager* teleports = nullptr;
  Transform* camera = nullptr;
  Transform* pivot = nullptr;  // the orbit's centre: the view's point
};

TEST_F(EntranceViews, AShowroomOpensAtItsDefaultViewOrAtThePromisedOneOnce) {
  View("Entrence_0", {0, 0, -9.5f}, 0, 1.7f);
  View("Entrence_1", {4, 0, 2}, 90, 1.5f);
  Player::Step();
  Stages::InitializeStage(Client::Stage::OnMapEnter);
  Player::Step();
  EXPECT_NEAR(pivot->position().z, -9.5f, 1e-4);
  // Yaw 0 looks along +z and yaw 90 along +x. A component above 0.99 allows about 8 degrees of
  // deviation.
  EXPECT_GT(camera->forward().z, 0.99f);

  teleports->viewPromise = "Entrence_1";
  Stages::InitializeStage(Client::Stage::OnMapEnter);
  Player::Step();
  EXPECT_NEAR(pivot->position().x, 4, 1e-4);
  EXPECT_GT(camera->forward().x, 0.99f);
  EXPECT_TRUE(teleports->viewPromise.empty());
  Stages::InitializeStage(Client::Stage::OnMapEnter);  // the promise was used up
  // No frame is stepped since the stage ran, so the pivot has to be moved within the stage call
  // itself.
  EXPECT_NEAR(pivot->position().z, -9.5f, 1e-4);
}

TEST_F(EntranceViews, AShowroomWithoutTheViewLeavesTheCameraWhereItIs) {
  // A place that matches neither marker, so a move to a view would show in x and z.
  pivot->SetPosition({1, 2, 3});
  Stages::InitializeStage(Client::Stage::OnMapEnter);  // no views at all
  View("Entrence_1", {4, 0, 2}, 90, 1.5f);
  Player::Step();
  LogCapture log;
  Stages::InitializeStage(Client::Stage::OnMapEnter);  // other views, not the default one
  EXPECT_TRUE(log.Contains("[REF] can't find Entrence_0"));
  EXPECT_NEAR(pivot->position().x, 1, 1e-5);
  EXPECT_NEAR(pivot->position().z, 3, 1e-5);
}

}  // namespace
