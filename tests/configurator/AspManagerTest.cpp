// The configurator mode against a small configurable car on a stand: entry on the configurator
// showroom's stage, the interface scene loaded once, the camera set and taps, exit, and the mode's
// operations before, during and after an entry.
#include <gtest/gtest.h>

#include "catalogue/Car.h"
#include "catalogue/CatalogueComponents.h"
#include "configurator/AspManager.h"
#include "configurator/ConfiguratorScene.h"
#include "core/Hub.h"
#include "core/InitManager.h"
#include "interaction/CameraSet.h"
#include "interaction/InteractionScene.h"
#include "interaction/StandardInteraction.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Player.h"
#include "platform/core/Scene.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

using namespace engine;
using Client::Stage;
using Client::Models::Objects::ShowroomType;
using Stages = Base::InitManager<Stage>;

namespace {

// Runs the configurator mode through real stage events on a small hand-built car. SetUp registers
// the scene builders, loads the main scene and finds the mode, the camera sets and the tap
// handling through the hub. Tests then build a car and raise the map stages in turn. Entry looks
// for the car on its stand, so the car must exist before OnMapEnter is raised. Counters in the
// fixture record interface builds and showroom events, which separates effects that come at once
// from those that arrive frames later.
class AspMode : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    auto table = Stages::GenerateStages();
    // The tests raise both stages several times. The flags are set before the table is moved into
    // Initialize, since it must not be used afterwards.
    table[Stage::OnMapEnter].Reoccurring = true;
    table[Stage::OnMapExit].Reoccurring = true;
    Stages::Initialize(std::move(table));
    SceneManager::RegisterBuilder("Main", [](Scene&) {
      Kit::Interactions::BuildInteractionScene();
      BuildConfiguratorScene();
    });
    SceneManager::RegisterBuilder(ASP_Manager::UISceneName, [this](Scene&) {
      ++uiBuilds;
      GameObject::Create("ASP interface");
    });
    // Both builders have to be registered by now, because this load runs the Main builder.
    SceneManager::LoadSceneNow("Main");
    Player::Step();
    asp = Platform::P::ASP_Manager();
    // A fatal failure in SetUp makes the framework skip the test body, so no test goes on with a
    // null mode.
    ASSERT_NE(asp, nullptr);
    // Reads the fixture's field on each call, so a test can change the showroom type between
    // entries.
    asp->world.CurrentShowroomType = [this] { return type; };
    asp->OnShowroomEnter.Add([this] { ++enters; });
    asp->OnShowroomExit.Add([this] { ++exits; });
    cameras = Platform::P::CameraManager();
    // A known starting set, so a refused entry and an exit can both be recognised by the camera
    // being on it.
    cameras->SetCurrentSet(cameras->normalCamSet);
    taps = Platform::P::StandardInteraction();
  }
  void TearDown() override {
    Reset();
    SceneManager::UnregisterBuilder("Main");
    // This builder captures the fixture, so it must not stay registered once the fixture is gone.
    SceneManager::UnregisterBuilder(ASP_Manager::UISceneName);
  }
  static void Reset() {
    Player::Reset();
    Base::InstanceManifest::Clear();
    Stages::Reset();
  }

  // The stand with the car on it: the car carries every part unless told to leave one out.
  void MakeCar(const std::string& without = "") {
    stand = GameObject::Create("ASP_PODSTAVEC");
    GameObject* root = GameObject::Create("car", stand);
    GameObject* body = GameObject::Create("Body", root);
    car = root->AddComponent<ASP_Configurable>();
    // The ride height runs between these offsets: elevation 0 puts the body at -0.06, and the
    // highest setting at 0.04.
    car->minOffset = -0.06f;
    car->maxOffset = 0.04f;
    car->offsetTransform = body->transform();
    auto* renderer = body->AddComponent<MeshRenderer>();
    paintMat = std::make_shared<Material>();
    glass = std::make_shared<Material>();
    // The slot order matters: the tint below names index 1, which is the glass, while the paint is
    // in slot 0.
    renderer->SetSharedMaterials({paintMat, glass});
    if (without != "Car") root->AddComponent<Client::Car>();
    if (without != "MaterialConfigurator") {
      auto* paint = root->AddComponent<MaterialConfigurator>();
      paint->materialTypes = {{MatType::lesk, paintMat}};
      paint->meshRenderer = renderer;
    }
    if (without != "ZatmaveniOken") {
      auto* tint = root->AddComponent<ZatmaveniOken>();
      tint->meshRenderer = renderer;
      tint->min = 0.2f;
      tint->max = 0.8f;
      tint->matIndexes = {1};
    }
    GameObject* wheels = GameObject::Create("Wheels", root);
    // The scaler sits on the Wheels child and not on the root, so the mode has to find it below
    // the car.
    if (without != "WheelScaler") wheels->AddComponent<WheelScaler>()->objectsToScale = {wheels->transform()};
    auto* group = wheels->AddComponent<ConfigurableGroup>();
    group->key = "wheels";
    // Three sets make 0 to 2 the valid indexes of the "wheels" group.
    for (int i = 0; i < 3; ++i)
      group->sets.emplace_back(GameObject::Create("Set" + std::to_string(i), wheels)->AddComponent<ConfigurableSet>());
    Player::Step();
  }

  // Counts loaded scenes only, so one that is listed but not loaded does not look like a second
  // interface.
  int InterfaceScenes() const {
    int n = 0;
    for (Scene* s : SceneManager::GetAllScenes())
      if (s->isLoaded() && s->name() == ASP_Manager::UISceneName) ++n;
    return n;
  }
  float BodyHeight() const { return car->offsetTransform->localPosition().y; }

  ShowroomType type = ShowroomType::ASP;
  ASP_Manager* asp = nullptr;
  CameraManager* cameras = nullptr;
  Kit::Interactions::StandardInteraction* taps = nullptr;
  GameObject* stand = nullptr;
  ASP_Configurable* car = nullptr;
  std::shared_ptr<Material> paintMat, glass;
  int uiBuilds = 0, enters = 0, exits = 0;
};

