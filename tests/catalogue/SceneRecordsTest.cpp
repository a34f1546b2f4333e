// Records that meet scene objects: placements applied to and captured from transforms, and the
// registry of named objects.
#include <gtest/gtest.h>

#include "catalogue/DataManager.h"
#include "catalogue/Manifest.h"
#include "catalogue/ObjectReferences.h"
#include "core/Hub.h"
#include "core/InitManager.h"
#include "platform/bundle/ComponentRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Player.h"
#include "platform/core/Transform.h"

namespace {

using namespace engine;
using Client::ObjectReference;
using Client::ObjectReferenceType;
using Client::ReferenceManager;
using Client::Models::Objects::OrientationComponent;

// Checks catalogue records against live scene objects and stage events. The player, the instance
// manifest and the stage table outlive a single test, so the fixture clears them on both sides of
// each one. Markers register during a player step and not when they are created, so tests build
// objects, step, and only then query the ReferenceManager. The store tests feed DataManager raw
// document bytes directly, or raise the authorisation stage to start its fetch.
class SceneRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    Player::Reset();
    Base::InstanceManifest::Clear();
    Base::InitManager<Client::Stage>::Reset();
    Base::InitManager<Client::Stage>::Initialize(Base::InitManager<Client::Stage>::GenerateStages());
    // Edits the table that is already installed, so it has to follow Initialize. at() throws if
    // the generated stages lack OnMapExit.
    Base::InitManager<Client::Stage>::Stages().at(Client::Stage::OnMapExit).Reoccurring = true;
  }
  void TearDown() override {
    Player::Reset();
    Base::InstanceManifest::Clear();
    Base::InitManager<Client::Stage>::Reset();
  }
  // The step lets the manager start before any marker exists, so markers created afterwards have a
  // registry to go to.
  ReferenceManager* MakeManager() {
    auto* m = GameObject::Create("references")->AddComponent<ReferenceManager>();
    Player::Step();
    return m;
  }
  // Type and ID are filled in after AddComponent returns. This works because registration waits
  // for the next player step, which the caller must run.
  ObjectReference* Mark(const char* name, ObjectReferenceType type, const char* id) {
    auto* r = GameObject::Create(name)->AddComponent<ObjectReference>();
    r->Type = type;
    r->ID = id;
    return r;
  }
};

// The tolerance absorbs the float rounding left by world-to-local conversion and by turning Euler
// angles into a rotation and back.
void ExpectNear(const Vector3& a, const Vector3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-3f);
  EXPECT_NEAR(a.y, b.y, 1e-3f);
  EXPECT_NEAR(a.z, b.z, 1e-3f);
}

TEST_F(SceneRecords, PlacementIsAppliedInWorldSpaceAndCapturedBack) {
  auto* parent = GameObject::Create("parent");
  // The parent is moved, turned and scaled so that local and world values differ. Written as a
  // local position, (1, 2, 3) would scale to (2, 4, 6), turn to (6, 4, -2) and land at (16, 4,
  // -2), which the checks below would catch.
  parent->transform()->SetPosition({10, 0, 0});
  parent->transform()->SetEulerAngles({0, 90, 0});
  parent->transform()->SetLocalScale({2, 2, 2});
  auto* car = GameObject::Create("car", parent);

  OrientationComponent o(1, 2, 3, 10, 45, 5, 1.5f, 1, 0.5f);
  o.PopulateTransform(*car);
  ExpectNear(car->transform()->position(), {1, 2, 3});
  ExpectNear(car->transform()->eulerAngles(), {10, 45, 5});
  // Scale is the exception to world space: it is compared with localScale, so the parent's factor
  // of 2 is not divided out.
  ExpectNear(car->transform()->localScale(), {1.5f, 1, 0.5f});

  int updates = 0;
  OrientationComponent captured;
  captured.OnUpdate = [&] { ++updates; };
  captured.Capture(*car);
  // Capture writes position, rotation and scale but notifies once for the whole record.
  EXPECT_EQ(updates, 1);
  ExpectNear(captured.Position, {1, 2, 3});
  ExpectNear(captured.Rotation, {10, 45, 5});
  ExpectNear(captured.Scale, {1.5f, 1, 0.5f});
  ExpectNear(OrientationComponent(*car).Position, {1, 2, 3});
}

