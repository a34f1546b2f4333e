/*
 * Moves requests from the main thread to a libcurl multi loop and brings the results back. Send
 * queues the request under a mutex and wakes Loop, which turns it into an HttpTransfer; libcurl's
 * callbacks fill that transfer until Finish posts the outcome to FinishOnMain. A body meant for a
 * sink takes a side path: OnWrite appends to pending_, a posted DeliverPending drains it, and a
 * full backlog pauses the transfer until Resume. Queues, transfers and posted closures hold the
 * request by shared_ptr, so it lives on when its caller lets go. The two threads meet in the
 * queues, the sink buffer and a few atomics.
 */
#include "platform/net/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <thread>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/core/MainThread.h"

namespace engine {
namespace {

// Steady-clock time as a plain integer, so it fits the atomic lastProgressNs_; LastProgressTime
// turns it back into a time_point.
int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(HttpRequest::Clock::now().time_since_epoch()).count();
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// Line ends are cut only from the back, which is where libcurl's header lines carry them: "
// text/html\r\n" becomes "text/html".
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) {
  // The sizes must be compared first, because this form of std::equal reads as many characters
  // from b as a has. The casts matter too: tolower is undefined for a negative char.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

// Folds case the same way as SameName, so two names that are equal there are equivalent keys in
// HttpHeaders.
bool HeaderNameLess::operator()(std::string_view a, std::string_view b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
  });
}

// ---------------------------------------------------------------------------------------------
// One transfer as the network thread sees it.
struct HttpTransfer {
  std::shared_ptr<HttpRequest> request;
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  std::vector<std::pair<std::string, std::string>> rawHeaders;  // of the response being read
  std::vector<uint8_t> body;
  bool announced = false;

  // The easy handle goes first because it still points at headerList. It must already be out of
  // the multi handle, which Remove and the end of Loop see to.
  ~HttpTransfer() {
    if (easy) curl_easy_cleanup(easy);
    if (headerList) curl_slist_free_all(headerList);
  }

  HttpHeaders Headers() const {
    HttpHeaders out;
    for (const auto& [name, value] : rawHeaders) {
      // emplace leaves an existing entry alone, so the first spelling of a name stays: "Vary: a"
      // followed by "vary: b" gives one entry "Vary" with "a, b".
      auto [it, inserted] = out.emplace(name, value);
      if (!inserted) it->second.append(", ").append(value);
    }
    return out;
  }

  long Status() const {
    // Stays 0 when no response has come, which Announce and Finish read as "no status".
    long code = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    return code;
  }

  // The final response's head is known: publish its length, and tell a sink.
  void Announce() {
    announced = true;
    // libcurl reports -1 for an unknown length, and ContentLength() turns that into no value.
    curl_off_t length = -1;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    request->contentLength_.store(length);
    long status = Status();
    if (request->sink_ && status > 0) {
      // The headers are copied on the network thread, so the main thread never reads rawHeaders
      // while OnHeader may be changing it.
      MainThread::Post([req = request, status, headers = Headers(), length]() mutable {
        req->AnnounceOnMain(status, std::move(headers), length);
      });
    }
  }

