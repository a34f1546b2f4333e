/*
 * Runs RemoteConfig against the suite's devserver and against a closed port, checking which origin
 * a fetch reports and which values can be read afterwards. The fixture gives each test a cache
 * path of its own, and objects built on that path one after another play the part of successive
 * program starts. After fetching, the tests pump the main-thread queue until the completion
 * handler has run.
 */
#include <optional>

#include "platform/core/Log.h"
#include "platform/net/RemoteConfig.h"
#include "platform/storage/Storage.h"
#include "tests/platform/net/NetTestSupport.h"

using namespace engine;
using namespace nettest;

namespace {

class RemoteConfigTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    // The content folder is shared by the whole suite, so the random name keeps one test's kept
    // answer out of the next test's start.
    cacheFile = (content / ("cache-" + std::to_string(std::random_device()()) + "/remote-config.json")).string();
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(fs::path(cacheFile).parent_path(), ec);
  }
  // Fetches once and returns the completion's origin (nothing when no completion came).
  static std::optional<ConfigOrigin> FetchOnce(RemoteConfig& config) {
    std::optional<ConfigOrigin> origin;
    auto token = config.FetchCompleted.Add([&](const ConfigResponse& r) { origin = r.requestOrigin; });
    config.Fetch();
    PumpUntil([&] { return origin.has_value(); });
    // The handler refers to the local origin, so it has to go before this returns; after a
    // timed-out wait, a late completion would write to a dead variable.
    config.FetchCompleted.Remove(token);
    return origin;
  }
  std::string Unreachable() const { return "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/remote-config"; }

  std::string cacheFile;
};

TEST_F(RemoteConfigTest, DefaultThenRemoteThenCachedOnTheNextStart) {
  {
    RemoteConfig config(Unreachable(), cacheFile);
    EXPECT_EQ(config.Origin(), ConfigOrigin::Default);
    LogCapture cap;
    // A failed fetch still completes. With no cache it reports Default, which differs from the
    // empty optional of a completion that never came.
    EXPECT_EQ(FetchOnce(config), ConfigOrigin::Default);
    EXPECT_TRUE(cap.Contains("[CFG] configuration fetch failed"));
    EXPECT_EQ(config.GetString("ShowroomID", "fallback"), "fallback");
  }
  {
    RemoteConfig config(Url("remote-config"), cacheFile);
    config.SetEnvironmentID("staging env");
    EXPECT_EQ(FetchOnce(config), ConfigOrigin::Remote);
    // The content file holds "x" here, but the answer is expected to carry the devserver's own
    // address.
    EXPECT_EQ(config.GetString("ServerIP"), server->BaseUrl());
    EXPECT_EQ(config.GetString("ShowroomID"), "sr1");
    EXPECT_EQ(config.GetString("CompanyID", "none"), "none");
    auto records = server->Requests();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().query, "environment=staging%20env");
  }
  // Next start: the kept answer is there before any fetch, and a failing fetch reports it.
  server->AddFault({.pathPrefix = "/remote-config", .status = 500});
  RemoteConfig config(Url("remote-config"), cacheFile);
  // Checked before any fetch, so the values can only come from the file the previous object kept.
  EXPECT_EQ(config.Origin(), ConfigOrigin::Cached);
  EXPECT_EQ(config.GetString("ShowroomID"), "sr1");
  EXPECT_EQ(FetchOnce(config), ConfigOrigin::Cached);
  EXPECT_EQ(config.GetString("ServerIP"), server->BaseUrl());
}

TEST_F(RemoteConfigTest, UnusableAnswersKeepTheValuesInUse) {
  WriteFile(cacheFile, "[1, 2, 3]");  // a broken cache is ignored
  RemoteConfig config(Url("remote-config"), cacheFile);
  EXPECT_EQ(config.Origin(), ConfigOrigin::Default);
  EXPECT_EQ(FetchOnce(config), ConfigOrigin::Remote);

  // Five bytes of the JSON object cannot be parsed. The same object then reports Cached instead of
  // Remote, and keeps its values.
  server->AddFault({.pathPrefix = "/remote-config", .times = 1, .cutAfterBytes = 5});
  EXPECT_EQ(FetchOnce(config), ConfigOrigin::Cached);
  EXPECT_EQ(config.GetString("ShowroomID"), "sr1");
}

// The start-up refetches from inside the completion when the answer lacks a server address.
TEST_F(RemoteConfigTest, FetchingAgainFromTheCompletion) {
  RemoteConfig config(Url("remote-config"), cacheFile);
  int completions = 0;
  config.FetchCompleted.Add([&](const ConfigResponse&) {
    if (++completions < 3) config.Fetch();
  });
  config.Fetch();
  // Completions 1 and 2 each start another fetch and the third does not, which makes three
  // requests in all.
  ASSERT_TRUE(PumpUntil([&] { return completions == 3 && !config.IsFetching(); }));
  EXPECT_EQ(server->Requests().size(), 3u);
}

}  // namespace
