// The request queue: pacing, the validators' retries and count-down, rate limiting and
// cancellation.
#include "tests/net/NetFixture.h"

using namespace nettest;
using namespace Base::Networking;
using HTTP::Status;

namespace {

using Queue = NetFixture;

const std::string kBinder = "api/cars/cardata/bind-data";

TEST_F(Queue, OneSendPerPumpRunAndNeverMoreThanTheLimitInFlight) {
  // Every answer stalls, so requests stay in flight until they are cancelled.
  server->AddFault({.pathPrefix = "/api/cars/cardata", .stallAfterBytes = 0});
  queue->queueSolveSpeed = 0.1f;
  engine::Player::Step(0.05f);  // the pump's first run, on an empty queue; it now waits 0.1 s
  int callbacks = 0;
  auto count = [&](auto&&...) { ++callbacks; };
  std::vector<EventManager::CancleRequest> cancels;
  for (int i = 0; i < 10; ++i) cancels.push_back(queue->Get(kBinder, nullptr, Quick(3, 1000), count, count, {}));
  EXPECT_EQ(queue->QueueCount(), 10);

  // A frame a little longer than the period runs the pump exactly once.
  const float frame = 0.1001f;
  for (int run = 1; run <= 8; ++run) {
    engine::Player::Step(frame);
    EXPECT_EQ(HTTP::Request::ConcurrentRequests(), std::min(run, 5)) << "after pump run " << run;
    EXPECT_EQ(queue->QueueCount(), std::max(10 - run, 5)) << "after pump run " << run;
  }
  EXPECT_TRUE(StepUntil([&] { return RequestsTo(*server, "/" + kBinder).size() == 5; }, 5, frame));

  // A request cancelled in flight is aborted at its next poll, without a callback, and frees its
  // place for the next one.
  cancels[0]();
  ASSERT_TRUE(StepUntil([&] { return queue->QueueCount() == 4; }, 5, frame));
  EXPECT_EQ(HTTP::Request::ConcurrentRequests(), 5);
  // The request sent in its place reaches the server before everything is cancelled.
  EXPECT_TRUE(StepUntil([&] { return RequestsTo(*server, "/" + kBinder).size() == 6; }, 5, frame));
  for (auto& cancel : cancels) cancel();
  ASSERT_TRUE(
      StepUntil([&] { return queue->QueueCount() == 0 && HTTP::Request::ConcurrentRequests() == 0; }, 5, frame));
  StepFor(0.1);
  EXPECT_EQ(callbacks, 0);
  EXPECT_EQ(RequestsTo(*server, "/" + kBinder).size(), 6u);
}

TEST_F(Queue, ACancelledQueuedRequestIsSkippedWithoutUsingUpTheRun) {
  queue->queueSolveSpeed = 0.1f;
  Outcome first, second;
  auto cancel = queue->Get(kBinder + "?n=1", nullptr, nullptr, first.Success(), first.Fail(), {});
  queue->Get(kBinder + "?n=2", nullptr, nullptr, second.Success(), second.Fail(), {});
  cancel();
  engine::Player::Step(0.1001f);
  EXPECT_EQ(queue->QueueCount(), 0);
  EXPECT_EQ(HTTP::Request::ConcurrentRequests(), 1);
  ASSERT_TRUE(StepUntil([&] { return second.calls() > 0; }));
  StepFor(0.1);
  EXPECT_EQ(first.calls(), 0);
  EXPECT_EQ(second.successes, 1);
  auto seen = RequestsTo(*server, "/" + kBinder);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].query, "n=2");
}

