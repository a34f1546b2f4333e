// The configurator interface scene over the configurator mode with a small configurable car: its
// labels, its controls reaching the car, augmented reality for the configured car, its sliding
// panels, and its handlers going with the scene.
#include <gtest/gtest.h>

#include "catalogue/Car.h"
#include "catalogue/ObjectReferences.h"
#include "configurator/AspManager.h"
#include "configurator/ConfiguratorScene.h"
#include "core/Hub.h"
#include "core/InitManager.h"
#include "interaction/CameraSet.h"
#include "interaction/InputManager.h"
#include "interaction/InteractionScene.h"
#include "interaction/StandardInteraction.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Player.h"
#include "platform/core/Scene.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "ui/AspPanels.h"
#include "ui/AspUIManager.h"
#include "ui/AspUIScene.h"

using namespace engine;
using Client::Stage;
using Client::Models::Objects::ShowroomType;
using Stages = Base::InitManager<Stage>;

namespace {

// Each ride-height step adds 10 mm, so index 7 reads "70 mm". The tint text scales the slider to
// at most 95% and rounds to the nearest percent: 0.2 gives 19, and 0.5 gives 47.5, shown as 48, so
// a version that truncated would fail on that row.
TEST(AspLabels, RideHeightAndTintTexts) {
  const struct {
    int index;
    const char* text;
  } heights[] = {{0, "0 mm"}, {7, "70 mm"}, {10, "100 mm"}};
  for (const auto& c : heights) EXPECT_EQ(ASP_UI_Manager::ElevationLabel(c.index), c.text) << c.index;
  const struct {
    float value;
    const char* text;
  } tints[] = {{0, "0%"}, {0.2f, "19%"}, {0.5f, "48%"}, {1, "95%"}};
  for (const auto& c : tints) EXPECT_EQ(ASP_UI_Manager::WinTintLabel(c.value), c.text) << c.value;
}

// Builds a fresh world for each test: a main scene, a stand carrying a small car, and the
// interface that opens when the map is entered. The world's hooks are replaced by counters and
// flags, so tests can see what the interface asks for without a real AR session.
class AspInterface : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset();
    Screen::SetResolution(960, 540, true);
    // Both stages are marked as recurring because some tests leave the showroom and enter it again
    // within one run.
    auto table = Stages::GenerateStages();
    table[Stage::OnMapEnter].Reoccurring = true;
    table[Stage::OnMapExit].Reoccurring = true;
    Stages::Initialize(std::move(table));
    // Builders have to be registered before the load below, which looks the scene up by its name.
    SceneManager::RegisterBuilder("Main", [](Scene&) {
      GameObject::Create("Data")->AddComponent<Client::ReferenceManager>();
      Kit::Interactions::BuildInteractionScene();
      BuildConfiguratorScene();
    });
    SceneManager::RegisterBuilder(ASP_Manager::UISceneName, ::ui::BuildAspUIScene);
    SceneManager::LoadSceneNow("Main");
    Player::Step();
    asp = Platform::P::ASP_Manager();
    asp->world.CurrentShowroomType = [] { return ShowroomType::ASP; };
    arRoot = GameObject::Create("AR")->transform();
    // The hooks capture the fixture, so they may only be called while this test object exists.
    asp->world.MountCar = [this](GameObject* car) {
      ++mounted;
      car->transform()->SetParent(arRoot);
    };
    // Detaches the car and does not put it back on the stand, so a test that finds it there
    // afterwards knows other code did that.
    asp->world.ReturnCar = [this](GameObject* car) {
      ++returned;
      car->transform()->SetParent(nullptr);
    };
    asp->world.SetContent = [this](bool shown) { content = shown; };
    Platform::P::CameraManager()->SetCurrentSet(Platform::P::CameraManager()->normalCamSet);
    // The car must exist before the map is entered, as the interface builds its selectors from the
    // groups it finds on the car.
    MakeCar();
    // Counted before the interface exists, so the tests can measure exactly what it adds and
    // whether it removes the same number later.
    baseEnterHandlers = asp->OnShowroomEnter.Count();
    baseExitHandlers = asp->OnShowroomExit.Count();
    Stages::InitializeStage(Stage::OnMapEnter);
    // The interface is not ready as soon as the stage has run; a few frames let its scene load and
    // start up.
    Player::StepFrames(6);
    aspUi = SceneManager::FindObjectOfType<ASP_UI_Manager>();
    // A fatal failure here makes the framework skip the test body, so no test dereferences a null
    // interface.
    ASSERT_NE(aspUi, nullptr);
  }
  void TearDown() override {
    Reset();
    SceneManager::UnregisterBuilder("Main");
    SceneManager::UnregisterBuilder(ASP_Manager::UISceneName);
    Screen::SetResolution(1080, 1920, true);
  }
  static void Reset() {
    Player::Reset();
    Base::InstanceManifest::Clear();
    Stages::Reset();
  }
  // The tree is stand, then car, with Body and Wheels beneath it. The spoilers hang under Body and
  // so move with the ride height, while the wheels do not.
  void MakeCar() {
    stand = GameObject::Create("ASP_PODSTAVEC");
    auto* ref = stand->AddComponent<Client::ObjectReference>();
    ref->ID = "ASP_PODSTAVEC";
    GameObject* root = GameObject::Create("car", stand);
    GameObject* body = GameObject::Create("Body", root);
    car = root->AddComponent<ASP_Configurable>();
    // The range from -0.06 to 0.04 spans 0.10, and the slider runs it backwards: 0 gives the
    // maximum and 1 the minimum.
    car->minOffset = -0.06f;
    car->maxOffset = 0.04f;
    car->offsetTransform = body->transform();
    auto* renderer = body->AddComponent<MeshRenderer>();
    // Two separate materials, so paint and tint do not touch each other: the paint takes the first
    // and the window tint takes index 1.
    renderer->SetSharedMaterials({std::make_shared<Material>(), std::make_shared<Material>()});
    root->AddComponent<Client::Car>();
    auto* paint = root->AddComponent<MaterialConfigurator>();
    paint->materialTypes = {{MatType::lesk, renderer->sharedMaterials()[0]}};
    paint->meshRenderer = renderer;
    auto* tint = root->AddComponent<ZatmaveniOken>();
    tint->meshRenderer = renderer;
    tint->min = 0.2f;
    tint->max = 0.8f;
    tint->matIndexes = {1};
    GameObject* wheels = GameObject::Create("Wheels", root);
    wheels->AddComponent<WheelScaler>()->objectsToScale = {wheels->transform()};
    group = wheels->AddComponent<ConfigurableGroup>();
    group->key = "wheels";
    // Three sets make 2 the last valid index, which the tests use to check that "Next" stops at
    // the end.
    for (int i = 0; i < 3; ++i)
      group->sets.emplace_back(GameObject::Create("Set" + std::to_string(i), wheels)->AddComponent<ConfigurableSet>());
    GameObject* spoilers = GameObject::Create("Spoilers", body);
    spoiler = spoilers->AddComponent<ConfigurableGroup>();
    spoiler->key = "spoiler";
    for (int i = 0; i < 3; ++i)
      spoiler->sets.emplace_back(
          GameObject::Create("Spoiler" + std::to_string(i), spoilers)->AddComponent<ConfigurableSet>());
  }
  // The interface's selector of the group with that key.
  Kit::UI::BetterSnappingScrollVertical* SelectorOf(const std::string& key) const {
    // Gives null when no selector has the key, so callers assert on the result before using it.
    for (const auto& g : aspUi->selectors)
      if (g.key == key) return g.selector.get();
    return nullptr;
  }
  // Presses the button of that name under the object.
  static void Press(GameObject* under, const std::string& name) {
    // Inactive buttons are searched too, and only the first one with a matching name is pressed.
    for (auto* b : under->GetComponentsInChildren<engine::ui::Button>(true))
      if (b->gameObject()->name == name) return b->Press();
    // A missing button fails the test but does not stop it, so later checks still run and may fail
    // as a consequence.
    ADD_FAILURE() << "no button " << name;
  }
  // Measured relative to the car, so moving the car to another parent does not change it.
  float BodyHeight() const { return car->offsetTransform->localPosition().y; }

  ASP_Manager* asp = nullptr;
  // Points into the interface scene and is stale once the showroom is left; a test that enters
  // again must look it up anew.
  ASP_UI_Manager* aspUi = nullptr;
  GameObject* stand = nullptr;
  ASP_Configurable* car = nullptr;
  ConfigurableGroup* group = nullptr;
  ConfigurableGroup* spoiler = nullptr;
  Transform* arRoot = nullptr;
  int mounted = 0, returned = 0;
  bool content = true;
  size_t baseEnterHandlers = 0, baseExitHandlers = 0;
};