TEST_F(AspMode, AnotherShowroomTypeLoadsNoInterfaceAndKeepsTheCamera) {
  MakeCar();
  for (ShowroomType other : {ShowroomType::none, ShowroomType::Normal, ShowroomType::VIP, ShowroomType::EKO}) {
    type = other;
    LogCapture log;
    Stages::InitializeStage(Stage::OnMapEnter);
    // One frame more than the five after which the late entry event would come, so its absence is
    // also covered by the enters check at the end.
    Player::StepFrames(6);
    EXPECT_TRUE(log.Has("[ASP] try enter map"));
    EXPECT_FALSE(log.Has("[ASP] map entered"));
    EXPECT_EQ(uiBuilds, 0);
    EXPECT_EQ(cameras->CurrentSet(), cameras->normalCamSet);
    EXPECT_FALSE(asp->active);

    Stages::InitializeStage(Stage::OnMapExit);
    EXPECT_FALSE(log.Has("[ASP] ASP showroom exited"));
    EXPECT_TRUE(taps->Active());
  }
  EXPECT_EQ(exits, 4) << "leaving any showroom raises the exit event";
  EXPECT_EQ(enters, 0);
}

TEST_F(AspMode, EnteringConfiguresTheCarCameraAndTapsAndLeavingUndoesIt) {
  MakeCar();
  // Lowers the body to -0.06 first. Otherwise finding it at 0.04 would not show that the entry
  // raised it.
  car->SetElevation(0);
  LogCapture log;
  Stages::InitializeStage(Stage::OnMapEnter);
  EXPECT_TRUE(log.Has("[ASP] map entered"));
  EXPECT_TRUE(log.Has("On showroom enter"));
  EXPECT_TRUE(asp->active);
  EXPECT_TRUE(asp->Configured());
  EXPECT_EQ(enters, 1);
  EXPECT_FLOAT_EQ(BodyHeight(), 0.04f) << "the highest ride height";
  EXPECT_EQ(paintMat->GetColor("_Color"), asp->defaultCarColor);
  EXPECT_EQ(cameras->CurrentSet(), cameras->aspCamSet);
  EXPECT_FALSE(taps->Active());
  // Taps are switched off through a named hold, which the exit has to release before they become
  // active again.
  EXPECT_TRUE(taps->holds().HeldBy(ASP_Manager::TapHold));
  ASP::CameraController* cam = asp->cameraController.get();
  ASSERT_NE(cam, nullptr);
  // The camera turns the stand but looks at the car, so the two references must not be swapped.
  EXPECT_EQ(cam->target.get(), stand->transform());
  EXPECT_EQ(cam->lookAt.get(), car->transform());
  EXPECT_EQ(cam->distance, cam->defaultDistance);
  ASSERT_EQ(asp->configurableGroups.size(), 1u);

  // Entered again (the stage fires twice) and in between: one interface scene.
  Stages::InitializeStage(Stage::OnMapEnter);
  Player::Step();
  Stages::InitializeStage(Stage::OnMapEnter);
  Player::StepFrames(6);
  EXPECT_EQ(InterfaceScenes(), 1);
  EXPECT_EQ(uiBuilds, 1);
  // Three entries raise three immediate events. Each new entry cancels the late event still
  // pending from the one before, so after six frames only the newest adds its own, making 4.
  EXPECT_EQ(enters, 3 + 1) << "each entry raises the event at once; five frames after the newest, once more";

  Stages::InitializeStage(Stage::OnMapExit);
  EXPECT_TRUE(log.Has("[ASP] ASP showroom exited"));
  EXPECT_FALSE(asp->active);
  EXPECT_TRUE(taps->Active());
  EXPECT_EQ(cameras->CurrentSet(), cameras->normalCamSet);
  EXPECT_EQ(cam->target.get(), nullptr) << "the camera ignores input outside the configurator";
  // The exit only starts the unloading, and the interface scene is gone after the next step.
  Player::Step();
  EXPECT_EQ(InterfaceScenes(), 0);

  // After the exit the operations have no car: they log and change nothing.
  log.Clear();
  asp->ElevationChanged(0);
  asp->WindowTintChanged(1);
  asp->SetGroup("wheels", 2);
  asp->ColorChanged(Color::blue());
  // The exit leaves the car as it was, so the height and the paint still show the values set on
  // entry.
  EXPECT_FLOAT_EQ(BodyHeight(), 0.04f);
  EXPECT_EQ(paintMat->GetColor("_Color"), asp->defaultCarColor);
  EXPECT_EQ(log.Count("[ASP] no configured car; ride height change ignored"), 1u);
}

