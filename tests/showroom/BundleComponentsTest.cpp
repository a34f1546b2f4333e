// The generated demo content carries the components the showroom, the interaction and the
// configurator look for, with the values the generator gave them.
#include <gtest/gtest.h>

#include <numbers>
#include <set>

#include "catalogue/Car.h"
#include "catalogue/CatalogueComponents.h"
#include "configurator/CarParts.h"
#include "configurator/ConfiguratorComponents.h"
#include "configurator/MaterialConfigurator.h"
#include "interaction/InteractionComponents.h"
#include "interaction/OrientationReference.h"
#include "platform/bundle/AssetBundle.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Player.h"
#include "platform/core/Scene.h"
#include "platform/video/VideoPlayer.h"
#include "showroom/NameTag.h"
#include "showroom/ShowroomComponents.h"
#include "showroom/Teleport.h"
#include "tests/support/DemoContent.h"

using namespace engine;
using Commons::Client::NameTag;
using Commons::Client::NameTagType;
using Kit::Interactions::Selectable;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Content refers to its components by type name, so the names have to be registered before a
// bundle is loaded; an unknown name shows up as an error in the log.
void RegisterAll() {
  Client::RegisterCatalogueComponents();
  Kit::Interactions::RegisterInteractionComponents();
  RegisterShowroomComponents();
  RegisterConfiguratorComponents();
}

class BundleComponents : public ::testing::Test {
 protected:
  void SetUp() override {
    Player::Reset();
    RegisterAll();
  }
  void TearDown() override {
    AssetBundle::UnloadAllAssetBundles(true);
    SceneManager::Reset();
    Player::Reset();
  }

  // Loads an environment's scene; its objects are created but have not started yet.
  void LoadEnvironment(const std::string& file) {
    AssetBundle* bundle = AssetBundle::LoadFromFile(testsupport::DemoBundle(file).string());
    // A failed ASSERT leaves only this helper, not the test that called it. The test then goes on,
    // and its own null checks on the objects it looks for stop it.
    ASSERT_TRUE(bundle->isValid()) << file;
    ASSERT_EQ(bundle->GetAllScenePaths().size(), 1u) << file;
    // Additive loading keeps the scenes already there, so a test can load two halls and search
    // both at once.
    ASSERT_NE(SceneManager::LoadSceneNow(bundle->GetAllScenePaths()[0], LoadSceneMode::Additive), nullptr);
  }

  // Returns the first component of the type whose object has the given name, or null when there is
  // none. It searches all loaded scenes, so names must be unique among the environments a test
  // loads together.
  template <typename T>
  static T* On(const std::string& objectName) {
    for (T* c : SceneManager::FindObjectsOfType<T>(true))
      if (c->gameObject()->name == objectName) return c;
    return nullptr;
  }
};

void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
  EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST_F(BundleComponents, EveryComponentNameInTheContentIsRegistered) {
  // The capture has to be in place before the first bundle loads, since the errors it looks for
  // are logged during loading.
  LogCapture cap;
  const auto all = testsupport::DemoBundles();
  // Without this check an empty content directory would pass, as the loop would have nothing to
  // look at.
  ASSERT_FALSE(all.empty());
  for (const auto& path : all) {
    AssetBundle* bundle = AssetBundle::LoadFromFile(path.string());
    EXPECT_TRUE(bundle->isValid()) << path;
    for (const std::string& scene : bundle->GetAllScenePaths())
      SceneManager::LoadSceneNow(scene, LoadSceneMode::Additive);
  }
  EXPECT_FALSE(cap.Contains("unknown component type")) << ::testing::PrintToString(cap.Texts());
}