TEST_F(SceneRecords, MarkersRegisterWhenTheyStartAndAreFoundByGroupAndId) {
  LogCapture cap;
  auto* refs = MakeManager();
  auto* content = Mark("content", ObjectReferenceType::Content, "CONTENT_0");
  auto* view = Mark("view", ObjectReferenceType::EntrenceViews, "Entrence_0");
  auto* stand = Mark("stand", ObjectReferenceType::none, "Entrence_0");
  // The marker exists but no frame has run since, so the lookup still misses.
  EXPECT_EQ(refs->GetReference(ObjectReferenceType::Content, "CONTENT_0"), nullptr);
  Player::Step();
  EXPECT_TRUE(cap.Has("[REF] <b>CONTENT_0</b> registered"));
  EXPECT_EQ(refs->GetReference(ObjectReferenceType::Content, "CONTENT_0"), content);
  // One id in two groups.
  EXPECT_EQ(refs->GetReference(ObjectReferenceType::EntrenceViews, "Entrence_0"), view);
  // The type is part of the key: view and stand share an ID and each is found under its own group.
  EXPECT_EQ(refs->GetReference(ObjectReferenceType::none, "Entrence_0"), stand);

  cap.Clear();
  EXPECT_EQ(refs->GetReference(ObjectReferenceType::Floor, "FLOOR_0"), nullptr);
  EXPECT_TRUE(cap.Lines().empty());  // a group without registrations is silent
  EXPECT_EQ(refs->GetReference(ObjectReferenceType::Content, "CONTENT_1"), nullptr);
  // The list in the message covers every group, not just the one searched. Entrence_0 therefore
  // appears twice, once for EntrenceViews and once for none.
  EXPECT_TRUE(cap.Has("[REF] can't find CONTENT_1\nREGISTERED IDs:\nCONTENT_0\nEntrence_0\nEntrence_0"));
}

TEST_F(SceneRecords, SecondMarkerWithTheSameIdIsRefused) {
  LogCapture cap;
  auto* refs = MakeManager();
  auto* first = Mark("a", ObjectReferenceType::Floor, "FLOOR_0");
  Mark("b", ObjectReferenceType::Floor, "FLOOR_0");
  // Both markers start in this one step. The first created keeps the ID and the second only causes
  // the error.
  Player::Step();
  EXPECT_TRUE(cap.Has(LogLevel::Error, "[REF] <b>FLOOR_0</b> is already registered in Floor"));
  EXPECT_EQ(refs->GetReference(ObjectReferenceType::Floor, "FLOOR_0"), first);
}

TEST_F(SceneRecords, DestroyedMarkersAndLeavingTheShowroom) {
  auto* refs = MakeManager();
  auto* floor = Mark("floor", ObjectReferenceType::Floor, "FLOOR_0");
  Mark("content", ObjectReferenceType::Content, "CONTENT_0");
  Player::Step();
  // Destruction takes effect without a step, so the next lookup must already treat the registered
  // marker as gone.
  Object::DestroyImmediate(floor->gameObject());
  LogCapture cap;
  EXPECT_EQ(refs->GetReference(ObjectReferenceType::Floor, "FLOOR_0"), nullptr);
  // Unlike a group that never had a registration, Floor has had one, so the miss is logged.
  EXPECT_TRUE(cap.Contains("[REF] can't find FLOOR_0"));

  // A new marker may take the place of a destroyed one.
  auto* again = Mark("floor2", ObjectReferenceType::Floor, "FLOOR_0");
  Player::Step();
  EXPECT_EQ(refs->GetReference(ObjectReferenceType::Floor, "FLOOR_0"), again);

  // Leaving the map empties the registry although the CONTENT_0 object is still alive in the
  // scene. That frees the ID for the next marker, which again needs a step before it can be found.
  Base::InitManager<Client::Stage>::InitializeStage(Client::Stage::OnMapExit);
  EXPECT_EQ(refs->GetReference(ObjectReferenceType::Content, "CONTENT_0"), nullptr);
  auto* next = Mark("next", ObjectReferenceType::Content, "CONTENT_0");
  EXPECT_EQ(refs->GetReference(ObjectReferenceType::Content, "CONTENT_0"), nullptr);
  Player::Step();
  EXPECT_EQ(refs->GetReference(ObjectReferenceType::Content, "CONTENT_0"), next);
}