TEST_F(AspInterface, ControlsChangeTheConfiguredCar) {
  EXPECT_EQ(aspUi->winTintText->text(), "0%");
  ASSERT_NE(aspUi->snappingScrollRectWheels.get(), nullptr);
  // The wheels are the second category.
  Press(aspUi->categorySelector->transform()->parent()->gameObject(), "Next");
  // Lets the category page finish scrolling before its buttons are used.
  Player::StepFrames(40);
  GameObject* wheelSelector = aspUi->snappingScrollRectWheels->transform()->parent()->gameObject();
  Press(wheelSelector, "Next");
  Press(wheelSelector, "Next");
  EXPECT_EQ(group->currentIndex, 2);
  EXPECT_TRUE(group->sets[2]->gameObject()->activeSelf());
  EXPECT_FALSE(group->sets[0]->gameObject()->activeSelf());
  Press(wheelSelector, "Next");  // no fourth set
  EXPECT_EQ(group->currentIndex, 2);

  LogCapture log;
  aspUi->WheelSizeChanged(2);
  EXPECT_FLOAT_EQ(asp->wheelScaler->tempScale, aspUi->wheelSizes[2].scale);
  // The indices just outside either end are both refused, and the scale stays at that of size 2,
  // chosen above.
  for (int bad : {-1, static_cast<int>(aspUi->wheelSizes.size())}) {
    aspUi->WheelSizeChanged(bad);
    EXPECT_FLOAT_EQ(asp->wheelScaler->tempScale, aspUi->wheelSizes[2].scale) << bad;
  }
  EXPECT_TRUE(log.Has(LogLevel::Warning, "[ASP] no wheel size 4; 4 sizes"));

  aspUi->ElevationFloatChanged(0);
  EXPECT_FLOAT_EQ(BodyHeight(), 0.04f) << "slider at 0: the highest ride height";
  aspUi->ElevationFloatChanged(1);
  EXPECT_FLOAT_EQ(BodyHeight(), -0.06f);
  aspUi->ElevationIndexChanged(7);
  EXPECT_EQ(aspUi->elevationText->text(), "70 mm");

  // Text and effect are mapped separately: a full slider reads "95%" but sets the tinter to its
  // own maximum of 0.8.
  aspUi->WindowTintChanged(1);
  EXPECT_EQ(aspUi->winTintText->text(), "95%");
  EXPECT_FLOAT_EQ(asp->windowTinter->_value, 0.8f);

  aspUi->colorPicker->SetHSB(0.66f, 1, 1);
  // Compared with the picker's own colour, so rounding in the HSB conversion cannot cause a
  // mismatch.
  EXPECT_EQ(asp->carMatConfig->_color, aspUi->colorPicker->GetColor());
}