TEST_F(BundleComponents, TeleportsNameTagsAndEntranceViewsCarryTheirFields) {
  LoadEnvironment("env_hall_large.glb");
  LoadEnvironment("env_hall_small.glb");
  // The rows cover teleports from both halls. An empty view means that the teleport names no
  // particular entrance view in its target.
  struct Case {
    std::string object, target, view;
    bool vip;
    std::string label;
  } cases[] = {
      {"Teleport_City", "showroom_city", "", false, "Vellmora City"},
      {"Teleport_ASP", "showroom_asp", "", false, "Konfigurátor"},
      {"Teleport_Main", "showroom_main", "Entrence_1", false, "Hlavní hala"},
      {"Teleport_VIP", "showroom_vip", "", true, "VIP salonek"},
  };
  for (const Case& c : cases) {
    Teleport* t = On<Teleport>(c.object);
    ASSERT_NE(t, nullptr) << c.object;
    EXPECT_EQ(t->TargetShowroomID, c.target);
    EXPECT_EQ(t->TargetViewID, c.view);
    EXPECT_EQ(t->IsVIP, c.vip);
    EXPECT_TRUE(t->isInteractable);
    ASSERT_NE(t->MainCollider.get(), nullptr) << c.object;
    EXPECT_EQ(t->MainCollider->gameObject(), t->gameObject());
    ASSERT_NE(t->VRTeleportMark.get(), nullptr) << c.object;
    // The mark and the tag are found by names built from the teleport's own, such as
    // Teleport_City_Mark and Teleport_City_Tag.
    EXPECT_EQ(t->VRTeleportMark->name, c.object + "_Mark");
    NameTag* tag = On<NameTag>(c.object + "_Tag");
    ASSERT_NE(tag, nullptr) << c.object;
    EXPECT_EQ(tag->Name, c.label);
    EXPECT_EQ(tag->Type, NameTagType::Teleport);
  }

  // Collecting the kinds in a set checks two things at once: info and teleport tags both occur in
  // the two halls, and no other kind does.
  std::set<NameTagType> kinds;
  for (NameTag* tag : SceneManager::FindObjectsOfType<NameTag>(true)) {
    kinds.insert(tag->Type);
    EXPECT_FALSE(tag->Name.empty()) << tag->gameObject()->name;
  }
  EXPECT_EQ(kinds, (std::set<NameTagType>{NameTagType::Info, NameTagType::Teleport}));

  struct View {
    std::string object;
    float vertical, height;
  } views[] = {{"Entrence_0", 1.45f, 1.7f}, {"Entrence_2", 1.25f, 3.5f}};
  for (const View& v : views) {
    OrientationReference* o = On<OrientationReference>(v.object);
    ASSERT_NE(o, nullptr) << v.object;
    // The three values come back through reference parameters. The first is received but not
    // compared.
    float h = 0, vertical = 0, height = 0;
    o->GetOrientation(h, vertical, height);
    EXPECT_FLOAT_EQ(vertical, v.vertical);
    EXPECT_FLOAT_EQ(height, v.height);
  }
}

TEST_F(BundleComponents, VipVideoPanelIsASelectableWithItsCameraRecordsAndAPlayer) {
  LoadEnvironment("env_vip.glb");
  Selectable* panel = On<Selectable>("VIP_VIDEO_SELECTABLE");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->TypeName(), "Selectable");
  ASSERT_TRUE(panel->cameraPreset);
  EXPECT_EQ(panel->cameraPreset->name, "vip_video");
  EXPECT_FALSE(panel->cameraPreset->ReceiveInputs);
  EXPECT_FLOAT_EQ(panel->cameraPreset->smoothness, 8);
  EXPECT_FLOAT_EQ(panel->cameraPreset->scrollSmoothness, 0.3f);
  // The values agree with each other: the distance 4.6 lies within the scroll limits 3 to 7, and
  // the vertical angle of pi / 2, about 1.571, within the lock of 1.3 to 1.75.
  const auto& cs = panel->camSettings;
  EXPECT_FLOAT_EQ(cs.defaultDistance, 4.6f);
  EXPECT_FLOAT_EQ(cs.scrollLimits.x, 3);
  EXPECT_FLOAT_EQ(cs.scrollLimits.y, 7);
  EXPECT_FLOAT_EQ(cs.yLock.x, 1.3f);
  EXPECT_FLOAT_EQ(cs.yLock.y, 1.75f);
  ExpectNear(cs.center, {0, 2.1f, 0});
  EXPECT_NEAR(cs.vertical, kPi / 2, 1e-5);
  // This has to be an ASSERT because the next line reads element 0.
  ASSERT_EQ(panel->entryPoints.size(), 1u);
  EXPECT_NEAR(panel->entryPoints[0].vertical, kPi / 2, 1e-5);
  EXPECT_TRUE(panel->exitPoints.empty());

  VideoPlayer* video = On<VideoPlayer>("VIP_VIDEO_MESH");
  ASSERT_NE(video, nullptr);
  // The address in the content is relative, without scheme or server name.
  EXPECT_EQ(video->url, "api/cars/media?name=vip_showcase");
  // With both flags off, the clip neither repeats nor starts by itself.
  EXPECT_FALSE(video->isLooping);
  EXPECT_FALSE(video->playOnAwake);
  EXPECT_EQ(video->renderMode, VideoRenderMode::MaterialOverride);
  EXPECT_NE(video->GetComponent<MeshRenderer>(), nullptr);  // the screen the frames go to
  EXPECT_TRUE(video->gameObject()->transform()->IsChildOf(panel->transform()));
}

