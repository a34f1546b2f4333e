/*
 * Runs the HTTP client against a local development server and checks both ends: what the request
 * object reports and what the server recorded. Requests proceed in the background, while
 * completions and sink calls are delivered on the main thread, so a test sends and then pumps
 * until IsDone. Faults added to the server beforehand produce errors, dropped or cut connections,
 * slow bodies and stalls. A body is either collected in the request or streamed to a DownloadSink,
 * and the tests cover the order of calls, failure, abort, shutdown and back-pressure for these
 * paths.
 */
#include <thread>
#include <vector>

#include "platform/core/MainThread.h"
#include "platform/net/Http.h"
#include "tests/platform/net/NetTestSupport.h"

using namespace engine;
using namespace nettest;

namespace {

using Http = ServerTest;

// Searches from the newest record back. The result points into the given vector, so callers keep
// the vector in a local for as long as they use it; null means no request had that path.
const devserver::RequestRecord* LastTo(const std::vector<devserver::RequestRecord>& records, const std::string& path) {
  for (auto it = records.rbegin(); it != records.rend(); ++it)
    if (it->path == path) return &*it;
  return nullptr;
}

// Counts rather than finds, so that a header sent twice shows up as 2. The name to look for must
// already be in lower case.
size_t HeaderCount(const devserver::RequestRecord& r, const std::string& lowerName) {
  size_t n = 0;
  for (const auto& [name, value] : r.headers) {
    std::string lower = name;
    // A negative char is outside what tolower accepts, hence the cast.
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    n += lower == lowerName;
  }
  return n;
}

// Records every sink call, checking that each runs on the main thread.
struct RecordingSink : DownloadSink {
  std::vector<std::string> calls;
  std::string data;
  size_t largestChunk = 0;
  long status = 0;
  uint64_t length = 0;
  bool offMainThread = false;
  // Makes ReceiveData return false from its first call on, which tells the client to stop.
  bool refuseAfterFirst = false;

  void Note(const char* what) {
    if (!MainThread::IsMainThread()) offMainThread = true;
    if (calls.empty() || calls.back() != what) calls.push_back(what);  // runs of data collapse
  }
  void ReceiveResponse(long s, const HttpHeaders&) override {
    Note("response");
    status = s;
  }
  void ReceiveContentLength(uint64_t l) override {
    Note("length");
    length = l;
  }
  bool ReceiveData(const uint8_t* d, size_t n) override {
    Note("data");
    // Stored before the answer is given, so a refusing sink still holds the chunk it refused.
    data.append(reinterpret_cast<const char*>(d), n);
    largestChunk = std::max(largestChunk, n);
    return !refuseAfterFirst;
  }
  bool CompleteContent() override {
    Note("complete");
    return true;
  }
  void AbandonContent() override { Note("abandon"); }
};

struct Outcome {
  int completions = 0;
  bool onMain = true;
};

// The callback keeps a reference to the outcome, which therefore has to outlive the request's last
// chance to complete.
HttpRequest::Completion Count(Outcome& o) {
  return [&o](HttpRequest&) {
    ++o.completions;
    o.onMain = o.onMain && MainThread::IsMainThread();
  };
}

TEST_F(Http, GetCarriesHeadersAndReturnsBodyAndHeaders) {
  auto req = HttpRequest::Get(Url("api/cars/media?name=small&checksum=0"));
  req->SetHeader("Authorization", "Bearer wrong");
  req->SetHeader("authorization", Bearer());      // replaces, whatever the case
  // A line break in the value would start a second header, so the whole header is dropped; the
  // server must see neither "X-Bad" nor "Injected".
  req->SetHeader("X-Bad", "a\r\nInjected: yes");  // refused
  Outcome o;
  req->Send(Count(o));
  ASSERT_TRUE(PumpUntil([&] { return req->IsDone(); }));
  EXPECT_EQ(o.completions, 1);
  EXPECT_TRUE(o.onMain);
  EXPECT_FALSE(req->TransportError());
  EXPECT_EQ(req->ResponseCode(), 200);
  EXPECT_EQ(std::string(req->BodyText()), FileBytes(Media("small")));
  for (const char* name : {"Content-Length", "content-length", "CONTENT-LENGTH"})
    EXPECT_EQ(req->ResponseHeader(name), "4000") << name;
  EXPECT_EQ(req->ContentLength().value_or(0), 4000u);
  EXPECT_FLOAT_EQ(req->DownloadProgress(), 1.0f);

  auto records = server->Requests();
  auto* r = LastTo(records, "/api/cars/media");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->status, 200);
  // Two SetHeader calls differing in case leave a single header, and status 200 shows that the
  // later value was the one sent.
  EXPECT_EQ(HeaderCount(*r, "authorization"), 1u);
  EXPECT_EQ(HeaderCount(*r, "x-bad"), 0u);
  EXPECT_EQ(HeaderCount(*r, "injected"), 0u);
}