  // Called by libcurl once per header line. Each path returns the full length, since any other
  // count makes libcurl fail the transfer.
  static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<HttpTransfer*>(self);
    size_t length = size * count;
    std::string_view line(data, length);
    if (line.rfind("HTTP/", 0) == 0) {
      t->rawHeaders.clear();  // a new response (redirect, interim answer) starts
      return length;
    }
    // A line that starts with a blank continues the value before it: "X: a" followed by "\tb"
    // becomes "a b".
    if (!line.empty() && (line.front() == ' ' || line.front() == '\t')) {
      if (!t->rawHeaders.empty()) t->rawHeaders.back().second.append(" ").append(Trim(line));
      return length;
    }
    auto colon = line.find(':');
    // The empty line that ends the head has no colon and is skipped here. Splitting at the first
    // colon keeps later ones in the value, so "X-Time: 10:20" gives "10:20".
    if (colon == std::string_view::npos) return length;
    t->rawHeaders.emplace_back(std::string(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1))));
    return length;
  }

  static size_t OnWrite(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<HttpTransfer*>(self);
    HttpRequest& req = *t->request;
    size_t length = size * count;
    // Taking 0 bytes of a non-empty piece makes libcurl end the transfer with a write error. That
    // is how a sink's refusal reaches Finish.
    if (req.cancelled_.load()) return 0;
    // Announcing before the first piece is queued puts AnnounceOnMain in the main-thread queue
    // ahead of the first DeliverPending.
    if (!t->announced) t->Announce();
    if (req.sink_) {
      bool post = false;
      {
        std::lock_guard lock(req.sinkMutex_);
        // The size is tested before appending, so the backlog can pass the limit by up to one
        // piece. A backlog this full means a DeliverPending is already posted, and that call will
        // see pausedForSink_ and resume.
        if (req.pending_.size() >= HttpClient::kSinkBacklogLimit) {
          // The main thread is behind: hold the transfer until it catches up.
          req.pausedForSink_ = true;
          return CURL_WRITEFUNC_PAUSE;
        }
        req.pending_.insert(req.pending_.end(), data, data + length);
        // At most one delivery is queued at a time; pieces that arrive before it runs join the
        // same batch.
        if (!req.deliveryPosted_) req.deliveryPosted_ = post = true;
      }
      if (post) MainThread::Post([r = t->request] { r->DeliverPending(); });
    } else {
      t->body.insert(t->body.end(), data, data + length);
    }
    // A paused piece is not counted here, because libcurl hands the same bytes over again after
    // the resume.
    req.bytesReceived_.fetch_add(length, std::memory_order_relaxed);
    req.lastProgressNs_.store(NowNs(), std::memory_order_relaxed);
    return length;
  }
};

// ---------------------------------------------------------------------------------------------
struct HttpClient::Impl {
  std::mutex mutex;
  // Guarded by mutex. The shared pointers keep a request alive until Loop has dealt with it.
  std::vector<std::shared_ptr<HttpRequest>> toAdd, toAbort, toResume;
  bool stopping = false;
  std::thread thread;
  CURLM* multi = nullptr;
  std::unordered_map<HttpRequest*, std::unique_ptr<HttpTransfer>> transfers;  // network thread only

  void Wake() {
    // May be called from any thread. A wakeup sent while Loop is busy makes its next poll return
    // at once, so queued work does not wait out the timeout.
    if (multi) curl_multi_wakeup(multi);
  }

  // The caller holds mutex, so the new thread cannot read the queues until the caller has released
  // it. joinable() stays true until Stop joins, which makes it the test for a running thread.
  void StartLocked() {
    if (thread.joinable()) return;
    stopping = false;
    thread = std::thread([this] { Loop(); });
  }