TEST_F(AspInterface, SelectorsFollowTheCarsPartsAndOpenOnWhatItHas) {
  auto* spoilers = SelectorOf("spoiler");
  ASSERT_NE(spoilers, nullptr);
  // The wheels start at their modelled size, and the size selector says so.
  EXPECT_FLOAT_EQ(aspUi->wheelSizes[1].scale, 1.0f);
  EXPECT_EQ(aspUi->snappingScrollRectSizes->CurrentIndex(), 1);
  // The spoilers are the fourth category.
  GameObject* categories = aspUi->categorySelector->transform()->parent()->gameObject();
  for (int i = 0; i < 3; ++i) Press(categories, "Next");
  Player::StepFrames(40);
  LogCapture log;
  GameObject* holder = spoilers->transform()->parent()->gameObject();
  Press(holder, "Next");
  Press(holder, "Next");
  EXPECT_EQ(spoiler->currentIndex, 2);
  EXPECT_TRUE(spoiler->sets[2]->gameObject()->activeSelf());
  EXPECT_FALSE(spoiler->sets[0]->gameObject()->activeSelf());
  EXPECT_EQ(group->currentIndex, 0) << "the wheels are another group";
  // The log gives the zero-based index next to the count, so the last of three sets reads "set 2
  // of 3".
  EXPECT_TRUE(log.Has(LogLevel::Info, "[ASP] spoiler: set 2 of 3"));

  // A later interface over the same car opens on the sets and the wheel size the car has, not on
  // its first pages.
  asp->SetGroup("wheels", 1);
  aspUi->WheelSizeChanged(3);
  Stages::InitializeStage(Stage::OnMapExit);
  // A frame between exit and entry lets the old interface be destroyed, so the search below cannot
  // find it.
  Player::Step();
  Stages::InitializeStage(Stage::OnMapEnter);
  Player::StepFrames(6);
  aspUi = SceneManager::FindObjectOfType<ASP_UI_Manager>();
  ASSERT_NE(aspUi, nullptr);
  ASSERT_NE(SelectorOf("spoiler"), nullptr);
  EXPECT_EQ(SelectorOf("spoiler")->CurrentIndex(), 2);
  EXPECT_EQ(aspUi->snappingScrollRectWheels->CurrentIndex(), 1);
  EXPECT_EQ(aspUi->snappingScrollRectSizes->CurrentIndex(), 3);
  // Opening the selectors must not write their start pages back to the car, so its sets are
  // checked again here.
  EXPECT_EQ(spoiler->currentIndex, 2);
  EXPECT_EQ(group->currentIndex, 1);
}