TEST_F(Http, PostSendsEncodedFormInOrder) {
  auto req = HttpRequest::Post(Url("api/showrooms/get"),
                               {{"showroomId", "sr1"}, {"note", "a b&c=d"}, {"showroomId", "again"}});
  req->SetHeader("Authorization", Bearer());
  req->Send();
  ASSERT_TRUE(PumpUntil([&] { return req->IsDone(); }));
  EXPECT_EQ(req->ResponseCode(), 200);
  EXPECT_EQ(std::string(req->BodyText()), R"({"Type": 1})");
  auto records = server->Requests();
  auto* r = LastTo(records, "/api/showrooms/get");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->method, "POST");
  // Fields keep their order, and the repeated key is sent twice. Inside a value the space becomes
  // %20, & becomes %26 and = becomes %3D, so they cannot be taken for separators.
  EXPECT_EQ(r->body, "showroomId=sr1&note=a%20b%26c%3Dd&showroomId=again");
  EXPECT_EQ(HeaderCount(*r, "expect"), 0u);
  auto type = r->headers.find("Content-Type");
  ASSERT_NE(type, r->headers.end());
  EXPECT_EQ(type->second, "application/x-www-form-urlencoded");
}

TEST_F(Http, ResponseHeadersAndEscapedNames) {
  auto session = HttpRequest::Get(Url("api/session/cookie"));
  session->Send();
  // Unescaped, the & in the file name would end the parameter and the server would look for "my
  // photo".
  auto media = HttpRequest::Get(Url("api/cars/media?name=" + EscapeURL("my photo&1.jpg") + "&checksum=0"));
  media->SetHeader("Authorization", Bearer());
  media->Send();
  // Both requests are under way together, and one pump loop serves them.
  ASSERT_TRUE(PumpUntil([&] { return session->IsDone() && media->IsDone(); }));
  EXPECT_EQ(session->ResponseHeader("authorization").rfind("Bearer ", 0), 0u);
  EXPECT_EQ(session->ResponseHeader("AUTHORIZATION"), session->ResponseHeader("Authorization"));
  EXPECT_EQ(media->ResponseCode(), 200);
  EXPECT_EQ(std::string(media->BodyText()), "JPEG");
}

TEST_F(Http, ErrorStatusIsNotATransportError) {
  // The fault is good for one request, so the order of the cases matters: the first uses it up
  // with 500, and the second, on the same path, gets the server's own 404.
  server->AddFault({.pathPrefix = "/api/cars/media", .status = 500, .times = 1});
  struct Case {
    std::string path;
    long status;
  } cases[] = {{"api/cars/media?name=small&checksum=0", 500},
               {"api/cars/media?name=nothing&checksum=0", 404},
               {"api/cars/cardata/bind-data", 401}};
  for (const auto& c : cases) {
    auto req = HttpRequest::Get(Url(c.path));
    // The 401 case comes from leaving out the token.
    if (c.status != 401) req->SetHeader("Authorization", Bearer());
    req->Send();
    ASSERT_TRUE(PumpUntil([&] { return req->IsDone(); }));
    EXPECT_FALSE(req->TransportError()) << c.path;
    EXPECT_TRUE(req->HttpError()) << c.path;
    EXPECT_EQ(req->ResponseCode(), c.status) << c.path;
  }
}

TEST_F(Http, NoResponseIsATransportError) {
  server->AddFault({.pathPrefix = "/api/cars/media", .drop = true});
  // Two ways to get no answer: nobody listens on the port, or the server accepts the request and
  // drops the connection. Both complete once, with an error text and without an HTTP error.
  std::string urls[] = {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/api/x",
                        Url("api/cars/media?name=small&checksum=0")};
  for (const auto& url : urls) {
    auto req = HttpRequest::Get(url);
    req->SetHeader("Authorization", Bearer());
    Outcome o;
    req->Send(Count(o));
    ASSERT_TRUE(PumpUntil([&] { return req->IsDone(); }));
    EXPECT_EQ(o.completions, 1) << url;
    EXPECT_TRUE(req->TransportError()) << url;
    EXPECT_FALSE(req->HttpError()) << url;
    EXPECT_FALSE(req->ErrorText().empty()) << url;
  }
}

