#pragma once
// The HTTP transport: GET and URL-encoded POST over libcurl, every transfer driven by one network
// thread that shares one connection pool. Results, sink calls and completion callbacks are posted
// to the main thread (MainThread::Post) and run when the frame drains its queue; the network
// thread never touches engine objects. TLS certificates and host names are always verified.
//
// A request is created, configured, sent once, and then read on the main thread:
//
//   auto req = HttpRequest::Get(url);
//   req->SetHeader("Asset-name", id);
//   req->Send([](HttpRequest& r) { if (!r.TransportError()) Use(r.ResponseCode(), r.Body()); });
//
// Abort() ends a request at once; an aborted request never calls its completion.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/Url.h"

namespace engine {

// Header names compare without regard to letter case.
struct HeaderNameLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};
// Response headers by name. A header that came more than once holds its values joined by ", ".
using HttpHeaders = std::map<std::string, std::string, HeaderNameLess>;

enum class HttpMethod { Get = 0, Post = 1 };

// Receives a response body as it arrives instead of the request keeping it in memory. Every call
// runs on the main thread, in this order: ReceiveResponse, ReceiveContentLength (when the length
// is announced), ReceiveData for each piece of the body, then exactly one of CompleteContent or
// AbandonContent.
class DownloadSink {
 public:
  virtual ~DownloadSink() = default;
  // The final response's status and headers (after redirects), before any body byte.
  virtual void ReceiveResponse(long status, const HttpHeaders& headers) {
    (void)status;
    (void)headers;
  }
  // The announced length of the body.
  virtual void ReceiveContentLength(uint64_t length) { (void)length; }
  // The next piece of the body. Returning false stops the transfer, which then ends as a
  // transport error.
  virtual bool ReceiveData(const uint8_t* data, size_t length) = 0;
  // The progress the request reports while this sink receives; negative: the transport's own.
  virtual float GetProgress() const { return -1.0f; }
  // The whole body arrived. The status may still be an error: ReceiveResponse told which.
  // False when the sink could not keep the body (it was not stored): the request then ends as a
  // transport error.
  virtual bool CompleteContent() { return true; }
  // The transfer ended without a complete body (transport failure, cut body, abort, refusal).
  virtual void AbandonContent() {}
};

