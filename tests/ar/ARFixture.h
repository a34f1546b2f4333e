#pragma once
// The AR objects of the main scene with what they meet there: the cameras and input, a content
// manager that lends them a car, and an interface manager with a scale label. Frames are stepped
// with the manual clock.
#include <gtest/gtest.h>

#include "ar/ARManager.h"
#include "ar/ARScene.h"
#include "catalogue/Car.h"
#include "core/Hub.h"
#include "core/InitManager.h"
#include "interaction/CameraSet.h"
#include "interaction/InputManager.h"
#include "interaction/InteractionScene.h"
#include "interaction/StandardInteraction.h"
#include "platform/ar/ARSettings.h"
#include "platform/ar/PlaneFramework.h"
#include "platform/ar/VirtualDevice.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Player.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "platform/ui/Text.h"
#include "showroom/ContentManager.h"
#include "ui/UIManager.h"

namespace artest {

using namespace engine;

inline void ForgetAll() {
  using Stages = Base::InitManager<Client::Stage>;
  Player::Reset();
  Base::InstanceManifest::Clear();
  Stages::Reset();
  ar::SimSettings::Reset();
  ar::ARSession::ResetDevice();
  ar::VirtualDevice::ResetPose();
}

class ARFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ForgetAll();
    // The stage table as the start-up installs it: entering and leaving showrooms recur.
    auto stages = Base::InitManager<Client::Stage>::GenerateStages();
    stages[Client::Stage::OnMapEnter].Reoccurring = true;
    stages[Client::Stage::OnMapExit].Reoccurring = true;
    Base::InitManager<Client::Stage>::Initialize(std::move(stages));
    Screen::SetResolution(1080, 1920, false);
    SceneManager::RegisterBuilder("AR test", [](Scene&) {
      Kit::Interactions::BuildInteractionScene();
      GameObject* showroom = GameObject::Create("Showroom");
      auto* content = showroom->AddComponent<ContentManager>();
      content->contentRoot.Reset(GameObject::Create("Content")->transform());
      BuildARScene();
      GameObject* uiGo = GameObject::Create("UI");
      auto* ui = uiGo->AddComponent<UIManager>();
      ui->arScaleLabel.emplace_back(GameObject::Create("Scale", uiGo)->AddComponent<ui::Text>());
    });
    ASSERT_TRUE(SceneManager::LoadSceneNow("AR test"));
    Frames(2);
    manager = Base::InstanceManifest::GetInstance<ARManager>();
    ASSERT_NE(manager, nullptr);
  }
  void TearDown() override { ForgetAll(); }

  static void Frames(int n, float dt = 1.0f / 60) { Player::StepFrames(n, dt); }
  // Runs until the plane framework has found its floor.
  void UntilFloorFound() { Frames(SimFrames()); }
  static int SimFrames() {
    return ar::SimSettings::availabilityFrames + 2 + static_cast<int>(ar::SimSettings::planeDelay * 60) + 2;
  }

  // A press of the primary pointer in the middle of the screen, held for `seconds`.
  static void Tap(float seconds = 0.05f, Vector2 at = {540, 960}) {
    Input::FeedMousePosition(at);
    Input::FeedMouseButton(0, true);
    Frames(1);
    for (float t = 1.0f / 60; t < seconds; t += 1.0f / 60) Frames(1);
    Input::FeedMouseButton(0, false);
    Frames(2);
  }

  // A car standing in the content.
  GameObject* MakeCar(Vector3 at = {3, 0, 4}) {
    GameObject* car = GameObject::Create("Car");
    car->AddComponent<Client::Car>();
    car->transform()->SetParent(Content()->contentRoot.get(), false);
    car->transform()->SetPosition(at);
    return car;
  }

  static ContentManager* Content() { return Base::InstanceManifest::GetInstance<ContentManager>(); }
  static CameraManager* Cameras() { return Base::InstanceManifest::GetInstance<CameraManager>(); }
  static InputManager* Input_() { return Base::InstanceManifest::GetInstance<InputManager>(); }
  static Kit::Interactions::StandardInteraction* Taps() {
    return Base::InstanceManifest::GetInstance<Kit::Interactions::StandardInteraction>();
  }
  static UIManager* UI() { return Base::InstanceManifest::GetInstance<UIManager>(); }
  std::string ScaleText() const { return UI()->arScaleLabel[0]->text(); }

  GameObject* Mount() const { return manager->planeLogic->root.get(); }
  Placer* placer() const { return manager->planeLogic.get(); }

  ARManager* manager = nullptr;
};

}  // namespace artest