TEST_F(AspMode, TheLateEntryEventDiesWithTheShowroom) {
  MakeCar();
  Stages::InitializeStage(Stage::OnMapEnter);
  // Two frames are fewer than five, so the late event is still pending when the exit comes. The
  // ten frames after it would have been enough to deliver it.
  Player::StepFrames(2);
  Stages::InitializeStage(Stage::OnMapExit);
  Player::StepFrames(10);
  EXPECT_EQ(enters, 1) << "only the immediate event; the five-frame one was cancelled";
}

TEST_F(AspMode, AnIncompleteEntryLeavesTheCameraAndTapsAndItsOperationsDoNothing) {
  // Each pass leaves out one required part. The mode becomes active but not configured, and warns
  // about the missing part by name.
  for (const char* missing : {"Car", "MaterialConfigurator", "ZatmaveniOken", "WheelScaler"}) {
    MakeCar(missing);
    LogCapture log;
    // The counter keeps running across passes, so it is cleared to check each entry on its own:
    // one event at once, a second five frames later is compared below.
    enters = 0;
    Stages::InitializeStage(Stage::OnMapEnter);
    EXPECT_TRUE(asp->active) << missing;
    EXPECT_FALSE(asp->Configured()) << missing;
    EXPECT_TRUE(log.Has(LogLevel::Warning, std::string("[ASP] the configurable car has no ") + missing));
    EXPECT_EQ(cameras->CurrentSet(), cameras->normalCamSet) << missing;
    EXPECT_TRUE(taps->Active()) << missing;
    asp->ColorChanged(Color::blue());
    asp->MaterialTypeChanged(1);
    asp->SetWheelScale(2);
    asp->ElevationChanged(0);
    asp->WindowTintChanged(1);
    asp->SetGroup("wheels", 1);
    EXPECT_TRUE(log.Contains("[ASP] no configured car;")) << missing;
    Player::StepFrames(6);
    EXPECT_EQ(enters, 1) << "the five-frame event still comes";
    Stages::InitializeStage(Stage::OnMapExit);
    Player::Step();
    // The stand and its car must be gone before the next pass builds another, or the entry could
    // find the complete parts of the old one.
    Object::DestroyImmediate(stand);
  }
  // Nothing at all in the showroom.
  Stages::InitializeStage(Stage::OnMapEnter);
  EXPECT_FALSE(asp->Configured());
  asp->ElevationChanged(0);
}

TEST_F(AspMode, OperationsReachTheCarsParts) {
  MakeCar();
  Stages::InitializeStage(Stage::OnMapEnter);
  Player::Step();
  ConfigurableGroup* group = asp->GetGroup("wheels");
  ASSERT_NE(group, nullptr);
  // Lookup is case-sensitive and returns null for an unknown key, which callers must expect.
  EXPECT_EQ(asp->GetGroup("Wheels"), nullptr) << "keys match exactly";

  asp->SetGroup("wheels", 2);
  EXPECT_EQ(group->currentIndex, 2);
  // An unknown key, an index just past the last set and a negative index. All three must leave set
  // 2 both current and active.
  for (auto [key, index] : {std::pair<const char*, int>{"rims", 0}, {"wheels", 3}, {"wheels", -1}}) {
    asp->SetGroup(key, index);
    EXPECT_EQ(group->currentIndex, 2) << key << " " << index;
    EXPECT_TRUE(group->sets[2]->gameObject()->activeSelf());
  }

  asp->ElevationChanged(0);
  EXPECT_FLOAT_EQ(BodyHeight(), -0.06f);
  // The tint is interpolated between the limits 0.2 and 0.8, so 0.5 gives 0.2 + 0.5 * 0.6 = 0.5 as
  // the alpha of the glass in slot 1.
  asp->WindowTintChanged(0.5f);
  ZatmaveniOken* tint = asp->windowTinter.get();
  MeshRenderer* renderer = tint->meshRenderer.get();
  EXPECT_FLOAT_EQ(renderer->materials()[1]->GetColor("_Color").a, 0.5f);
  // Unlike tint and ride height, the wheel scale is not a fraction between limits: 1.1 arrives as
  // the local scale itself.
  asp->SetWheelScale(1.1f);
  EXPECT_FLOAT_EQ(asp->wheelScaler->objectsToScale[0]->localScale().x, 1.1f);
  asp->ColorChanged(Color::green());
  // The colour is written to the very material listed in materialTypes, so it can be read back
  // from paintMat without going through the renderer.
  EXPECT_EQ(paintMat->GetColor("_Color"), Color::green());
}

}  // namespace