  // The queues are emptied so that a later start does not pick up old work. The join happens
  // outside the lock because Loop needs the mutex to see stopping.
  void Stop() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
      toAdd.clear();
      toAbort.clear();
      toResume.clear();
    }
    Wake();
    if (thread.joinable()) thread.join();
  }

  void Add(const std::shared_ptr<HttpRequest>& req) {
    auto t = std::make_unique<HttpTransfer>();
    t->request = req;
    t->easy = curl_easy_init();
    if (!t->easy) {
      Finish(*t, CURLE_OUT_OF_MEMORY);
      return;
    }
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, req->url_.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for its timeouts, which does not work well in a process
    // with several threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(e, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 256L * 1024L);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Vellmora");
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &HttpTransfer::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpTransfer::OnWrite);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    // Lets Loop get from a finished easy handle back to its transfer. The address stays valid
    // because only the unique_ptr moves into the map, not the object.
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    if (req->stallTimeout_ > 0) {
      curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
      // libcurl takes whole seconds and 0 would switch the check off, so the value is rounded up:
      // 0.4 becomes 1 and 2.5 becomes 3.
      curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::ceil(req->stallTimeout_)));
    }
    bool hasContentType = false, hasExpect = false;
    for (const auto& h : req->headers_) {
      hasContentType |= SameName(h.key, "Content-Type");
      hasExpect |= SameName(h.key, "Expect");
      // "Name;" is libcurl's way of sending a header with an empty value.
      std::string line = h.value.empty() ? h.key + ";" : h.key + ": " + h.value;
      t->headerList = curl_slist_append(t->headerList, line.c_str());
    }
    if (req->method_ == HttpMethod::Post) {
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req->form_.size()));
      // libcurl does not copy this buffer. It stays valid because the transfer holds the request,
      // and form_ is not changed after Post() builds it.
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, req->form_.data());
      // Defaults are added only where the caller set no such header. "Expect:" with nothing after
      // the colon tells libcurl to leave that header out.
      if (!hasContentType)
        t->headerList = curl_slist_append(t->headerList, "Content-Type: application/x-www-form-urlencoded");
      // Waiting for "100 Continue" only costs a round trip for forms this small.
      if (!hasExpect) t->headerList = curl_slist_append(t->headerList, "Expect:");
    } else {
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    if (t->headerList) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);
    CURLMcode added = curl_multi_add_handle(multi, e);
    if (added != CURLM_OK) {
      Finish(*t, CURLE_FAILED_INIT);
      return;
    }
    transfers.emplace(req.get(), std::move(t));
  }

  // Posts the outcome and leaves the transfer to its owner. The closure takes its own request
  // reference, headers and body, so the transfer can be destroyed right afterwards. A transfer
  // without an easy handle reports status 0.
  void Finish(HttpTransfer& t, CURLcode result) {
    long status = 0;
    long connects = 0;
    if (t.easy) {
      // A response without a body never reaches OnWrite, so its head is announced here.
      if (!t.announced && result == CURLE_OK) t.Announce();
      status = t.Status();
      curl_easy_getinfo(t.easy, CURLINFO_NUM_CONNECTS, &connects);
    }
    bool failed = result != CURLE_OK;
    std::string error;
    if (failed) error = t.errorBuffer[0] ? std::string(t.errorBuffer) : std::string(curl_easy_strerror(result));
    // connects counts the new connections of the whole exchange, redirects included, so a single
    // new one makes this false. The status test rules out exchanges that got no response.
    bool reused = !failed && status > 0 && connects == 0;
    MainThread::Post([req = t.request, status, headers = t.Headers(), body = std::move(t.body), failed,
                      error = std::move(error), reused]() mutable {
      req->FinishOnMain(status, std::move(headers), std::move(body), failed, std::move(error), reused);
    });
  }

  // Unknown keys are ignored, since an abort may arrive after the transfer has finished or before
  // it was ever added.
  void Remove(HttpRequest* key) {
    auto it = transfers.find(key);
    if (it == transfers.end()) return;
    curl_multi_remove_handle(multi, it->second->easy);
    transfers.erase(it);
  }

  void Loop() {
    for (;;) {
      std::vector<std::shared_ptr<HttpRequest>> adds, aborts, resumes;
      {
        std::lock_guard lock(mutex);
        if (stopping) break;
        adds.swap(toAdd);
        aborts.swap(toAbort);
        resumes.swap(toResume);
      }
      // Adds come before aborts, so a request that was queued and then aborted is either skipped
      // by the cancelled_ test or removed just below.
      for (auto& r : adds)
        if (!r->cancelled_.load()) Add(r);
      for (auto& r : aborts) Remove(r.get());
      for (auto& r : resumes) {
        auto it = transfers.find(r.get());
        if (it != transfers.end()) curl_easy_pause(it->second->easy, CURLPAUSE_CONT);
      }
      int running = 0;
      curl_multi_perform(multi, &running);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        HttpTransfer* t = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
        // The result is copied first because removing the handle invalidates msg. Finish must also
        // run before Remove, which destroys the transfer it reads.
        CURLcode result = msg->data.result;
        if (!t) continue;
        Finish(*t, result);
        Remove(t->request.get());
      }
      // Sleeps until there is socket activity, a Wake, or one second has passed.
      curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // Shutting down: drop every transfer without telling anyone.
    for (auto& [key, t] : transfers) curl_multi_remove_handle(multi, t->easy);
    transfers.clear();
  }
};

// ---------------------------------------------------------------------------------------------
HttpClient& HttpClient::Instance() {
  static HttpClient client;
  return client;
}

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
  // The main-thread queue must outlive the network thread that posts into it.
  MainThread::Pending();
  curl_global_init(CURL_GLOBAL_DEFAULT);
  impl_->multi = curl_multi_init();
}

HttpClient::~HttpClient() {
  // The thread has to be joined before the multi handle is freed, because Loop uses it until its
  // last line.
  impl_->Stop();
  if (impl_->multi) curl_multi_cleanup(impl_->multi);
}