TEST_F(Http, ProgressRisesToOne) {
  // At this rate the 1,000,000 bytes take about a quarter of a second, long enough for readings in
  // the middle.
  server->AddFault({.pathPrefix = "/api/cars/media", .bytesPerSecond = 4'000'000});
  auto req = HttpRequest::Get(Url("api/cars/media?name=big&checksum=0"));
  req->SetHeader("Authorization", Bearer());
  req->Send();
  std::vector<float> readings;
  ASSERT_TRUE(PumpUntil([&] {
    readings.push_back(req->DownloadProgress());
    return req->IsDone();
  }));
  // The loop samples before it asks IsDone, so one more reading is taken once the request is
  // surely finished.
  readings.push_back(req->DownloadProgress());
  EXPECT_TRUE(std::is_sorted(readings.begin(), readings.end()));
  EXPECT_TRUE(std::any_of(readings.begin(), readings.end(), [](float p) { return p > 0.05f && p < 0.95f; }));
  EXPECT_FLOAT_EQ(readings.back(), 1.0f);
  EXPECT_EQ(req->BytesReceived(), 1'000'000u);
}

TEST_F(Http, SinkGetsOrderedChunksOnMainThread) {
  auto sink = std::make_shared<RecordingSink>();
  auto req = HttpRequest::Get(Url("api/cars/media?name=big&checksum=0"));
  req->SetHeader("Authorization", Bearer());
  req->SetDownloadSink(sink, 4096);
  Outcome o;
  req->Send(Count(o));
  ASSERT_TRUE(PumpUntil([&] { return req->IsDone(); }));
  EXPECT_EQ(o.completions, 1);
  EXPECT_FALSE(sink->offMainThread);
  // With at most 4096 bytes a call, the body needs 245 or more data calls; Note folds them into
  // one entry, so the list shows the order alone.
  EXPECT_EQ(sink->calls, (std::vector<std::string>{"response", "length", "data", "complete"}));
  EXPECT_EQ(sink->status, 200);
  EXPECT_EQ(sink->length, 1'000'000u);
  EXPECT_LE(sink->largestChunk, 4096u);
  EXPECT_TRUE(sink->data == FileBytes(Media("big")));
  // What goes to a sink is not kept in the request as well.
  EXPECT_TRUE(req->Body().empty());
}

TEST_F(Http, SinkHearsErrorStatusBeforeAnyData) {
  server->AddFault({.pathPrefix = "/api/cars/media", .status = 503, .times = 1});
  auto sink = std::make_shared<RecordingSink>();
  auto req = HttpRequest::Get(Url("api/cars/media?name=big&checksum=0"));
  req->SetHeader("Authorization", Bearer());
  req->SetDownloadSink(sink);
  req->Send();
  ASSERT_TRUE(PumpUntil([&] { return req->IsDone(); }));
  ASSERT_FALSE(sink->calls.empty());
  // The status arrives first, so a sink can decide what to do with an error body before any of it
  // comes.
  EXPECT_EQ(sink->calls.front(), "response");
  EXPECT_EQ(sink->status, 503);
}

TEST_F(Http, CutOrRefusedBodyIsAFailure) {
  // Two uses, one for each pass of the loop. The refusing request further down then meets no
  // fault, and its failure comes from the sink alone.
  server->AddFault({.pathPrefix = "/api/cars/media", .times = 2, .cutAfterBytes = 5000});
  for (bool withSink : {true, false}) {
    auto sink = std::make_shared<RecordingSink>();
    auto req = HttpRequest::Get(Url("api/cars/media?name=big&checksum=0"));
    req->SetHeader("Authorization", Bearer());
    if (withSink) req->SetDownloadSink(sink);
    req->Send();
    ASSERT_TRUE(PumpUntil([&] { return req->IsDone(); }));
    // The connection ends after 5000 of 1,000,000 bytes. The short body counts as a transport
    // error, with or without a sink.
    EXPECT_TRUE(req->TransportError()) << withSink;
    if (withSink) {
      EXPECT_EQ(sink->calls.back(), "abandon");
    }
  }
  auto refusing = std::make_shared<RecordingSink>();
  refusing->refuseAfterFirst = true;
  auto req = HttpRequest::Get(Url("api/cars/media?name=big&checksum=0"));
  req->SetHeader("Authorization", Bearer());
  req->SetDownloadSink(refusing, 4096);
  req->Send();
  ASSERT_TRUE(PumpUntil([&] { return req->IsDone(); }));
  EXPECT_TRUE(req->TransportError());
  // Exactly one chunk: nothing more is delivered after the refusal.
  EXPECT_EQ(refusing->data.size(), 4096u);
  EXPECT_EQ(refusing->calls.back(), "abandon");
}