// Works in two phases. First the loaded values are read before any step, while the components have
// not started; then the state is disturbed on purpose, and one step shows that starting restores
// the defaults.
TEST_F(BundleComponents, ConfigurableCarCarriesItsPartsAndStartsInItsDefaultState) {
  LoadEnvironment("env_asp.glb");
  auto cars = SceneManager::FindObjectsOfType<ASP_Configurable>(true);
  ASSERT_EQ(cars.size(), 1u);
  ASP_Configurable* car = cars[0];
  GameObject* root = car->gameObject();
  EXPECT_NE(root->GetComponent<Client::Car>(), nullptr);
  EXPECT_FLOAT_EQ(car->minOffset, -0.06f);
  EXPECT_FLOAT_EQ(car->maxOffset, 0.04f);
  ExpectNear(car->basePos, {0, 0.12f, 0});
  ASSERT_NE(car->offsetTransform.get(), nullptr);
  EXPECT_TRUE(car->offsetTransform->IsChildOf(root->transform()));

  auto* paint = root->GetComponent<MaterialConfigurator>();
  ASSERT_NE(paint, nullptr);
  ASSERT_EQ(paint->materialTypes.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    // The list is in the order of the enum, so a paint type's number is also its index.
    EXPECT_EQ(paint->materialTypes[i].matType, static_cast<MatType>(i));
    EXPECT_NE(paint->materialTypes[i].reference, nullptr) << i;
  }
  EXPECT_EQ(paint->current.reference, paint->materialTypes[0].reference);
  EXPECT_EQ(paint->_color, Color(0.55f, 0.02f, 0.02f, 1));
  ASSERT_NE(paint->meshRenderer.get(), nullptr);

  auto* tint = root->GetComponent<ZatmaveniOken>();
  ASSERT_NE(tint, nullptr);
  // Paint and window tint work on the same renderer and differ in the material slots they change.
  EXPECT_EQ(tint->meshRenderer.get(), paint->meshRenderer.get());
  EXPECT_FLOAT_EQ(tint->min, 0.25f);
  EXPECT_FLOAT_EQ(tint->max, 0.95f);
  ASSERT_EQ(tint->matIndexes, std::vector<int>{4});
  EXPECT_LT(size_t(tint->matIndexes[0]), tint->meshRenderer->sharedMaterials().size());  // a real window slot

  auto* wheels = root->GetComponentInChildren<WheelScaler>(true);
  ASSERT_NE(wheels, nullptr);
  EXPECT_EQ(wheels->objectsToScale.size(), 12u);
  for (const auto& w : wheels->objectsToScale) EXPECT_NE(w.get(), nullptr);
  EXPECT_TRUE(wheels->objectsToPosition.empty());
  EXPECT_FLOAT_EQ(wheels->tempScale, 1);

  // The wheel sets and the rear spoilers, each group in its own order of sets.
  ConfigurableGroup *group = nullptr, *spoiler = nullptr;
  // The groups are told apart by key, so the order in which the search returns them does not
  // matter. The count checked below rules out a third group.
  for (ConfigurableGroup* g : root->GetComponentsInChildren<ConfigurableGroup>(true)) {
    if (g->key == "wheels") group = g;
    if (g->key == "spoiler") spoiler = g;
  }
  ASSERT_NE(group, nullptr);
  ASSERT_NE(spoiler, nullptr);
  ASSERT_EQ(root->GetComponentsInChildren<ConfigurableGroup>(true).size(), 2u);
  for (auto [g, expected] :
       {std::pair<ConfigurableGroup*, std::vector<std::string>>{group, {"wheel_aero", "wheel_sport", "wheel_terrain"}},
        {spoiler, {"spoiler_none", "spoiler_lip", "spoiler_wing"}}}) {
    std::vector<std::string> keys;
    // A missing set becomes a readable entry in the list, so the comparison fails with a clear
    // message instead of dereferencing null.
    for (const auto& s : g->sets) keys.push_back(s ? s->key : "<none>");
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(g->current.get(), g->sets[0].get());
  }
  EXPECT_TRUE(spoiler->transform()->IsChildOf(car->offsetTransform.get())) << "the spoilers ride with the body";

  // Once started: highest ride height, the first set of each group only, the first paint type on
  // the body.
  group->SetNewSet(2);
  spoiler->SetNewSet(2);
  car->SetElevation(0);
  Player::Step();
  // The height expected here is maxOffset, the upper end of the range from -0.06 to 0.04, despite
  // the elevation set just before.
  EXPECT_FLOAT_EQ(car->offsetTransform->localPosition().y, 0.04f);
  for (ConfigurableGroup* g : {group, spoiler}) {
    EXPECT_TRUE(g->sets[0]->gameObject()->activeSelf()) << g->key;
    EXPECT_FALSE(g->sets[1]->gameObject()->activeSelf()) << g->key;
    EXPECT_FALSE(g->sets[2]->gameObject()->activeSelf()) << g->key;
  }
  EXPECT_NE(spoiler->sets[2]->GetComponent<MeshRenderer>(), nullptr) << "the wing is a part one sees";
  EXPECT_EQ(paint->meshRenderer->sharedMaterial(), paint->materialTypes[0].reference);
}

