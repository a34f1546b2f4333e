// Entering showrooms of the demo content: the manifest request, the teardown, the join counter
// over the environment and the objects, and every way a load can end.
#include <set>

#include "catalogue/ObjectReferences.h"
#include "platform/physics/Physics.h"
#include "showroom/NameTag.h"
#include "showroom/ShowroomScene.h"
#include "tests/showroom/ShowroomFixture.h"
#include "ui/UIManager.h"

using namespace showroomtest;
using engine::LogLevel;

namespace {

class ShowroomLoading : public ShowroomFixture {
 protected:
  static StopperController* Stopper() { return Platform::P::UIManager()->Stopper.get(); }
  static LoadingScreenManager* LoadingScreen() { return Platform::P::UIManager()->LoadingManager.get(); }
  // The covers are gone and let taps through, once their fades have run.
  static bool CoversGone() {
    StepFor(1.2);
    return !Stopper()->g->blocksRaycasts && Stopper()->g->alpha() == 0 && !LoadingScreen()->IsVisible;
  }
  static std::vector<std::string> TaggedIds() {
    std::vector<std::string> ids;
    for (auto* t : Tags()->NameTagParent->children()) ids.push_back(t->gameObject()->name);
    std::sort(ids.begin(), ids.end());
    return ids;
  }
};

TEST_F(ShowroomLoading, TheHallStandsWithItsCarsPlaceholdersAndTagsAndTheCoversGo) {
  engine::LogCapture cap;
  auto entered = CountStage(Client::Stage::OnMapEnter);
  auto left = CountStage(Client::Stage::OnMapExit);
  ASSERT_TRUE(EnterAndWait("showroom_city"));
  EXPECT_EQ(*entered, 1);
  EXPECT_EQ(*left, 1);
  ASSERT_EQ(Environments().size(), 1u);
  EXPECT_EQ(Environments()[0], Content()->CurrentScene());
  EXPECT_TRUE(Loader()->IsInShowroom());
  ASSERT_NE(Loader()->Manifest(), nullptr);
  EXPECT_EQ(Loader()->Manifest()->Envrionment, "env_hall_small");

  // Two cars stand at once (found by id after OnMapEnter), two placeholders wait dressed.
  EXPECT_EQ(Content()->currentInstances.size(), 2u);
  auto [fabia, noImpostor] = Content()->GetCarInfo("car_skoda_fabia");
  ASSERT_NE(fabia, nullptr);
  EXPECT_EQ(noImpostor, nullptr);
  EXPECT_EQ(fabia->transform()->position(), engine::Vector3(-6.0f, 0.15f, -1.0f));
  auto [noCar, corolla] = Content()->GetCarInfo("car_toyota_corolla");
  EXPECT_EQ(noCar, nullptr);
  ASSERT_NE(corolla, nullptr);
  EXPECT_EQ(corolla->placeholderGfx->transform()->childCount(), 2);  // the hull and its curtain
  EXPECT_EQ(corolla->gameObject()->layer, kCarLayer);
  EXPECT_NE(corolla->hitBox->GetComponent<engine::BoxCollider>(), nullptr);
  EXPECT_EQ(Impostors()->Count(), 2);

  EXPECT_EQ(TaggedIds(), (std::vector<std::string>{"NameTag_car_hyundai_tucson", "NameTag_car_skoda_fabia",
                                                   "NameTag_car_toyota_corolla", "NameTag_car_vw_passat"}));
  EXPECT_NEAR(Tags()->GetNametag("car_skoda_fabia")->transform()->position().y, 0.15f + 0.5f + 1.76f, 1e-4f);

  // The manifest was posted with the id as the only form field.
  auto posts = RequestsTo(*server, "/api/showrooms/get");
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].body, "showroomId=showroom_city");
  EXPECT_TRUE(cap.Has("[CONTENT] entering showroom showroom_city"));
  EXPECT_TRUE(cap.Contains("DOWNLOAD: "));
  EXPECT_TRUE(CoversGone());
  EXPECT_FLOAT_EQ(LoadingScreen()->currentBar()->page->currentPercent(), 100);
}

