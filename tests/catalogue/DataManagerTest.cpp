// The stock store against the development server over loopback: the binder and the stock are
// fetched one after the other once the session is authorised, indexed, and announced.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "catalogue/DataManager.h"
#include "core/Hub.h"
#include "core/InitManager.h"
#include "net/EventManager.h"
#include "net/NetworkingManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/Player.h"
#include "platform/storage/Storage.h"
#include "tests/support/DevServerFixture.h"
#include "tools/devserver/DevServer.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;
using Client::DataManager;
using Init = Base::InitManager<Client::Stage>;

// Runs DataManager with its real networking components against a server in the same process. The
// fixture writes the binder and stock files, starts the server, builds the services and gives the
// request manager a token from that server. A test then enters the OnAuthorized stage, which sets
// off the requests, and steps frames by hand until a condition holds. The engine state is shared
// by the process, so it is reset on both sides of each test.
constexpr const char* kBinder = R"({"assetBundles": {"Škoda Octavia": "skoda_octavia"},
  "car360": {}, "car360Updated": {"1002": {"Name": "pano_1002", "Rotace": 90}}})";
// Only the Octavia group has a bundle in kBinder, hence two unique groups but one asset group in
// the log.
constexpr const char* kStock = R"({"Car_Group_Data": [
  {"fullName": "Škoda Octavia", "brand": "Škoda", "Car_Data": [
    {"car_id": "1001", "manufacturer": "Škoda", "model": "Octavia"},
    {"car_id": "1002", "manufacturer": "Škoda", "model": "Octavia"}]},
  {"fullName": "BMW X5", "brand": "BMW", "Car_Data": [
    {"car_id": "2001", "manufacturer": "BMW", "model": "X5"}]}]})";

using testsupport::WriteFile;

class StockFetch : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The random number keeps test runs that overlap on one machine from sharing a folder.
    root = fs::temp_directory_path() / ("vellmora-stock-" + std::to_string(std::random_device()()));
  }
  static void TearDownTestSuite() {
    // The server goes first because it serves files from the folder about to be removed. The
    // error_code overload keeps a failed removal from throwing.
    server.reset();
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  void SetUp() override {
    // Each test gets its own content folder and cache, so cached copies never cross tests.
    content = root / ("content-" + std::to_string(++counter));
    WriteFile(content / "binder.json", kBinder);
    WriteFile(content / "media" / "carData", kStock);
    // Assigning here destroys any server left from an earlier SetUp before the new one starts,
    // which matters to the test that calls SetUp itself.
    server = std::make_unique<devserver::DevServer>(devserver::Options{.contentDir = content});
    ASSERT_TRUE(server->Start());
    Storage::SetRoot((root / ("cache-" + std::to_string(counter))).string());

    // The calls from here to Init::Initialize clear state that outlives a test, and the stages
    // must be registered before a test can enter OnAuthorized.
    MainThread::SetCurrentAsMain();
    Player::Reset();
    Base::InstanceManifest::Clear();
    Init::Reset();
    Init::Initialize(Init::GenerateStages());

    auto* services = GameObject::Create("services");
    events = services->AddComponent<Base::Networking::EventManager>();
    // The same 0.05 that StepUntil passes to Player::Step for each frame.
    events->queueSolveSpeed = 0.05f;
    services->AddComponent<Client::NetworkingManager>();
    data = services->AddComponent<DataManager>();
    // The base address and the token both come from this server instance, so this must follow
    // Start and be repeated whenever the server is replaced.
    events->Initialize(server->BaseUrl());
    events->RequestManager()->Headers =
        std::vector<Base::Networking::HTTP::Parameter>{{"Authorization", "Bearer " + server->IssueToken()}};
    events->RequestManager()->UpdateHedars();
    Player::Step();
  }
  // The engine objects are cleared while the server still exists. One test calls this itself and
  // the framework then calls it again, so each step has to bear being run twice.
  void TearDown() override {
    Player::Reset();
    Base::InstanceManifest::Clear();
    Init::Reset();
    server.reset();
  }

  // Steps frames (the queue's pump runs on scaled time) while the network works in real time.
  static bool StepUntil(const std::function<bool()>& done, double seconds = 10) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the clock, so one that already holds returns true without
    // stepping a frame. The limit is in real seconds, whereas each turn adds 0.05 of game time:
    // twenty turns make one game second but may take only a little over 20 ms.
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      Player::Step(0.05f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // Lists the requests in the order the server recorded them and adds the question mark only when
  // there is a query.
  std::vector<std::string> Paths() const {
    std::vector<std::string> out;
    for (const auto& r : server->Requests()) out.push_back(r.path + (r.query.empty() ? "" : "?" + r.query));
    return out;
  }

  static inline fs::path root;
  static inline int counter = 0;
  static inline std::unique_ptr<devserver::DevServer> server;
  fs::path content;
  // Borrowed pointers to components that belong to the services object; each SetUp assigns them
  // anew.
  Base::Networking::EventManager* events = nullptr;
  DataManager* data = nullptr;
};

TEST_F(StockFetch, AuthorisationFetchesBinderThenStockAndIndexesThem) {
  EXPECT_EQ(Client::C::DataManager(), data);
  int fired = 0;
  // Subscribed before the stage is entered, so the announcement cannot be missed.
  data->OnAllDataFetched.Add([&] {
    ++fired;
    // Listeners find the indexes complete.
    EXPECT_NE(Client::C::DataManager()->GetCarData("2001"), nullptr);
  });
  LogCapture cap;
  Init::InitializeStage(Client::Stage::OnAuthorized);
  ASSERT_TRUE(StepUntil([&] { return data->AllDataFetched(); }));
  EXPECT_EQ(fired, 1);

  const auto paths = Paths();
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0], "/api/cars/cardata/bind-data");
  // rfind with position 0 tests for a prefix, which leaves room for further query parameters after
  // the name.
  EXPECT_EQ(paths[1].rfind("/api/cars/media?name=carData", 0), 0u) << paths[1];

  EXPECT_EQ(data->GetGroup("skoda_octavia")->fullName, "Škoda Octavia");
  EXPECT_EQ(data->GetAssetID("1001"), "skoda_octavia");
  EXPECT_EQ(data->GetAllBrands(), (std::vector<std::string>{"Škoda", "BMW"}));
  Client::Models::Data::Car360 pano;
  EXPECT_TRUE(data->TryGet360("1002", pano));
  // The panorama is found although car360 is empty in this binder: TryGet360 takes it from
  // car360Updated, while the logged 360 count stays 0.
  EXPECT_EQ(pano.Rotace, 90);
  EXPECT_TRUE(cap.Has("[DATA] unique groups: 2, asset groups: 1"));
  EXPECT_TRUE(cap.Contains("[DATA] Binder| Assets: 1, 360: 0\n"));

  // Nothing more is asked for: the store is filled once.
  Player::StepFrames(10, 0.05f);
  // Ten further frames bring neither another request nor a second announcement.
  EXPECT_EQ(server->Requests().size(), 2u);
  EXPECT_EQ(fired, 1);
}

