// The request layer: address resolution, default headers and form fields, the stall watch and
// what each kind of ending hands to the caller.
#include "tests/net/NetFixture.h"

using namespace nettest;
using namespace Base::Networking;
using HTTP::Parameter;
using HTTP::Status;

namespace {

// Pairs are read two at a time, so the lone "b" makes no entry. Add appends behind what is there
// and keeps a repeated key as its own entry: "a" stands at index 0 with "1" and again at index 2
// with "3".
TEST(RequestLayer, ParametersPairInOrderAndDropAnUnpairedLast) {
  auto p = Parameter::New({"a", "1", "b"});
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].Key, "a");
  EXPECT_EQ(p[0].Value, "1");
  Parameter::Add(p, std::vector<std::string>{"c", "2", "a", "3"});
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[2].Key, "a");
  EXPECT_EQ(p[2].Value, "3");
}

TEST(RequestLayer, PathsResolveAgainstTheBaseAddress) {
  struct Case {
    const char* base;
    const char* path;
    const char* expected;
    bool error;
  };
  const Case cases[] = {
      {"http://h:1/api/", "showrooms/get", "http://h:1/api/showrooms/get", false},
      {"http://h:1/api", "showrooms/get", "http://h:1/showrooms/get", false},
      {"http://h:1/", "api/cars/media?name=a%20b&checksum=0", "http://h:1/api/cars/media?name=a%20b&checksum=0", false},
      {"http://h:1/a/b/", "../c", "http://h:1/a/c", false},
      {"http://h:1/api/", "/root", "http://h:1/root", false},
      {"http://h:1/api/", "https://other/x?y=1", "https://other/x?y=1", false},
      {"default-Kyvo", "api/session/cookie", "api/session/cookie", true},
      {"", "api/x", "api/x", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " + " + c.path);
    HTTP::GetRequest r;
    r.basePath = c.base;
    engine::LogCapture cap;
    EXPECT_EQ(r.GetUrl(c.path), c.expected);
    std::string line = std::string("[Kyvo] [GetUrl] Can't create path from (") + c.base + ") and (" + c.path + ")";
    // Compared with the flag rather than just expected, so a row that resolves must also leave
    // this line out of the log.
    EXPECT_EQ(cap.Has(engine::LogLevel::Error, line), c.error);
  }
}

using Requests = NetFixture;

// Headers are set twice to show that the second UpdateHedars replaces the first set instead of
// adding to it: "X-Old" must be gone and the stale Authorization value with it.
TEST_F(Requests, DefaultHeadersAreReplacedAndARequestHeaderWinsForThatRequestOnly) {
  requests()->Headers = Parameter::New({"X-Old", "1", "Authorization", "Bearer stale"});
  requests()->UpdateHedars();
  requests()->Headers = Parameter::New({"Authorization", "Bearer " + token, "X-Trace", "default"});
  requests()->UpdateHedars();

  Outcome own, plain;
  auto args = HTTP::Arguments::Default();
  Parameter::Add(args->Header, std::vector<std::string>{"x-trace", "mine"});
  // The request with its own header is queued first; the checks at the end rely on that order when
  // they take seen[0] for it and seen[1] for the plain one.
  queue->Get("api/cars/cardata/bind-data", args, nullptr, own.Success(), own.Fail(), {});
  queue->Get("api/cars/cardata/bind-data", nullptr, nullptr, plain.Success(), plain.Fail(), {});
  ASSERT_TRUE(StepUntil([&] { return own.calls() && plain.calls(); }));
  EXPECT_EQ(own.successes, 1);
  EXPECT_EQ(plain.successes, 1);

  auto seen = RequestsTo(*server, "/api/cars/cardata/bind-data");
  ASSERT_EQ(seen.size(), 2u);
  for (auto& r : seen) {
    EXPECT_FALSE(HeaderOf(r, "X-Old"));
    EXPECT_EQ(HeaderOf(r, "Authorization"), "Bearer " + token);
    for (const char* name : {"authorization", "x-trace"}) {
      size_t n = 0;
      // HeaderOf matches names without regard to case, so wrapping each header in a request of its
      // own counts how often a name was sent. Two "x-trace" entries would mean that the default
      // went out beside the request's own "mine".
      for (auto& [k, v] : r.headers) n += HeaderOf({.headers = {{k, v}}}, name).has_value();
      EXPECT_EQ(n, 1u) << name;
    }
  }
  EXPECT_EQ(HeaderOf(seen[0], "X-Trace"), "mine");
  EXPECT_EQ(HeaderOf(seen[1], "X-Trace"), "default");
}

// Two UpdateBody calls leave only the later set, so "sr1" must not show up in the form.
TEST_F(Requests, PostFormsCarryTheCurrentDefaultFieldsFirstAndRepeatedKeys) {
  requests()->Body = Parameter::New({"showroomId", "sr1"});
  requests()->UpdateBody();
  requests()->Body = Parameter::New({"showroomId", "sr2"});
  requests()->UpdateBody();
  Outcome o;
  auto args = HTTP::Arguments::Default();
  Parameter::Add(args->Body, std::vector<std::string>{"note", "a b&c", "note", "2"});
  queue->Post("api/showrooms/get", args, nullptr, o.Success(), o.Fail(), {});
  ASSERT_TRUE(StepUntil([&] { return o.calls() > 0; }));
  EXPECT_EQ(o.successes, 1);
  EXPECT_EQ(o.body, R"({"Type": 2})");
  auto seen = RequestsTo(*server, "/api/showrooms/get");
  ASSERT_EQ(seen.size(), 1u);
  // The default field comes first, then the request's own in the order they were added, with both
  // "note" entries kept. The space is sent as %20 rather than a plus sign, and the ampersand in
  // the value as %26 so that it does not split the field.
  EXPECT_EQ(seen[0].body, "showroomId=sr2&note=a%20b%26c&note=2");
  EXPECT_EQ(HeaderOf(seen[0], "Content-Type"), "application/x-www-form-urlencoded");
}