TEST_F(ShowroomLoading, LeavingAShowroomTakesAllOfItAway) {
  ASSERT_TRUE(EnterAndWait("showroom_city"));
  server->ClearRequests();
  ASSERT_TRUE(EnterAndWait("showroom_main"));
  StepFor(0.1);  // destructions at the end of a frame
  // Seven placeholders share three curtains: each curtain is downloaded once, and every
  // placeholder is dressed.
  std::multiset<std::string> asked;
  for (const auto& r : RequestsTo(*server, "/api/assets/fetch")) asked.insert(HeaderOf(r, "Asset-name").value_or(""));
  EXPECT_EQ(asked.count("curtain_midnight"), 1u);
  EXPECT_EQ(asked.count("curtain_large"), 1u);
  for (const char* id : {"car_vw_passat", "car_hyundai_tucson", "car_bmw_x5", "car_ford_transit"})
    EXPECT_EQ(Impostors()->GetImpostor(id)->placeholderGfx->transform()->childCount(), 2) << id;
  ASSERT_EQ(Environments().size(), 1u);
  EXPECT_EQ(Environments()[0]->name(), "env_hall_large");
  EXPECT_EQ(Impostors()->Count(), 7);
  EXPECT_EQ(TaggedIds().size(), 10u);
  EXPECT_EQ(Content()->currentInstances.size(), 3u);
  for (const auto& car : Content()->currentInstances) EXPECT_NE(car->ID(), "car_vw_passat");
  // The content root holds the three cars; every curtain hangs under its placeholder.
  EXPECT_EQ(Content()->contentRoot->childCount(), 3);
  auto* content = Platform::P::ReferenceManager()->GetReference(Client::ObjectReferenceType::Content, "CONTENT_0");
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->gameObject()->scene(), Environments()[0]);
  EXPECT_EQ(Content()->EnvironmentContent(), content->gameObject());
}

// Two entries within the deferral: both teardowns and both posts run, each for the later id, and
// only the newest load gets past its manifest.
TEST_F(ShowroomLoading, ASecondEntryWithinTheDelayReplacesTheFirst) {
  auto entered = CountStage(Client::Stage::OnMapEnter);
  auto left = CountStage(Client::Stage::OnMapExit);
  Loader()->EnterShowroom("showroom_main");
  StepFor(0.5);
  Loader()->EnterShowroom("showroom_city");
  ASSERT_TRUE(StepUntil([] { return !Loader()->IsLoading(); }, 10));
  StepFor(0.3);
  EXPECT_EQ(*left, 2);
  EXPECT_EQ(*entered, 1);
  auto posts = RequestsTo(*server, "/api/showrooms/get");
  ASSERT_EQ(posts.size(), 2u);
  for (const auto& p : posts) EXPECT_EQ(p.body, "showroomId=showroom_city");
  ASSERT_EQ(Environments().size(), 1u);
  EXPECT_EQ(Environments()[0]->name(), "env_hall_small");
  EXPECT_EQ(TaggedIds().size(), 4u);
  EXPECT_EQ(Impostors()->Count(), 2);
}

// Entering another showroom while the environment is still downloading: nothing of the first
// appears in the second, and its download is abandoned.
TEST_F(ShowroomLoading, ReentryDuringASlowEnvironmentLeavesNothingOfTheOldShowroom) {
  server->AddFault({.pathPrefix = "/api/assets/fetch", .name = "env_hall_large", .bytesPerSecond = 100000});
  engine::LogCapture cap;
  Loader()->EnterShowroom("showroom_main");
  ASSERT_TRUE(StepUntil([&] { return cap.Contains("[CONTENT] Requesting... env_hall_large"); }, 5));
  StepFor(0.6);  // some cars and curtains of the main hall arrive meanwhile
  Loader()->EnterShowroom("showroom_city");
  ASSERT_TRUE(StepUntil([] { return !Loader()->IsLoading(); }, 15));
  StepFor(2.5);  // longer than the slow download would have taken
  ASSERT_EQ(Environments().size(), 1u);
  EXPECT_EQ(Environments()[0]->name(), "env_hall_small");
  EXPECT_EQ(TaggedIds().size(), 4u);
  EXPECT_EQ(Impostors()->Count(), 2);
  EXPECT_EQ(Content()->contentRoot->childCount(), 2);
  for (const auto& car : Content()->currentInstances)
    EXPECT_TRUE(car->ID() == "car_skoda_fabia" || car->ID() == "car_vw_passat") << car->ID();
  EXPECT_FALSE(cap.Contains("[CONTENT] env_hall_large... SPAWNED!"));
}