void HttpClient::Shutdown() {
  impl_->Stop();
  // Transfers dropped by Stop post no completion and so never call Released; the count is reset
  // for them here.
  inFlight_ = 0;
}

void HttpClient::Send(const std::shared_ptr<HttpRequest>& request, HttpRequest::Completion done) {
  if (!request) return;
  // A refused request never has its completion called, because done is dropped here.
  if (request->sent_ || request->aborted_) {
    Log::Warningf("[NET] a request can be sent once: {}", RedactUrl(request->url_));
    return;
  }
  request->sent_ = true;
  request->completion_ = std::move(done);
  // The stall watch counts from this moment until the first body byte arrives.
  request->lastProgressNs_.store(NowNs());
  ++inFlight_;
  {
    std::lock_guard lock(impl_->mutex);
    impl_->toAdd.push_back(request);
    impl_->StartLocked();
  }
  impl_->Wake();
}

void HttpClient::Released() {
  // Never below zero: completions posted before a Shutdown may still run afterwards.
  size_t n = inFlight_.load();
  // A failed exchange reloads n, so each retry tests the current count again.
  while (n > 0 && !inFlight_.compare_exchange_weak(n, n - 1)) {
  }
}

void HttpClient::Abort(HttpRequest* request) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->toAbort.push_back(request->shared_from_this());
  }
  impl_->Wake();
}

void HttpClient::Resume(HttpRequest* request) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->toResume.push_back(request->shared_from_this());
  }
  impl_->Wake();
}

// ---------------------------------------------------------------------------------------------
HttpRequest::HttpRequest(Passkey, HttpMethod method, std::string url) : method_(method), url_(std::move(url)) {}

std::shared_ptr<HttpRequest> HttpRequest::Get(std::string url) {
  return std::make_shared<HttpRequest>(Passkey{}, HttpMethod::Get, std::move(url));
}

std::shared_ptr<HttpRequest> HttpRequest::Post(std::string url, const std::vector<HttpField>& form) {
  auto r = std::make_shared<HttpRequest>(Passkey{}, HttpMethod::Post, std::move(url));
  r->form_ = FormEncode(form);
  return r;
}

void HttpRequest::SetHeader(std::string_view name, std::string value) {
  // After Send the network thread reads these fields without a lock, so they must no longer
  // change.
  if (sent_) return;
  // A line break in a name or value would start a header line of its own in the request, and a
  // colon in the name would move the split between name and value.
  if (name.empty() || HasLineBreak(name) || HasLineBreak(value) || name.find(':') != std::string_view::npos) {
    // The value is not logged: headers carry credentials.
    Log::Warningf("[NET] refused a malformed request header for {}", RedactUrl(url_));
    return;
  }
  for (auto& h : headers_) {
    if (SameName(h.key, name)) {
      h.value = std::move(value);
      return;
    }
  }
  headers_.push_back({std::string(name), std::move(value)});
}

void HttpRequest::SetDownloadSink(std::shared_ptr<DownloadSink> sink, size_t chunkSize) {
  if (sent_) return;
  sink_ = std::move(sink);
  // A chunk size of 0 would keep the loop in DeliverPending from ever advancing.
  chunkSize_ = chunkSize == 0 ? 64 * 1024 : chunkSize;
}

void HttpRequest::Send(Completion done) { HttpClient::Instance().Send(shared_from_this(), std::move(done)); }

void HttpRequest::Abort() {
  if (aborted_ || done_) return;
  // An unsent request only gets this mark, and it is enough to make a later Send refuse it.
  aborted_ = true;
  if (!sent_) return;
  // Set before the abort is queued, so a request still waiting in toAdd is never started.
  cancelled_ = true;
  completion_ = nullptr;
  HttpClient::Instance().Abort(this);
  // FinishOnMain returns early for an aborted request, so its place in the count is given up here
  // instead.
  HttpClient::Instance().Released();
  if (sink_) sink_->AbandonContent();
}

std::string HttpRequest::ResponseHeader(std::string_view name) const {
  auto it = responseHeaders_.find(name);
  return it == responseHeaders_.end() ? std::string() : it->second;
}

