// Start-up over the network: the remote configuration, the session request and the token that
// every later request carries, with the application's own main scene against the devserver.
#include <httplib.h>

#include "app/Scenes.h"
#include "core/InitManager.h"
#include "net/CacheManager.h"
#include "platform/core/Scene.h"
#include "platform/net/RemoteConfig.h"
#include "startup/Authorization.h"
#include "startup/ConfigManager.h"
#include "startup/Deployment.h"
#include "startup/PlatformManager.h"
#include "tests/net/NetFixture.h"
#include "tests/support/AppReset.h"

using namespace nettest;
using Base::Cache::CacheManager;
using Client::ConfigManager;
using Client::Stage;
using Stages = Base::InitManager<Stage>;

namespace {

// Each test runs the start-up in one process against a devserver shared by the suite. SetUp gives
// it an empty storage folder, so no token from another test is found, and TearDown puts the
// process-wide settings back.
class NetworkStartup : public testsupport::DevServerSuite {
 public:
  // The tests read ShowroomID and CompanyID back as written here, but not "ServerIP": the
  // configuration they receive holds server->BaseUrl() in place of "x".
  static void SetUpTestSuite() {
    StartServer("startup-content", [](const fs::path& content) {
      WriteFile(content / "remote-config.json", R"({"ServerIP": "x", "ShowroomID": "sr1", "CompanyID": "c1"})");
      WriteFile(content / "binder.json", R"({"binder": []})");
    });
  }
  static void TearDownTestSuite() { StopServer(); }

  // The storage roots must point into the fresh folder before a test touches the token or starts
  // the app, and the scenes must be registered before RunStartup can load the main one by name.
  // The remote configuration's address depends on the running server, so it is set per test.
  void SetUp() override {
    setenv("VELLMORA_CREDENTIALS", "file", 1);
    DevServerSuite::SetUp();
    folder = FreshFolder("startup");
    engine::Storage::SetRoot((folder / "cache").string());
    engine::Storage::SetDataRoot((folder / "data").string());
    Forget();
    engine::RemoteConfig::Shared().SetAddress(server->BaseUrl() + "remote-config");
    // This setting is process-wide. EndAppTest restores the default, so a test that skips the
    // inherited TearDown would pass this pacing on to the next one.
    Client::Deployment::QueueSolveSpeed = 0.02f;
    app::RegisterScenes();
  }
  void TearDown() override { testsupport::EndAppTest(folder); }
  // Everything a process keeps between runs of the start-up, except the stored token.
  static void Forget() { testsupport::ForgetAppState(); }
  // Loads the main scene and steps until the session is granted or refused.
  static bool RunStartup(engine::LogCapture& cap) {
    // An EXPECT, since gtest's fatal ASSERT macros cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(engine::SceneManager::LoadSceneNow(app::kMainSceneName));
    // Waiting for either outcome lets a refusal end the wait at once instead of using up the time
    // limit. The second check then turns that refusal into false. The capture must be new for each
    // run, or an old "UNAUTHORIZED" line would end the wait too early.
    return StepUntil([&] { return Platform::PlatformManager::IsAuthorized() || cap.Contains("UNAUTHORIZED"); }) &&
           Platform::PlatformManager::IsAuthorized();
  }
  // Returns the latest session request. With none recorded the test is marked as failed and an
  // empty record comes back, so that back() is not called on an empty list.
  static devserver::RequestRecord SessionRequest() {
    auto seen = RequestsTo(*server, "/api/session/cookie");
    EXPECT_FALSE(seen.empty());
    return seen.empty() ? devserver::RequestRecord{} : seen.back();
  }

