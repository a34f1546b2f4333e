// The content spawner on its own: painting from the stock, the teardown without an environment,
// lending a car to augmented reality, and sounds of a showroom.
#include <gtest/gtest.h>

#include "catalogue/CarConfiguration.h"
#include "catalogue/CatalogueComponents.h"
#include "catalogue/DataManager.h"
#include "core/Hub.h"
#include "core/InitManager.h"
#include "platform/bundle/AssetBundle.h"
#include "platform/bundle/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Player.h"
#include "showroom/AudioSourceToggle.h"
#include "showroom/ContentManager.h"
#include "showroom/ShowroomComponents.h"
#include "showroom/StockPaint.h"
#include "tests/support/DemoContent.h"

using namespace engine;
using Client::Stage;
using Stages = Base::InitManager<Stage>;

namespace {

class Spawner : public ::testing::Test {
 protected:
  void SetUp() override {
    Player::Reset();
    Base::InstanceManifest::Clear();
    Stages::Reset();
    auto table = Stages::GenerateStages();
    table[Stage::OnMapEnter].Reoccurring = true;
    table[Stage::OnMapExit].Reoccurring = true;
    Stages::Initialize(std::move(table));
    Client::RegisterCatalogueComponents();
    RegisterShowroomComponents();
    auto* go = GameObject::Create("Showroom");
    content = go->AddComponent<ContentManager>();
    content->contentRoot.Reset(GameObject::Create("Content")->transform());
    content->arRoot.Reset(GameObject::Create("AR")->transform());
    Player::Step();
  }
  void TearDown() override {
    AssetBundle::UnloadAllAssetBundles(true);
    Player::Reset();
    Base::InstanceManifest::Clear();
    Stages::Reset();
  }
  // A copy of a demo car model under the content root.
  GameObject* SpawnCar(const std::string& id) {
    AssetBundle* bundle = AssetBundle::LoadFromFile(testsupport::DemoBundle(id + ".glb").string());
    EXPECT_TRUE(bundle->isValid());
    GameObject* car = bundle->InstantiateMain(content->contentRoot.get());
    bundle->Unload(false);
    Player::Step();
    return car;
  }
  ContentManager* content = nullptr;
};

// The paint job standing for the colour of the group's first stock car goes into every paint slot.
TEST_F(Spawner, ACarIsPaintedInTheColourOfItsFirstStockCar) {
  auto* data = GameObject::Create("Data")->AddComponent<Client::DataManager>();
  ASSERT_TRUE(data->ReadBinder(R"({"assetBundles": {"Škoda Octavia": "car_skoda_octavia"}})"));
  auto stock = [](const char* first, const char* second) {
    return std::string(R"({"Car_Group_Data": [{"fullName": "Škoda Octavia", "brand": "Škoda", "Car_Data": [)") +
           R"({"car_id": "1", "color_klic": ")" + first + R"("}, {"car_id": "2", "color_klic": ")" + second +
           R"("}]}]})";
  };
  GameObject* car = SpawnCar("car_skoda_octavia");
  auto* config = car->GetComponent<Client::CarConfiguration>();
  ASSERT_NE(config, nullptr);
  ASSERT_FALSE(config->References.Renderers.empty());
  auto holding = [&](Client::Models::TC_ColorHuman colour) -> std::shared_ptr<Material> {
    for (const auto& m : config->Materials)
      if (std::find(m.Colors.begin(), m.Colors.end(), colour) != m.Colors.end()) return m.Material;
    return nullptr;
  };
  auto paintOf = [&] {
    const auto& slot = config->References.Renderers.front();
    return slot.Renderer->sharedMaterials()[static_cast<size_t>(slot.Index)];
  };

  using Client::Models::TC_ColorHuman;
  ASSERT_EQ(data->ReadStock(stock("CB", "WB")), Client::CarStore::StockRead::Indexed);
  PaintFromStock(*car, "car_skoda_octavia");
  ASSERT_NE(holding(TC_ColorHuman::černá), nullptr);
  EXPECT_EQ(paintOf(), holding(TC_ColorHuman::černá));
  for (const auto& slot : config->References.Renderers)
    EXPECT_EQ(slot.Renderer->sharedMaterials()[static_cast<size_t>(slot.Index)], holding(TC_ColorHuman::černá));

  // A colour that is no code is logged and counts as the first code; the first car still decides.
  {
    LogCapture cap;
    ASSERT_EQ(data->ReadStock(stock("WBM", "modrozelená")), Client::CarStore::StockRead::Indexed);
    PaintFromStock(*car, "car_skoda_octavia");
    EXPECT_TRUE(cap.Has(LogLevel::Error, "Unexpected color in Data: modrozelená (2)"));
    EXPECT_EQ(paintOf(), holding(TC_ColorHuman::bílá_metalíza));
  }
  // A first car in an unknown colour, or a model without a stock group, leaves the paint alone.
  {
    auto before = paintOf();
    ASSERT_EQ(data->ReadStock(stock("??", "CB")), Client::CarStore::StockRead::Indexed);
    PaintFromStock(*car, "car_skoda_octavia");
    PaintFromStock(*car, "car_unknown");
    EXPECT_EQ(paintOf(), before);
  }
}