TEST_F(BundleComponents, CarModelsHaveSelectableRecordsWithinTheirLimits) {
  int cars = 0;
  for (const auto& path : testsupport::DemoBundles()) {
    // A search limited to position 0 is a prefix test, so bundles whose file names do not begin
    // with car_ are skipped.
    if (path.filename().string().rfind("car_", 0) != 0) continue;
    AssetBundle* bundle = AssetBundle::LoadFromFile(path.string());
    ASSERT_NE(bundle->mainAsset(), nullptr) << path;
    // These checks read the bundle's main asset itself; a copy is made only at the end of the loop
    // body.
    auto* car = bundle->mainAsset()->GetComponent<Client::Car>();
    ASSERT_NE(car, nullptr) << path;
    ++cars;
    // Adds the file name to the failures that follow in this pass, since the checks themselves do
    // not say which car they are about.
    SCOPED_TRACE(path.filename().string());
    const auto& cs = car->camSettings;
    EXPECT_GE(cs.defaultDistance, cs.scrollLimits.x);
    EXPECT_LE(cs.defaultDistance, cs.scrollLimits.y);
    ASSERT_TRUE(car->cameraPreset);
    EXPECT_TRUE(car->cameraPreset->ReceiveInputs);
    EXPECT_GT(car->cameraPreset->cameraHeight, 0);
    EXPECT_GE(cs.vertical, cs.yLock.x);
    EXPECT_LE(cs.vertical, cs.yLock.y);
    ASSERT_EQ(car->entryPoints.size(), 4u);
    // Each entry point has to respect the same vertical lock as the default view, or a camera
    // arriving there would start outside its limits.
    for (const auto& e : car->entryPoints) {
      EXPECT_GE(e.vertical, cs.yLock.x);
      EXPECT_LE(e.vertical, cs.yLock.y);
    }
    ASSERT_EQ(car->exitPoints.size(), 4u);
    for (const auto& e : car->exitPoints) {
      ASSERT_NE(e.get(), nullptr);
      // Being children of the car, the exit points move and turn with it.
      EXPECT_TRUE(e->IsChildOf(car->transform()));
    }

    // A copy's exit points are its own.
    GameObject* copy = bundle->InstantiateMain();
    auto* copied = copy->GetComponent<Client::Car>();
    ASSERT_EQ(copied->exitPoints.size(), 4u);
    // References inside the car must be redirected to the copy when it is made. If they still led
    // to the original, the copy's exit points would not follow it when it is placed elsewhere.
    EXPECT_TRUE(copied->exitPoints[0]->IsChildOf(copy->transform()));
    // The preset is a separate object with equal values, so changing it on one car leaves the
    // others as they were.
    EXPECT_NE(copied->cameraPreset.get(), car->cameraPreset.get());
    EXPECT_FLOAT_EQ(copied->cameraPreset->cameraHeight, car->cameraPreset->cameraHeight);
  }
  // Guards against a pass with few or no cars, for instance if the file prefix changed and the
  // loop skipped them.
  EXPECT_GE(cars, 8);
}

}  // namespace