// Copies the bytes unchanged, so the accented UTF-8 names reach the parser as they are written
// here.
Base::Networking::HTTP::Body Bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST_F(SceneRecords, StoreIsMarkedFetchedWhenBothDocumentsAreRead) {
  const char* binder = R"({"assetBundles": {"Škoda Octavia": "skoda_octavia"}})";
  const char* stock = R"({"Car_Group_Data": [{"fullName": "Škoda Octavia",
                          "Car_Data": [{"car_id": "1", "manufacturer": "Škoda", "model": "Octavia"}]}]})";
  struct Case {
    const char* what;
    const char* binder;
    const char* stock;
    bool fetched;
  };
  const Case cases[] = {
      {"both read", binder, stock, true},
      {"null stock still completes", binder, "null", true},
      {"binder that is not JSON", "{", stock, false},
      {"stock that repeats a car id", binder,
       R"({"Car_Group_Data": [{"Car_Data": [{"car_id": "1"}, {"car_id": "1"}]}]})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own store, so a fetched flag set by an earlier case cannot carry over.
    auto* dm = GameObject::Create("data")->AddComponent<Client::DataManager>();
    int fired = 0;
    // Subscribed before the documents are handed over, because the event is raised inside
    // OnDocumentsFetched.
    dm->OnAllDataFetched.Add([&] { ++fired; });
    LogCapture cap;
    dm->OnDocumentsFetched(Bytes(c.binder), Bytes(c.stock));
    EXPECT_EQ(dm->AllDataFetched(), c.fetched);
    EXPECT_EQ(fired, c.fetched ? 1 : 0);
  }
  auto* dm = GameObject::Create("data")->AddComponent<Client::DataManager>();
  dm->OnDocumentsFetched(Bytes(binder), Bytes(stock));
  // The two documents join on the full name: the binder maps "Škoda Octavia" to skoda_octavia, and
  // the stock group of that name holds car 1. The group is thus found by its asset ID, and car 1
  // leads back to the same asset.
  EXPECT_EQ(dm->GetGroup("skoda_octavia")->fullName, "Škoda Octavia");
  EXPECT_EQ(dm->GetAssetID("1"), "skoda_octavia");
}

TEST_F(SceneRecords, StoreRegistersAndFetchesWhenAuthorised) {
  // Removing the three names first makes the later check meaningful: if they are registered again,
  // creating the store did it.
  for (const char* type : {"Car", "CarConfiguration", "ObjectReference"}) engine::ComponentRegistry::Unregister(type);
  LogCapture cap;
  auto* dm = GameObject::Create("data")->AddComponent<Client::DataManager>();
  // Bundles loaded from now on can name the catalogue's components.
  for (const char* type : {"Car", "CarConfiguration", "ObjectReference"})
    EXPECT_TRUE(engine::ComponentRegistry::IsRegistered(type)) << type;
  // Registration of the components is expected before this step, the store's entry in the hub only
  // after it.
  Player::Step();
  EXPECT_EQ(Client::C::DataManager(), dm);
  // Without the network facade the fetch reports it and the store stays unfetched.
  Base::InitManager<Client::Stage>::InitializeStage(Client::Stage::OnAuthorized);
  EXPECT_TRUE(cap.Has(LogLevel::Error, "[HUB] NetworkingManager is null!"));
  EXPECT_FALSE(dm->AllDataFetched());
}

}  // namespace