class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
 public:
  using Completion = std::function<void(HttpRequest&)>;
  using Clock = std::chrono::steady_clock;

  static std::shared_ptr<HttpRequest> Get(std::string url);
  // The form is sent as application/x-www-form-urlencoded, fields in order.
  static std::shared_ptr<HttpRequest> Post(std::string url, const std::vector<HttpField>& form);

  // --- before Send ---
  // Sets a request header, replacing an earlier one of the same name. Names or values holding a
  // line break are refused.
  void SetHeader(std::string_view name, std::string value);
  // Streams the body into `sink` instead of Body(); pieces reach the sink at most `chunkSize`
  // bytes at a time.
  void SetDownloadSink(std::shared_ptr<DownloadSink> sink, size_t chunkSize = 64 * 1024);
  // Ends the transfer as a transport error when no byte arrives for this long (0: never). The
  // request layer above keeps its own stall watch; this one is for callers without it.
  void SetStallTimeout(double seconds) { stallTimeout_ = seconds; }

  // Hands the request to the network thread. `done` runs once on the main thread when the
  // exchange ends (unless the request is aborted first). A request is sent once.
  void Send(Completion done = {});
  // Stops the request at once. No completion runs afterwards; a sink is told AbandonContent.
  void Abort();

  // --- reading (main thread) ---
  HttpMethod Method() const { return method_; }
  const std::string& Url() const { return url_; }
  const std::vector<HttpField>& RequestHeaders() const { return headers_; }
  const std::string& FormBody() const { return form_; }

  bool IsSent() const { return sent_; }
  bool IsDone() const { return done_; }
  bool IsAborted() const { return aborted_; }
  // No complete response was obtained: connection refused, name not resolved, TLS failure, the
  // connection dropped, the body cut short of its announced length, or a refused sink.
  bool TransportError() const { return transportError_; }
  // An HTTP status of 400 or above on an otherwise complete exchange.
  bool HttpError() const { return done_ && !transportError_ && responseCode_ >= 400; }
  const std::string& ErrorText() const { return error_; }
  // The status of the final response; 0 while none is known.
  long ResponseCode() const { return responseCode_; }
  const HttpHeaders& ResponseHeaders() const { return responseHeaders_; }
  std::string ResponseHeader(std::string_view name) const;
  // The body received (empty for a request with a sink).
  const std::vector<uint8_t>& Body() const { return body_; }
  std::string_view BodyText() const { return {reinterpret_cast<const char*>(body_.data()), body_.size()}; }
  // True when the exchange ran over a connection kept from an earlier one.
  bool ReusedConnection() const { return reusedConnection_; }

  // Progress and the stall watch; safe to read at any time while the request runs.
  // 0 to 1: the sink's own progress when it reports one, else bytes received over the announced
  // length; 0 while the length is unknown; 1 once done.
  float DownloadProgress() const;
  uint64_t BytesReceived() const { return bytesReceived_.load(std::memory_order_relaxed); }
  // The announced body length, when known.
  std::optional<uint64_t> ContentLength() const;
  // When the last body byte arrived (or the request was sent, before any).
  Clock::time_point LastProgressTime() const;
  double SecondsSinceProgress() const;

  struct Passkey {
    explicit Passkey() = default;
  };
  HttpRequest(Passkey, HttpMethod method, std::string url);

 private:
  friend class HttpClient;
  friend struct HttpTransfer;

  // Main thread: hand over the sink pieces collected so far.
  void DeliverPending();
  void AnnounceOnMain(long status, HttpHeaders headers, int64_t contentLength);
  void FinishOnMain(long status, HttpHeaders headers, std::vector<uint8_t> body, bool transportError, std::string error,
                    bool reused);

  HttpMethod method_;
  std::string url_;
  std::string form_;
  std::vector<HttpField> headers_;
  std::shared_ptr<DownloadSink> sink_;
  size_t chunkSize_ = 64 * 1024;
  double stallTimeout_ = 0;
  Completion completion_;

  // Main thread only.
  bool sent_ = false, done_ = false, aborted_ = false, transportError_ = false;
  bool announced_ = false, sinkRefused_ = false, reusedConnection_ = false;
  long responseCode_ = 0;
  HttpHeaders responseHeaders_;
  std::vector<uint8_t> body_;
  std::string error_;
  std::vector<uint8_t> delivering_;

  // Shared with the network thread.
  std::atomic<uint64_t> bytesReceived_{0};
  std::atomic<int64_t> contentLength_{-1};
  std::atomic<int64_t> lastProgressNs_{0};
  std::atomic<bool> cancelled_{false};  // abort or sink refusal, read by the network thread
  std::mutex sinkMutex_;
  std::vector<uint8_t> pending_;  // sink pieces not yet handed to the main thread
  bool deliveryPosted_ = false;
  bool pausedForSink_ = false;
};

// The network thread. It starts with the first request and stops at exit (or Shutdown).
class HttpClient {
 public:
  static HttpClient& Instance();

  void Send(const std::shared_ptr<HttpRequest>& request, HttpRequest::Completion done = {});
  // Requests sent and neither done nor aborted (main thread's view).
  size_t InFlight() const { return inFlight_.load(); }
  // Aborts every request without callbacks and stops the network thread; a later Send starts it
  // again.
  void Shutdown();

  // How much of a sink's body may wait for the main thread before the transfer pauses.
  static constexpr size_t kSinkBacklogLimit = 8u << 20;

  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

 private:
  HttpClient();
  friend class HttpRequest;
  friend struct HttpTransfer;
  struct Impl;

  void Abort(HttpRequest* request);
  void Resume(HttpRequest* request);
  void Released();

  std::unique_ptr<Impl> impl_;
  std::atomic<size_t> inFlight_{0};
};

}  // namespace engine