TEST_F(Spawner, TeardownWithoutAnEnvironmentFinishesAtOnceEveryTime) {
  GameObject* a = GameObject::Create("a", content->contentRoot.get());
  Ref<GameObject> alive(a);
  int finished = 0;
  content->DestroyEverything([&] { ++finished; });
  content->DestroyEverything([&] { ++finished; });
  EXPECT_EQ(finished, 2);
  EXPECT_TRUE(alive);  // destroyed at the end of the frame
  Player::Step();
  EXPECT_FALSE(alive);
}

TEST_F(Spawner, ALentCarGoesWithTheTeardownAndOnlyItComesBack) {
  GameObject* lent = SpawnCar("car_vw_golf");
  GameObject* other = SpawnCar("car_vw_passat");
  lent->transform()->SetPosition({3, 0, 4});
  other->transform()->SetPosition({-3, 0, 4});
  content->AR_ReturnCar(other);  // nothing lent yet
  EXPECT_EQ(other->transform()->parent(), content->contentRoot.get());

  content->AR_MountCar(lent);
  EXPECT_EQ(lent->transform()->parent(), content->arRoot.get());
  EXPECT_EQ(lent->transform()->localPosition(), Vector3::zero());
  content->AR_ReturnCar(other);  // not the lent one: no stale pose lands on it
  EXPECT_EQ(other->transform()->position(), Vector3(-3, 0, 4));
  content->AR_ReturnCar(lent);
  EXPECT_EQ(lent->transform()->parent(), content->contentRoot.get());
  EXPECT_EQ(lent->transform()->position(), Vector3(3, 0, 4));
  EXPECT_FALSE(content->HasLentCar());

  content->AR_MountCar(lent);
  Ref<GameObject> lentRef(lent);
  content->DestroyEverything(nullptr);
  Player::Step();
  EXPECT_FALSE(lentRef);
  EXPECT_FALSE(content->HasLentCar());
  content->AR_ReturnCar(other);
  EXPECT_FALSE(content->HasLentCar());
}

// Sounds stop when the showroom is left; a toggle that went with its showroom is no longer called,
// and the stage's list does not grow with every showroom.
TEST_F(Spawner, SoundsStopAtTheExitAndLeaveNoCallbackBehind) {
  const size_t before = Stages::Stages()[Stage::OnMapExit].Run.Count();
  for (int showroom = 0; showroom < 20; ++showroom) {
    auto* toggle = GameObject::Create("sound")->AddComponent<AudioSourceToggle>();
    Player::Step();
    toggle->Play();
    EXPECT_TRUE(toggle->isPlaying());
    Ref<AudioSourceToggle> ref(toggle);
    Stages::InitializeStage(Stage::OnMapExit);
    EXPECT_FALSE(toggle->isPlaying());
    Object::Destroy(toggle->gameObject());
    Player::Step();
  }
  Stages::InitializeStage(Stage::OnMapExit);
  EXPECT_EQ(Stages::Stages()[Stage::OnMapExit].Run.Count(), before);
}

}  // namespace