TEST_F(Http, AbortGivesNoCompletion) {
  // The server stops after 1000 bytes, which keeps the request in flight until the test aborts it.
  server->AddFault({.pathPrefix = "/api/cars/media", .stallAfterBytes = 1000});
  size_t before = HttpClient::Instance().InFlight();
  auto sink = std::make_shared<RecordingSink>();
  auto req = HttpRequest::Get(Url("api/cars/media?name=big&checksum=0"));
  req->SetHeader("Authorization", Bearer());
  req->SetDownloadSink(sink);
  Outcome o;
  req->Send(Count(o));
  EXPECT_EQ(HttpClient::Instance().InFlight(), before + 1);
  ASSERT_TRUE(PumpUntil([&] { return req->BytesReceived() >= 1000; }));
  // Stalled: the progress time stands still while no byte arrives.
  auto last = req->LastProgressTime();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(req->LastProgressTime(), last);
  EXPECT_GE(req->SecondsSinceProgress(), 0.05);

  req->Abort();
  // Abort takes effect at once: the count drops and the sink is told without any pumping in
  // between.
  EXPECT_EQ(HttpClient::Instance().InFlight(), before);
  EXPECT_EQ(sink->calls.back(), "abandon");
  // A later request still completes, so the aborted one had every chance to call back.
  auto next = HttpRequest::Get(Url("api/session/cookie"));
  next->Send();
  ASSERT_TRUE(PumpUntil([&] { return next->IsDone(); }));
  EXPECT_EQ(o.completions, 0);
  // Aborted and done are separate states, so code waiting for IsDone alone would wait for ever on
  // an aborted request.
  EXPECT_FALSE(req->IsDone());
  EXPECT_TRUE(req->IsAborted());
}

TEST_F(Http, ShutdownDropsRequestsAndTheClientStartsAgain) {
  // With no body byte sent, the request cannot finish by itself before the shutdown.
  server->AddFault({.pathPrefix = "/api/cars/media", .stallAfterBytes = 0});
  auto stalled = HttpRequest::Get(Url("api/cars/media?name=small&checksum=0"));
  stalled->SetHeader("Authorization", Bearer());
  Outcome o;
  stalled->Send(Count(o));
  HttpClient::Instance().Shutdown();
  EXPECT_EQ(HttpClient::Instance().InFlight(), 0u);
  auto next = HttpRequest::Get(Url("api/session/cookie"));
  // No explicit restart is needed: sending brings the client up again.
  next->Send();
  ASSERT_TRUE(PumpUntil([&] { return next->IsDone(); }));
  EXPECT_EQ(next->ResponseCode(), 200);
  EXPECT_EQ(o.completions, 0);
  EXPECT_EQ(HttpClient::Instance().InFlight(), 0u);
}

TEST_F(Http, ConnectionsAreReused) {
  for (int i = 0; i < 2; ++i) {
    auto req = HttpRequest::Get(Url("api/session/cookie"));
    req->Send();
    // The first request has to finish before the second starts, or its connection would not be
    // free for reuse.
    ASSERT_TRUE(PumpUntil([&] { return req->IsDone(); }));
    if (i == 1) {
      EXPECT_TRUE(req->ReusedConnection());
    }
  }
}

// A sink that the main thread does not drain holds the transfer instead of filling memory.
TEST_F(Http, UndrainedSinkPausesTheTransfer) {
  // Exceeds the backlog limit by 4 MiB, so a transfer that ignored the limit would clearly
  // overshoot it.
  const size_t size = HttpClient::kSinkBacklogLimit + (4u << 20);
  WriteFile(content / "media" / "huge", Pattern(size, 11));
  auto sink = std::make_shared<RecordingSink>();
  auto req = HttpRequest::Get(Url("api/cars/media?name=huge&checksum=0"));
  req->SetHeader("Authorization", Bearer());
  req->SetDownloadSink(sink);
  req->Send();
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Sleeps without pumping, so the sink is not drained while bytes arrive in the background. The
  // deadline keeps a transfer that never reaches the limit from hanging the test.
  while (req->BytesReceived() < HttpClient::kSinkBacklogLimit && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // Gives a transfer that failed to pause time to run on past the limit.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_LT(req->BytesReceived(), size);
  // Allows 1 MiB over the limit for data already on its way when the pause takes hold.
  EXPECT_LE(req->BytesReceived(), HttpClient::kSinkBacklogLimit + (1u << 20));
  // Pumping drains the sink, which lets the paused transfer resume and finish with its content
  // intact.
  ASSERT_TRUE(PumpUntil([&] { return req->IsDone(); }));
  EXPECT_EQ(sink->calls.back(), "complete");
  EXPECT_TRUE(sink->data == FileBytes(Media("huge")));
}

}  // namespace