  fs::path folder;
};

TEST_F(NetworkStartup, AFirstRunSendsTheDeviceHeadersAndLaterRequestsCarryTheNewToken) {
  engine::LogCapture cap;
  ASSERT_TRUE(RunStartup(cap));
  EXPECT_TRUE(cap.Contains("[EXE] <b>Run</b> OnAuthorized"));
  auto session = SessionRequest();
  // Empty on desktop players (the devserver's HTTP parser drops a header with an empty value).
  EXPECT_EQ(HeaderOf(session, "device-platform").value_or(""), "");
  // The first run has no stored token, so the request has to go out without an "Authorization"
  // header at all.
  EXPECT_EQ(HeaderOf(session, "device-developer"), "1");
  EXPECT_FALSE(HeaderOf(session, "Authorization"));
  ASSERT_TRUE(ConfigManager::Current);
  EXPECT_EQ(ConfigManager::Current->ServerURL, server->BaseUrl());
  EXPECT_EQ(ConfigManager::Current->CompanyID, "c1");
  EXPECT_EQ(Base::B::EventManager()->BaseURL(), server->BaseUrl());

  // Taken from the cache, not from the answer, so the checks below also prove that the granted
  // token was stored.
  const std::string token = CacheManager::Token();
  ASSERT_FALSE(token.empty());
  Outcome o;
  Client::C::NetworkingManager()->GET("api/cars/cardata/bind-data", o.Success(), o.Fail());
  ASSERT_TRUE(StepUntil([&] { return o.calls() > 0; }));
  EXPECT_EQ(o.successes, 1);  // the server knows the token
  EXPECT_EQ(HeaderOf(RequestsTo(*server, "/api/cars/cardata/bind-data").at(0), "Authorization"), "Bearer " + token);
  // The token is a credential: no line logged during the start-up or the request may contain it.
  for (const auto& line : cap.Texts()) EXPECT_EQ(line.find(token), std::string::npos) << line;

  // The next start sends the stored token as the old one and stores the new one.
  Forget();
  // SessionRequest takes the last record. Without this clearing, a second start that sent nothing
  // would be judged by the first run's request.
  server->ClearRequests();
  engine::LogCapture again;
  ASSERT_TRUE(RunStartup(again));
  EXPECT_EQ(HeaderOf(SessionRequest(), "Authorization"), "Bearer " + token);
  // The server grants a different token at each start, and the new one must replace the one just
  // sent.
  EXPECT_NE(CacheManager::Token(), token);
  EXPECT_FALSE(CacheManager::Token().empty());
}

TEST_F(NetworkStartup, AStoredTokenOfWhiteSpaceIsNotSent) {
  // Stored after SetUp has chosen the fresh folder and before the start, so the start-up finds it
  // as if an earlier run had left it. Spaces and a tab count as no token.
  CacheManager::SetToken("  \t ");
  engine::LogCapture cap;
  ASSERT_TRUE(RunStartup(cap));
  EXPECT_FALSE(HeaderOf(SessionRequest(), "Authorization"));
}

// Both ways to be refused end in the same state: "UNAUTHORIZED" logged, OnAuthorized not run and
// no token stored. They differ in the retries: an answer without the header is final after one
// request, while a server error is tried fifty times.
TEST_F(NetworkStartup, ARefusedSessionStopsStartUp) {
  struct Case {
    const char* name;
    devserver::FaultRule fault;
    // With nullptr only the closing "UNAUTHORIZED" is checked.
    const char* line;  // logged before "UNAUTHORIZED"
    size_t attempts;
  };
  const Case cases[] = {
      // An answer of 200 without the header.
      {"no header", {.pathPrefix = "/api/session", .status = 200}, "Authorization is not included in headers!", 1},
      {"server error", {.pathPrefix = "/api/session", .status = 500}, nullptr, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a forgotten app, no fault rules and no recorded requests. Otherwise
    // the first case's rule would still stand beside the second's, and its request would be
    // counted among the fifty.
    Forget();
    server->ClearFaults();
    server->ClearRequests();
    server->AddFault(c.fault);
    engine::LogCapture cap;
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow(app::kMainSceneName));
    // A quick clock: fifty attempts pass in a moment.
    ASSERT_TRUE(StepUntil([&] { return cap.Contains("UNAUTHORIZED"); }, 10, 0.05f));
    // Steps on after the refusal, so that a late retry or a late stage run would show up in the
    // checks below.
    StepFor(0.1);
    EXPECT_TRUE(cap.Has(engine::LogLevel::Error, "UNAUTHORIZED"));
    if (c.line) {
      EXPECT_TRUE(cap.Has(engine::LogLevel::Error, c.line));
    }
    EXPECT_FALSE(Platform::PlatformManager::IsAuthorized());
    EXPECT_FALSE(cap.Contains("<b>Run</b> OnAuthorized"));
    EXPECT_EQ(RequestsTo(*server, "/api/session/cookie").size(), c.attempts);
    EXPECT_EQ(CacheManager::Token(), "");
  }
}

// A backend whose session answer carries a chosen "Authorization" header.
class SessionHeaderServer {
 public:
  // The handler keeps its own copy of the header, because it runs later on the server's thread.
  // With nullopt the answer is 200 without the header. The constructor returns only once the
  // server is running, so requests can be sent at once and the destructor's stop() meets a running
  // server.
  explicit SessionHeaderServer(std::optional<std::string> header) {
    server_.Get("/api/session/cookie", [header](const httplib::Request&, httplib::Response& res) {
      if (header) res.set_header("Authorization", *header);
      res.set_content("{}", "application/json");
    });
    server_.set_keep_alive_max_count(1);  // stops at once, with no idle connection to wait for
    // Binding comes before the thread starts, so the port the system picked is known to BaseUrl()
    // as soon as the constructor returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    // listen_after_bind() blocks until stop(), so it needs a thread of its own.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~SessionHeaderServer() {
    // stop() makes the listening call return. Only then can join() finish, and the join is needed
    // because destroying a joinable std::thread ends the program.
    server_.stop();
    thread_.join();
  }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// Seven is the length of "Bearer " with its space. "Basic::abc" also loses seven characters and
// leaves "abc". "1234567" leaves nothing and is invalid, as is the shorter "Bearer". The error
// shows one asterisk per character in place of the value, and a header of spaces counts as
// missing.
TEST_F(NetworkStartup, TheSessionTokenIsTheHeaderWithoutItsFirstSevenCharacters) {
  struct Case {
    std::optional<std::string> header;
    bool success;
    const char* token;
    const char* error;
  };
  const Case cases[] = {
      {"Bearer tok123", true, "tok123", nullptr},
      {"Basic::abc", true, "abc", nullptr},  // the prefix is not inspected
      {"Bearer x", true, "x", nullptr},
      {"1234567", false, "", "Authorization is invalid: *******"},
      {"Bearer", false, "", "Authorization is invalid: ******"},
      {std::nullopt, false, "", "Authorization is not included in headers!"},
      {"   ", false, "", "Authorization is not included in headers!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header.value_or("(no header)"));
    Forget();
    SessionHeaderServer backend(c.header);
    // A request queue on its own, without the main scene, so that only Authorize handles the
    // answer.
    auto* go = engine::GameObject::Create("Network");
    auto* queue = go->AddComponent<Base::Networking::EventManager>();
    queue->queueSolveSpeed = 0.02f;
    queue->Initialize(backend.BaseUrl());
    engine::LogCapture cap;
    int calls = 0;
    bool success = false;
    // This start value differs from each expected token, so the failing cases prove that the
    // callback really passed an empty string.
    std::string token = "unset";
    Platform::Authorization::Authorize(queue, "", false, [&](bool ok, const std::string& t) {
      ++calls;
      success = ok;
      token = t;
    });
    ASSERT_TRUE(StepUntil([&] { return calls > 0; }, 5, 0.05f));
    // The callback must have come exactly once, on success and on failure alike.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(success, c.success);
    EXPECT_EQ(token, c.token);
    if (c.error) {
      EXPECT_TRUE(cap.Has(engine::LogLevel::Error, c.error));
    }
  }
}

// Drives ConfigManager without loading the main scene. The stages are therefore generated by hand,
// and configLoaded counts the runs of OnConfigLoaded.
class RemoteConfiguration : public NetworkStartup {
 public:
  void SetUp() override {
    NetworkStartup::SetUp();
    Stages::Initialize(Stages::GenerateStages());
    // The callback holds a pointer to this test object. The inherited TearDown resets the stages
    // before the object is gone.
    Stages::AddFunction([this] { ++configLoaded; }, Stage::OnConfigLoaded);
  }
  int configLoaded = 0;
};

// The first fetch plus fifty-one refetches make 52 requests, each logging the empty address once.
// After the last one the failure is logged a single time and OnConfigLoaded does not run, though
// Current is set and holds empty values.
TEST_F(RemoteConfiguration, EmptyServerAddressesAreRefetchedFiftyOneTimesAtMost) {
  // The fault answers a JSON object without "ServerIP".
  server->AddFault({.pathPrefix = "/remote-config", .status = 200});
  engine::LogCapture cap;
  ConfigManager::FetchConfig();
  ASSERT_TRUE(StepUntil([&] { return cap.Contains("CAN'T FETCH CONFIG"); }));
  // Gives a fifty-third request time to appear before counting.
  StepFor(0.1);
  EXPECT_EQ(cap.Count("Empty server ip"), 52u);
  EXPECT_EQ(cap.Count("CAN'T FETCH CONFIG"), 1u);
  EXPECT_EQ(RequestsTo(*server, "/remote-config").size(), 52u);
  EXPECT_EQ(configLoaded, 0);
  ASSERT_TRUE(ConfigManager::Current);
  EXPECT_EQ(ConfigManager::Current->ServerURL, "");
  EXPECT_EQ(ConfigManager::Current->ShowroomID, "");  // a missing key is empty, not the initial value
}

TEST_F(RemoteConfiguration, AnAddressAfterEmptyAnswersLoadsTheConfiguration) {
  // The rule answers three times, then the real file is served: three empty answers, three
  // retries, and the fourth request brings the address.
  server->AddFault({.pathPrefix = "/remote-config", .status = 200, .times = 3});
  engine::LogCapture cap;
  ConfigManager::FetchConfig();
  ASSERT_TRUE(StepUntil([&] { return configLoaded > 0; }));
  StepFor(0.1);
  EXPECT_EQ(configLoaded, 1);
  EXPECT_EQ(cap.Count("Empty server ip"), 3u);
  EXPECT_EQ(ConfigManager::currentRetries, 3);
  EXPECT_EQ(ConfigManager::Current->ServerURL, server->BaseUrl());
  EXPECT_EQ(ConfigManager::Current->ShowroomID, "sr1");
}

TEST_F(RemoteConfiguration, ValuesCachedFromAnEarlierRunAreIgnored) {
  auto& service = engine::RemoteConfig::Shared();
  std::vector<engine::ConfigOrigin> origins;
  auto listener =
      service.FetchCompleted.Add([&](const engine::ConfigResponse& r) { origins.push_back(r.requestOrigin); });
  // Fetched through the service and not through ConfigManager, so Current is still unset when the
  // second fetch begins.
  service.Fetch();  // a good answer, kept for the next start
  ASSERT_TRUE(StepUntil([&] { return origins.size() == 1; }));
  ASSERT_EQ(origins[0], engine::ConfigOrigin::Remote);

  service.SetAddress("http://127.0.0.1:1/remote-config");  // nothing listens there
  ConfigManager::FetchConfig();
  ASSERT_TRUE(StepUntil([&] { return origins.size() == 2; }));
  // The service is shared and outlives the test, while the listener refers to the local vector.
  service.FetchCompleted.Remove(listener);
  EXPECT_EQ(origins[1], engine::ConfigOrigin::Cached);
  EXPECT_EQ(service.GetString("ServerIP"), server->BaseUrl());  // a valid address, yet ...
  // The cached address is usable, so it is the origin of the answer, not an empty value, that
  // keeps the configuration from loading.
  EXPECT_FALSE(ConfigManager::Current);
  EXPECT_EQ(configLoaded, 0);
}

}  // namespace
