#pragma once
// A small showroom for the per-frame pipeline: the interaction scene as the application builds it,
// the 3D-view catcher on a canvas, a floor, two cars and a child selectable, stepped with a manual
// clock in a 1600 x 900 window.
#include <gtest/gtest.h>

#include <string>

#include "core/Hub.h"
#include "core/InitManager.h"
#include "interaction/InputManager.h"
#include "interaction/InteractionManager.h"
#include "interaction/InteractionScene.h"
#include "interaction/MobileInput.h"
#include "interaction/MouseRegister.h"
#include "interaction/OrbitalCamera.h"
#include "interaction/SelectionManager.h"
#include "interaction/StandardInteraction.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Player.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "ui/ViewCatcher.h"

namespace showroomtest {

using namespace engine;
using namespace Kit::Interactions;
using Kit::StandardCamera::CameraSettings;
using Kit::StandardCamera::OrbitalCamera;
using Kit::StandardInput::MobileInput;
using Kit::StandardInput::MouseRegister;
using Stages = Base::InitManager<Client::Stage>;

inline constexpr float kFrame = 1.0f / 60.0f;

class ShowroomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Player::Reset();
    Base::InstanceManifest::Clear();
    Stages::Reset();
    auto table = Stages::GenerateStages();
    table[Client::Stage::OnMapEnter].Reoccurring = true;
    table[Client::Stage::OnMapExit].Reoccurring = true;
    Stages::Initialize(std::move(table));
    engine::ui::EventSystem::Reset();        // (also links the event system's frame hook into this test)
    Screen::SetResolution(1600, 900, true);  // a desktop window
    Screen::dpi = 96;

    BuildInteractionScene();
    orbit = Platform::P::OrbitalCamera();
    taps = Platform::P::StandardInteraction();
    interaction = Platform::P::InteractionManager();
    selection = Platform::P::SelectionManager();
    input = Platform::P::InputManager();
    mobile = input->mobile.get();
    camera = orbit->cam->gameObject()->GetComponent<Camera>();

    GameObject* canvasGo = GameObject::Create("Canvas");
    canvasGo->AddComponent<engine::ui::Canvas>();
    GameObject* catcherGo = GameObject::Create("3D View", canvasGo);
    engine::ui::RectTransform::Of(catcherGo)->Stretch();
    catcherGo->AddComponent<engine::ui::Image>()->SetColor({0, 0, 0, 0});
    catcherGo->AddComponent<::ui::ViewCatcher>();
    // A panel along the bottom edge: the pointer over it is not over the 3D view.
    GameObject* panelGo = GameObject::Create("Panel", canvasGo);
    engine::ui::RectTransform::Of(panelGo)->Set({0, 0}, {1, 0}, {0, 100}, {0, 200});
    panelGo->AddComponent<engine::ui::Image>();

    floor = MakeBox("Floor", {0, -0.05f, 0}, {40, 0.1f, 40})->gameObject()->AddComponent<Floor>();
    carA = MakeSelectable("CarA", {-1.4f, 0.6f, 1.5f});
    carB = MakeSelectable("CarB", {1.4f, 0.6f, 1.5f});
    Player::Step(kFrame);
    Stages::InitializeStage(Client::Stage::OnStart);
    Stages::InitializeStage(Client::Stage::OnLateStart);  // the showroom camera set renders
    Player::StepFrames(2, kFrame);
  }
  void TearDown() override {
    Player::Reset();
    Base::InstanceManifest::Clear();
    Stages::Reset();
    Screen::SetResolution(1080, 1920, true);
  }

  static BoxCollider* MakeBox(const std::string& name, Vector3 position, Vector3 size) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(position);
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize(size);
    return box;
  }
  // A car-sized selectable with its own camera feel and limits.
  Selectable* MakeSelectable(const std::string& name, Vector3 position) {
    auto* s = MakeBox(name, position, {1.6f, 1.2f, 3.5f})->gameObject()->AddComponent<Selectable>();
    s->cameraPreset.reset(std::make_shared<CameraSettings>(*orbit->defaultPreset));
    s->cameraPreset->name = name;
    s->cameraPreset->cameraHeight = 0.6f;
    s->camSettings.defaultDistance = 4;
    s->camSettings.scrollLimits = {3, 7};
    s->camSettings.yLock = {1.0f, 1.5f};
    s->camSettings.vertical = 1.3f;
    return s;
  }

  // The screen point where a world point is seen now.
  Vector2 ScreenOf(Vector3 world) const {
    Vector3 p = camera->WorldToScreenPoint(world);
    return {p.x, p.y};
  }
  Vector2 ScreenOf(Component* c) const { return ScreenOf(c->transform()->position()); }
  static Vector2 Sky() { return {800, 880}; }

  // A press and release one frame apart at a screen point.
  static void Tap(Vector2 p) {
    Input::FeedMousePosition(p);
    Input::FeedMouseButton(0, true);
    Player::Step(kFrame);
    Input::FeedMouseButton(0, false);
    Player::Step(kFrame);
  }
  // Long enough for any camera transition to end.
  static void Settle(float seconds = 1.5f) { Player::StepFrames(static_cast<int>(seconds * 60), kFrame); }

  OrbitalCamera* orbit = nullptr;
  StandardInteraction* taps = nullptr;
  InteractionManager* interaction = nullptr;
  SelectionManager* selection = nullptr;
  InputManager* input = nullptr;
  MobileInput* mobile = nullptr;
  Camera* camera = nullptr;
  Floor* floor = nullptr;
  Selectable* carA = nullptr;
  Selectable* carB = nullptr;
};

}  // namespace showroomtest