TEST_F(StockFetch, FailedRequestsLogAndLeaveTheStoreUnfetched) {
  struct Case {
    const char* what;
    std::string pathPrefix;
    std::string log;
  };
  const Case cases[] = {
      {"binder", "/api/cars/cardata/bind-data", "[DATA] binder request failed"},
      {"stock", "/api/cars/media", "[DATA] media request carData failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The fixture has already been set up once; each case sets it up again to get a new server, an
    // empty cache and a fresh DataManager. The fault is added afterwards because it belongs to the
    // new server.
    SetUp();
    server->AddFault({.pathPrefix = c.pathPrefix, .status = 500});
    int fired = 0;
    data->OnAllDataFetched.Add([&] { ++fired; });
    LogCapture cap;
    Init::InitializeStage(Client::Stage::OnAuthorized);
    // No event announces a failure, so the log line serves as the sign that the request has ended.
    // The extra frames that follow give a wrong, late announcement the chance to show itself.
    ASSERT_TRUE(StepUntil([&] { return cap.Contains(c.log); }));
    Player::StepFrames(10, 0.05f);
    EXPECT_FALSE(data->AllDataFetched());
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(data->GetAllGroups().empty());
    TearDown();
  }
}

TEST_F(StockFetch, StockWithARepeatedKeyKeepsTheIndexesBuiltBeforeIt) {
  // Replaces the fixture's stock before the stage is entered, so this is the version that gets
  // fetched. The two groups differ in name and make, and only the car id "1" is repeated.
  WriteFile(content / "media" / "carData", R"({"Car_Group_Data": [
    {"fullName": "Škoda Octavia", "Car_Data": [{"car_id": "1", "manufacturer": "Škoda"}]},
    {"fullName": "BMW X5", "Car_Data": [{"car_id": "1", "manufacturer": "BMW"}]}]})");
  int fired = 0;
  data->OnAllDataFetched.Add([&] { ++fired; });
  LogCapture cap;
  Init::InitializeStage(Client::Stage::OnAuthorized);
  ASSERT_TRUE(StepUntil([&] { return cap.Contains("[DATA] allCars repeats the key"); }));
  // Partly filled indexes do not count as fetched: the flag stays false and listeners are not
  // called, although groups and brands can already be queried.
  EXPECT_FALSE(data->AllDataFetched());
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(data->GetAllGroups().size(), 2u);
  EXPECT_EQ(data->GetAllBrands().size(), 2u);
  EXPECT_NE(data->GetGroup("skoda_octavia"), nullptr);
  // Even the first car with the id is not found, since the car index is left empty when a key
  // repeats.
  EXPECT_EQ(data->GetCarData("1"), nullptr);
}

}  // namespace