TEST_F(AspInterface, AugmentedRealityLendsTheCarOnceAndPutsItBackOnItsStand) {
  auto* input = Platform::P::InputManager();
  auto* taps = Platform::P::StandardInteraction();
  aspUi->StopAR();
  EXPECT_EQ(returned, 0) << "no AR to stop";
  aspUi->StartAR();
  // The second start is ignored, which is why the car is mounted only once.
  aspUi->StartAR();
  EXPECT_EQ(mounted, 1);
  EXPECT_TRUE(aspUi->isAR);
  EXPECT_FALSE(content);
  EXPECT_FALSE(input->active());
  EXPECT_TRUE(aspUi->arEnableGO[0]->activeSelf());

  aspUi->StopAR();
  EXPECT_EQ(returned, 1);
  EXPECT_FALSE(aspUi->isAR);
  EXPECT_TRUE(content);
  EXPECT_TRUE(input->active());
  // The hook left the car without a parent, so the interface itself must have restored the stand.
  EXPECT_EQ(car->transform()->parent(), stand->transform());
  EXPECT_FALSE(aspUi->arEnableGO[0]->activeSelf());
  EXPECT_FALSE(taps->Active()) << "the configurator still holds taps off after AR";
  EXPECT_EQ(Platform::P::CameraManager()->CurrentSet(), Platform::P::CameraManager()->aspCamSet);

  // Leaving the showroom during AR ends it and lets go of every hold.
  aspUi->StartAR();
  Stages::InitializeStage(Stage::OnMapExit);
  // Checked without stepping a frame: the exit handler has to end AR at once, before the interface
  // is destroyed.
  EXPECT_EQ(returned, 2);
  EXPECT_TRUE(input->active());
  // Unlike after a plain StopAR, taps work again here, because leaving also drops the
  // configurator's own hold.
  EXPECT_TRUE(taps->Active());
}

TEST_F(AspInterface, TheInterfaceTakesItsHandlersWithItWhenItGoes) {
  EXPECT_EQ(asp->OnShowroomExit.Count(), baseExitHandlers + 1);
  EXPECT_EQ(asp->OnShowroomEnter.Count(), baseEnterHandlers + 1);
  Stages::InitializeStage(Stage::OnMapExit);
  // The interface is hidden as soon as the stage runs but is destroyed only with the next frame.
  EXPECT_FALSE(aspUi->mainUI->activeSelf());
  Player::Step();
  // Inactive objects are included; otherwise an interface that was merely hidden would pass as
  // gone.
  EXPECT_EQ(SceneManager::FindObjectOfType<ASP_UI_Manager>(true), nullptr);
  EXPECT_EQ(asp->OnShowroomExit.Count(), baseExitHandlers);
  EXPECT_EQ(asp->OnShowroomEnter.Count(), baseEnterHandlers);

  // A second visit has its own interface, once.
  Stages::InitializeStage(Stage::OnMapEnter);
  Player::StepFrames(6);
  EXPECT_EQ(SceneManager::FindObjectsOfType<ASP_UI_Manager>(true).size(), 1u);
  EXPECT_EQ(asp->OnShowroomExit.Count(), baseExitHandlers + 1);
}

TEST_F(AspInterface, TheSidePanelSlidesByItsWidthAndItsArrowFollowsItsState) {
  auto* panel = SceneManager::FindObjectOfType<ASP_UI_Sidepanel>();
  auto* arrow = SceneManager::FindObjectOfType<ASP_UI_SidepanelBtn>();
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(arrow, nullptr);
  auto* rt = engine::ui::RectTransform::Of(panel->gameObject());
  const float width = rt->rect().width;
  // The angle between two rotations has no sign, so this shows that the arrow has flipped but not
  // which way it turned.
  auto arrowTurn = [arrow] { return Quaternion::Angle(arrow->transform()->localRotation(), Quaternion::identity()); };
  // A slide takes about 60 frames, so 70 leave it time to come to rest.
  Player::StepFrames(70);
  EXPECT_FALSE(panel->state);
  EXPECT_NEAR(rt->anchoredPosition().x, 0, 1e-3) << "shown at start";
  EXPECT_NEAR(arrowTurn(), 0, 0.1f);

  panel->Toggle();
  Player::StepFrames(30);  // half way out
  panel->Toggle();         // back in: the slide out stops where it is
  Player::StepFrames(70);
  // If the first slide kept running against the second, the panel would not settle at 0.
  EXPECT_NEAR(rt->anchoredPosition().x, 0, 1e-3);
  EXPECT_FALSE(panel->state);

  panel->Hide();
  Player::StepFrames(70);
  EXPECT_NEAR(rt->anchoredPosition().x, -width, 1e-2) << "out to the left";
  EXPECT_NEAR(arrowTurn(), 180, 0.1f);
  for (int i = 0; i < 2; ++i) {
    panel->Show();  // the second one changes nothing but the raised state
    Player::StepFrames(70);
    EXPECT_NEAR(rt->anchoredPosition().x, 0, 1e-3);
    EXPECT_NEAR(arrowTurn(), 0, 0.1f) << i;
  }
}

}  // namespace