float HttpRequest::DownloadProgress() const {
  if (done_) return 1.0f;
  if (sink_) {
    float p = sink_->GetProgress();
    if (p >= 0.0f) return p;
  }
  int64_t length = contentLength_.load();
  // Covers an unknown length (-1) and an empty body, which would divide by zero. Otherwise 50
  // bytes of 200 give 0.25.
  if (length <= 0) return 0.0f;
  return std::min(1.0f, static_cast<float>(static_cast<double>(BytesReceived()) / static_cast<double>(length)));
}

std::optional<uint64_t> HttpRequest::ContentLength() const {
  int64_t length = contentLength_.load();
  if (length < 0) return std::nullopt;
  return static_cast<uint64_t>(length);
}

HttpRequest::Clock::time_point HttpRequest::LastProgressTime() const {
  return Clock::time_point(std::chrono::nanoseconds(lastProgressNs_.load(std::memory_order_relaxed)));
}

double HttpRequest::SecondsSinceProgress() const {
  return std::chrono::duration<double>(Clock::now() - LastProgressTime()).count();
}

void HttpRequest::AnnounceOnMain(long status, HttpHeaders headers, int64_t contentLength) {
  if (aborted_ || announced_) return;
  announced_ = true;
  responseCode_ = status;
  responseHeaders_ = std::move(headers);
  if (!sink_) return;
  sink_->ReceiveResponse(status, responseHeaders_);
  // The sink may abort the request inside ReceiveResponse, so the flag is read again.
  if (contentLength >= 0 && !aborted_) sink_->ReceiveContentLength(static_cast<uint64_t>(contentLength));
}

void HttpRequest::DeliverPending() {
  bool resume;
  {
    std::lock_guard lock(sinkMutex_);
    // Swapping keeps the lock short: the sink works on delivering_ while the network thread goes
    // on filling pending_.
    delivering_.swap(pending_);
    deliveryPosted_ = false;
    resume = pausedForSink_;
    pausedForSink_ = false;
  }
  // Resuming before the sink runs lets the transfer continue during a slow delivery.
  if (resume && !aborted_) HttpClient::Instance().Resume(this);
  if (!aborted_ && !sinkRefused_ && sink_) {
    size_t offset = 0;
    while (offset < delivering_.size() && !aborted_) {
      // With 64 KiB chunks, 150 KiB arrive as 64, 64 and 22. The loop tests aborted_ each time
      // because the sink may abort from inside ReceiveData.
      size_t n = std::min(chunkSize_, delivering_.size() - offset);
      if (!sink_->ReceiveData(delivering_.data() + offset, n)) {
        sinkRefused_ = true;
        cancelled_ = true;
        HttpClient::Instance().Resume(this);  // lets a paused transfer see the refusal
        break;
      }
      offset += n;
    }
  }
  delivering_.clear();
}

void HttpRequest::FinishOnMain(long status, HttpHeaders headers, std::vector<uint8_t> body, bool transportError,
                               std::string error, bool reused) {
  if (aborted_) return;
  // Passes on bytes still waiting, so the sink has had the whole body before CompleteContent. That
  // delivery can itself abort the request, hence the second test.
  DeliverPending();
  if (aborted_) return;
  // Set before the sink and the completion are called, so an Abort from inside either does
  // nothing.
  done_ = true;
  HttpClient::Instance().Released();
  responseCode_ = status;
  responseHeaders_ = std::move(headers);
  body_ = std::move(body);
  transportError_ = transportError || sinkRefused_;
  // If the transfer itself failed, its own error text is kept even after a refusal. The sink's
  // text is used when the transfer had already succeeded, or when there is no other text.
  error_ = sinkRefused_ && !transportError ? "the download sink refused the body" : std::move(error);
  if (sinkRefused_ && error_.empty()) error_ = "the download sink refused the body";
  reusedConnection_ = reused;
  if (sink_) {
    if (transportError_) {
      sink_->AbandonContent();
    } else if (!sink_->CompleteContent()) {
      transportError_ = true;
      error_ = "the download sink could not keep the body";
    }
  }
  // Moved out before the call, so whatever the callback captured is released when this function
  // returns and not held by the request.
  auto done = std::move(completion_);
  completion_ = nullptr;
  if (done) done(*this);
}

}  // namespace engine