// Both a default field and one of the request's own are set, so neither source may leak into a
// GET. The empty query shows that the fields are not moved into the address either.
TEST_F(Requests, GetWithFormFieldsWarnsAndSendsNoBody) {
  requests()->Body = Parameter::New({"showroomId", "sr1"});
  requests()->UpdateBody();
  engine::LogCapture cap;
  Outcome o;
  auto args = HTTP::Arguments::Default();
  Parameter::Add(args->Body, std::vector<std::string>{"a", "1"});
  queue->Get("api/cars/cardata/bind-data", args, nullptr, o.Success(), o.Fail(), {});
  ASSERT_TRUE(StepUntil([&] { return o.calls() > 0; }));
  EXPECT_EQ(o.successes, 1);
  EXPECT_TRUE(cap.Has(engine::LogLevel::Warning, "GET request is not suppose to contain body, data won't be sent!"));
  auto seen = RequestsTo(*server, "/api/cars/cardata/bind-data");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].body, "");
  EXPECT_EQ(seen[0].query, "");
  EXPECT_FALSE(HeaderOf(seen[0], "Content-Type"));
}

TEST_F(Requests, AnErrorStatusReachesTheCallerWithoutItsBody) {
  // Through the request factory directly: one exchange, no validator.
  bool called = false;
  // Starts with a text the callback has to overwrite, so an empty body at the end was really
  // handed over and is not just the initial value.
  std::string body = "unset";
  Status status{};
  requests()->GET("api/no/such/thing", nullptr, nullptr,
                  [&](const HTTP::Body& b, const HTTP::Headers&, Status s) {
                    called = true;
                    body = Text(b);
                    status = s;
                  },
                  {});
  ASSERT_TRUE(StepUntil([&] { return called; }));
  EXPECT_EQ(status, Status::NotFound);
  EXPECT_EQ(body, "");  // the server sent a JSON error body
  EXPECT_EQ(HTTP::Request::ConcurrentRequests(), 0);
}

TEST_F(Requests, AStalledAnswerEndsInNoStatusAfterTheTimeoutLine) {
  // Stalled before the first byte and after some bytes: both end when the progress has stood
  // still for longer than the time-out, not earlier.
  for (double stallAfter : {0.0, 1000.0}) {
    SCOPED_TRACE(stallAfter);
    server->ClearFaults();
    // The count is in bytes: 0 holds back the whole body, 1000 lets some of it through first.
    // ClearFaults has removed the previous pass's rule, which has the same path prefix.
    server->AddFault({.pathPrefix = "/api/cars/media", .stallAfterBytes = stallAfter});
    engine::LogCapture cap;
    Outcome o;
    // Taken before the request is queued, so time spent in the queue counts too. The check is
    // therefore a lower bound only: the 0.3 s time-out must not fire before 300 ms.
    auto started = Clock::now();
    // With a single try the first time-out is final, so the caller gets exactly one failure and
    // the log lines belong to that one exchange.
    queue->Get("api/cars/media?name=small&checksum=0", nullptr, Quick(1, 0.3f), o.Success(), o.Fail(), {});
    ASSERT_TRUE(StepUntil([&] { return o.calls() > 0; }));
    EXPECT_GE(Clock::now() - started, std::chrono::milliseconds(300));
    EXPECT_EQ(o.failures, 1);
    EXPECT_EQ(o.status, Status::errorKyvo);
    std::string url = server->BaseUrl() + "api/cars/media?name=small&checksum=0";
    EXPECT_TRUE(cap.Has(engine::LogLevel::Error, "[ND] <b>TIMEOUT</b> <i>" + url + "</i>"));
    EXPECT_TRUE(cap.Has("[N] <b>DONE</b> code:errorKyvo <i>" + url + "</i>"));
    EXPECT_EQ(HTTP::Request::ConcurrentRequests(), 0);
  }
}

TEST_F(Requests, ASlowDownloadThatKeepsMovingNeverTimesOut) {
  // At 25000 bytes a second, 600 ms let through about 15000 bytes, so the "slow" file has to be
  // larger than that. The whole download then outlasts the 0.4 s time-out, which must count from
  // the last progress and not from the start.
  server->AddFault({.pathPrefix = "/api/cars/media", .bytesPerSecond = 25000});
  engine::LogCapture cap;
  Outcome o;
  std::vector<float> progress;
  auto started = Clock::now();
  queue->Get("api/cars/media?name=slow&checksum=0", nullptr, Quick(1, 0.4f), o.Success(), o.Fail(),
             [&](float t) { progress.push_back(t); });
  ASSERT_TRUE(StepUntil([&] { return o.calls() > 0; }));
  EXPECT_GT(Clock::now() - started, std::chrono::milliseconds(600));  // really slower than the time-out
  EXPECT_EQ(o.successes, 1);
  // Compared inside EXPECT_TRUE so that a mismatch does not print two whole media files.
  EXPECT_TRUE(o.body == ReadFile(content / "media" / "slow"));
  EXPECT_FALSE(cap.Contains("TIMEOUT"));
  // Must stop the test when it fails, because progress[1] is read below. That second report has to
  // lie under 1, which shows that progress arrives during the transfer and not only at its end.
  ASSERT_GE(progress.size(), 3u);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_LT(progress[1], 1.0f);
  EXPECT_TRUE(cap.Contains("[ND] <b>Progress</b> "));
}

}  // namespace