TEST_F(Queue, FailuresCountDownAndRateLimitsDoNot) {
  struct Case {
    const char* name;
    std::vector<devserver::FaultRule> faults;
    int sends, successes, failures;
    Status status;
    int retriesLeft;
  };
  const Case cases[] = {
      {"500 always", {{.pathPrefix = "/api/cars", .status = 500}}, 3, 0, 1, Status::InternalServerError, 0},
      {"no answer", {{.pathPrefix = "/api/cars", .drop = true}}, 3, 0, 1, Status::errorKyvo, 0},
      {"304 on an API call", {{.pathPrefix = "/api/cars", .status = 304}}, 3, 0, 1, Status::NotModified, 0},
      {"500 once", {{.pathPrefix = "/api/cars", .status = 500, .times = 1}}, 2, 1, 0, Status::unknown, 2},
      {"429 twice", {{.pathPrefix = "/api/cars", .status = 429, .times = 2}}, 3, 1, 0, Status::unknown, 3},
      {"429 then 500s",
       {{.pathPrefix = "/api/cars", .status = 429, .times = 4}, {.pathPrefix = "/api/cars", .status = 500}},
       7,
       0,
       1,
       Status::InternalServerError,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server->ClearFaults();
    server->ClearRequests();
    for (auto& f : c.faults) server->AddFault(f);
    Outcome o;
    // A fast clock (polls every few frames); no stall watch in the way.
    auto controls = Quick(3, 1000);
    queue->Get(kBinder, nullptr, controls, o.Success(), o.Fail(), {});
    ASSERT_TRUE(StepUntil([&] { return o.calls() > 0; }, 5, 0.05f));
    StepFor(0.15);  // nothing more arrives
    EXPECT_EQ(o.successes, c.successes);
    EXPECT_EQ(o.failures, c.failures);
    if (c.failures) {
      EXPECT_EQ(o.status, c.status);
    }
    EXPECT_EQ(controls->RetryCount, c.retriesLeft);
    EXPECT_EQ(static_cast<int>(RequestsTo(*server, "/" + kBinder).size()), c.sends);
  }
}

TEST_F(Queue, RetryAfterIsWaitedOutAndCappedAtAMinute) {
  struct Case {
    int retryAfter;
    float quiet;  // seconds during which the retry must not be sent
    float by;     // ... and by when it must have been
  };
  for (Case c : {Case{1, 0.9f, 1.2f}, Case{3600, 59.5f, 61.0f}}) {
    SCOPED_TRACE(c.retryAfter);
    server->ClearFaults();
    server->ClearRequests();
    server->AddFault({.pathPrefix = "/api/cars", .status = 429, .times = 1, .retryAfter = c.retryAfter});
    engine::LogCapture cap;
    Outcome o;
    auto controls = Quick();
    queue->Get(kBinder, nullptr, controls, o.Success(), o.Fail(), {});
    ASSERT_TRUE(StepUntil([&] { return cap.Contains("code:TooManyRequests"); }));
    // The manual clock makes the wait exact and cheap: leap through it in coarse frames.
    for (int i = 0; i < 10; ++i) engine::Player::Step(c.quiet / 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a retry sent by now would be seen
    EXPECT_EQ(RequestsTo(*server, "/" + kBinder).size(), 1u);
    EXPECT_EQ(HTTP::Request::ConcurrentRequests(), 0);
    EXPECT_EQ(o.calls(), 0);
    for (float t = c.quiet; t < c.by; t += 0.05f) engine::Player::Step(0.05f);
    ASSERT_TRUE(StepUntil([&] { return o.calls() > 0; }));
    EXPECT_EQ(o.successes, 1);
    EXPECT_EQ(controls->RetryCount, 3);
    EXPECT_EQ(RequestsTo(*server, "/" + kBinder).size(), 2u);
  }
}

TEST_F(Queue, CancellingAfterAFailedAttemptEndsTheRetriesSilently) {
  server->AddFault({.pathPrefix = "/api/cars", .status = 500, .times = 1});
  engine::LogCapture cap;
  Outcome o;
  auto cancel = queue->Get(kBinder, nullptr, nullptr, o.Success(), o.Fail(), {});
  ASSERT_TRUE(StepUntil([&] { return cap.Contains("code:InternalServerError"); }));
  EXPECT_EQ(queue->QueueCount(), 1);  // the retry waits
  cancel();
  ASSERT_TRUE(StepUntil([&] { return queue->QueueCount() == 0 && HTTP::Request::ConcurrentRequests() == 0; }));
  StepFor(0.2);
  EXPECT_EQ(o.calls(), 0);
}

TEST_F(Queue, RequestsWithoutArgumentsOrControlsUseTheDefaults) {
  server->AddFault({.pathPrefix = "/api/cars", .status = 503});
  Outcome o;
  queue->Get(kBinder, nullptr, nullptr, o.Success(), o.Fail(), {});
  // Absent callbacks are fine too.
  queue->Post("api/showrooms/get", nullptr, nullptr, {}, {}, {});
  ASSERT_TRUE(StepUntil([&] { return o.calls() > 0; }));
  EXPECT_EQ(o.status, Status::ServiceUnavailable);
  EXPECT_EQ(RequestsTo(*server, "/" + kBinder).size(), 3u);
}

}  // namespace