// Objects that cannot be built still end their slot, each with its error: the showroom finishes.
TEST_F(ShowroomLoading, EveryObjectEndsItsSlotAndTheLoadCompletes) {
  WriteShowroom(
      "t_faulty",
      Manifest("env_hall_small", {R"({"ID": "mystery", "Metadata": {"ObjectType": 0}})",
                                  R"({"ID": "car_bare", "Metadata": {"ObjectType": 1}})",
                                  CarObject("car_toyota_corolla", false, "curtain_missing", "", -3),
                                  CarObject("car_missing", true, ""), CarObject("car_vw_golf", false, "", "Golf", 3)}));
  engine::LogCapture cap;
  auto entered = CountStage(Client::Stage::OnMapEnter);
  ASSERT_TRUE(EnterAndWait("t_faulty", 15));
  EXPECT_EQ(*entered, 1);
  EXPECT_TRUE(
      cap.Has(LogLevel::Error, "[Kyvo] [ShowroomManager] none doesn't have registered handler. On object (mystery)"));
  EXPECT_TRUE(cap.Has(LogLevel::Error,
                      "[Kyvo] [ShowroomManager] ShowroomObject (car_bare) with ObjectType Car doesn't contain "
                      "CarComponent. Car is being skipped"));
  EXPECT_TRUE(cap.Contains("curtain curtain_missing of car_toyota_corolla couldn't be spawned"));
  EXPECT_TRUE(cap.Contains("car car_missing couldn't be spawned"));
  // Both placeholders stand (one undressed); the empty display name has its stand-in.
  EXPECT_EQ(Impostors()->Count(), 2);
  EXPECT_EQ(Impostors()->GetImpostor("car_toyota_corolla")->placeholderGfx->transform()->childCount(), 1);
  ASSERT_NE(Tags()->GetNametag("car_toyota_corolla"), nullptr);
  ASSERT_TRUE(Tags()->GetNametag("car_toyota_corolla")->NameTag);
  EXPECT_EQ(Tags()->GetNametag("car_toyota_corolla")->NameTag->Name, "Couldn't get data");
  EXPECT_EQ(Tags()->GetNametag("car_missing"), nullptr);
  EXPECT_TRUE(CoversGone());
}

// A load that cannot go on takes the covers away; before any showroom stood, entering may be tried
// again.
TEST_F(ShowroomLoading, AFailedLoadTakesTheCoversAwayAndAFirstEntryMayBeTriedAgain) {
  WriteShowroom("t_unreadable", "{\"Type\": 1, \"Envrionment\": ");
  WriteShowroom("t_blank", Manifest("  "));
  WriteShowroom("t_no_env", Manifest("env_missing"));
  WriteShowroom("t_no_scene", Manifest("curtain_silver"));
  WriteBundle("env_broken", "glTF, but cut short");
  WriteShowroom("t_broken", Manifest("env_broken"));
  server->AddFault({.pathPrefix = "/api/showrooms/get", .name = "t_down", .status = 500});
  struct Case {
    std::string id;
    std::string error;
  } cases[] = {
      {"t_down", "[CONTENT] Error, manifest of showroom t_down couldn't be downloaded"},
      {"t_unreadable", "[CONTENT] Error, manifest of showroom t_unreadable can't be read"},
      {"t_blank", "[CONTENT] Error, environment ID is empty"},
      {"t_no_env", "[CONTENT] Error, environment env_missing couldn't be loaded"},
      {"t_no_scene", "[CONTENT] Bundle contains unexpected amount of scenes: 0"},
      {"t_broken", "[CONTENT] bundle env_broken is null"},
  };
  auto entered = CountStage(Client::Stage::OnMapEnter);
  for (const Case& c : cases) {
    engine::LogCapture cap;
    ASSERT_TRUE(EnterAndWait(c.id, 15)) << c.id;
    EXPECT_TRUE(cap.Contains(c.error)) << c.id;
    EXPECT_FALSE(Loader()->IsInShowroom()) << c.id;
    EXPECT_EQ(Loader()->Manifest(), nullptr) << c.id;
    EXPECT_TRUE(CoversGone()) << c.id;
  }
  EXPECT_EQ(*entered, 0);
  EXPECT_TRUE(Environments().empty());

  // Once a showroom has stood, a failure keeps the visitor in it.
  ASSERT_TRUE(EnterAndWait("showroom_city"));
  ASSERT_TRUE(EnterAndWait("t_blank"));
  EXPECT_TRUE(Loader()->IsInShowroom());
  EXPECT_TRUE(CoversGone());
}

// A bundle with two scenes is logged with its count and its first scene stands.
TEST_F(ShowroomLoading, AnEnvironmentWithTwoScenesLoadsTheFirst) {
  WriteBundle(
      "env_two",
      Glb(R"({"asset": {"version": "2.0", "extras": {"bundle": {"kind": "scene", "name": "env_two", "version": 1}}},
    "scene": 0, "scenes": [{"name": "first", "nodes": [0]}, {"name": "second", "nodes": [1]}],
    "nodes": [{"name": "a"}, {"name": "b"}]})"));
  WriteShowroom("t_two", Manifest("env_two"));
  engine::LogCapture cap;
  ASSERT_TRUE(EnterAndWait("t_two"));
  EXPECT_TRUE(cap.Has(LogLevel::Error, "[CONTENT] Bundle contains unexpected amount of scenes: 2"));
  ASSERT_EQ(Environments().size(), 1u);
  ASSERT_EQ(Environments()[0]->rootCount(), 1);
  EXPECT_EQ(Environments()[0]->GetRootGameObjects()[0]->name, "a");
}

}  // namespace
