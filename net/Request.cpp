/*
 * Builds and runs the HTTP transfers behind the queue. RequestManager passes a call to its GET,
 * POST or bundle sender, which resolves the URL, applies shared and per-call arguments and gives
 * the request to Start; Start runs HandleRequest on the host component, and that routine watches
 * the transfer and reports body, headers and status once. All transfers share one static in-flight
 * list. RequestManager's Initialize must come first, then UpdateHedars and UpdateBody, since it
 * creates new senders without shared arguments.
 */
#include "net/Request.h"

#include <algorithm>

#include "net/AssetBundleDownloadHandler.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/net/Url.h"
#include "platform/storage/Storage.h"
#include "platform/text/TextFormat.h"

namespace Base::Networking::HTTP {

namespace Log = engine::Log;

namespace {

bool quitting = false;

// Removes a request from the in-flight list when its routine ends in any way (also when the
// routine is stopped with its host), aborting a transfer that is still running.
struct InFlight {
  std::shared_ptr<engine::HttpRequest> request;
  explicit InFlight(std::shared_ptr<engine::HttpRequest> r) : request(std::move(r)) {
    Request::currentRequest().push_back(request);
  }
  ~InFlight() {
    // A finished request is left alone; one still running means the routine was stopped early, and
    // without the abort its transfer would go on unwatched.
    if (request && !request->IsDone()) request->Abort();
    auto& list = Request::currentRequest();
    list.erase(std::remove(list.begin(), list.end(), request), list.end());
  }
};

// Takes shared pointers and callbacks by value, because the routine outlives the call that started
// it. A timeout is reported through response, but a cancelled request ends without it, so the
// queue neither retries nor fails it.
engine::Routine HandleRequest(std::shared_ptr<engine::HttpRequest> request, std::shared_ptr<Controls> controls,
                              RequestResponse response, RequestProgress progress) {
  InFlight guard(request);
  const std::string url = Request::Redacted(request->Url());
  Log::Info("[N] <b>START</b> <i>" + url + "</i>");
  bool timedOut = false, forced = false;
  float last = 0, stall = 0;
  request->Send();
  while (!request->IsDone()) {
    // Tested once per period, so a cancel takes effect within about HandleFrequency seconds.
    if (controls->Abort || quitting) {
      forced = true;
      request->Abort();
      break;
    }
    float p = request->DownloadProgress();
    if (progress) progress(p);
    Log::Info(engine::text::Format("[ND] <b>Progress</b> {0:00}% <i>{1}</i>", p * 100.0f, url));
    // Progress is read every HandleFrequency seconds; the end of the transfer is noticed in the
    // frame it happens instead of up to one period later.
    const double due = engine::Time::realtimeSinceStartup + Request::HandleFrequency;
    co_await engine::Until([&request, due] { return request->IsDone() || engine::Time::realtimeSinceStartup >= due; });
    // Leaves before the stall count, so a transfer that finished during the wait cannot be taken
    // for a timeout.
    if (request->IsDone()) break;
    // Measures time without progress, not total duration, so a slow but moving download is never
    // cut off. If HandleFrequency were 0.5 and Timeout 1, three unchanged readings would give 0.5,
    // 1.0 and 1.5, and the third would end the transfer; any change sets the count back to 0.
    stall = (p == last) ? stall + Request::HandleFrequency : 0.0f;
    last = p;
    if (stall > controls->Timeout) {
      Log::Error("[ND] <b>TIMEOUT</b> <i>" + url + "</i>");
      request->Abort();
      timedOut = true;
      break;
    }
  }

  Body body;
  Status status;
  // An HTTP error keeps its response code but gets no body. Otherwise errorKyvo stands unless the
  // transfer ran to its end without a transport error, so a timeout or broken connection never
  // passes on a partial body.
  if (request->HttpError()) {
    status = static_cast<Status>(request->ResponseCode());
  } else {
    status = Status::errorKyvo;
    if (request->IsDone() && !request->TransportError() && !timedOut && !forced) {
      body = request->Body();
      status = static_cast<Status>(request->ResponseCode());
    }
  }
  Log::Info("[N] <b>DONE</b> code:" + ToString(status) + " <i>" + url + "</i>");
  // Read for errors too: the queue needs Retry-After from a 429 answer.
  Headers headers = request->ResponseHeaders();
  if (!forced && response) response(body, headers, status);
}

}  // namespace

std::vector<std::shared_ptr<engine::HttpRequest>>& Request::currentRequest() {
  static std::vector<std::shared_ptr<engine::HttpRequest>> list;
  return list;
}

void Request::DebugQueue() { Log::Info("network queue: " + std::to_string(ConcurrentRequests())); }

void Request::KillAll() {
  auto& list = currentRequest();
  if (!list.empty()) Log::Info("Killing " + std::to_string(list.size()) + " requests on app exit");
  // Works on a copy, which keeps each request alive and the loop valid even if the list changes
  // during Abort. The guards of routines that end later find nothing to remove, which is harmless.
  auto copy = list;
  for (auto& r : copy) r->Abort();
  list.clear();
}

// A path that cannot be resolved against basePath is logged and returned unchanged, so the caller
// still builds a request from it.
std::string Request::GetUrl(const std::string& path) const {
  if (auto resolved = engine::ResolveUrl(basePath, path)) return *resolved;
  Log::Error("[Kyvo] [GetUrl] Can't create path from (" + Redacted(basePath) + ") and (" + Redacted(path) + ")");
  return path;
}

// Query values that are secrets (passcodes, tokens) never reach the log.
std::string Request::Redacted(const std::string& url) { return engine::RedactUrl(url); }

// Callers pass the shared arguments first, so the call's own headers are set last. Null entries
// are skipped.
void Request::AddHeaders(engine::HttpRequest& request, std::initializer_list<const Arguments*> args) {
  for (const Arguments* a : args) {
    if (!a) continue;
    for (const auto& h : a->Header) request.SetHeader(h.Key, h.Value);
  }
}

// Joins the fields in the order given and does not merge equal keys: a key in both the shared and
// the call's arguments is sent twice.
std::vector<engine::HttpField> Request::GetBody(std::initializer_list<const Arguments*> args) {
  std::vector<engine::HttpField> form;
  for (const Arguments* a : args) {
    if (!a) continue;
    for (const auto& f : a->Body) form.push_back({f.Key, f.Value});
  }
  return form;
}

void Request::WarnAboutBody(const Arguments& args) {
  if (!args.Body.empty()) Log::Warning("GET request is not suppose to contain body, data won't be sent!");
}

void Request::Start(std::shared_ptr<engine::HttpRequest> request, std::shared_ptr<Controls> controls,
                    RequestResponse response, RequestProgress progress) {
  engine::Component* host = _asyncHost.get();
  // If there is no active host the request is dropped with a log entry, and response is not
  // called.
  if (!host || !host->StartRoutine(
                   HandleRequest(std::move(request), std::move(controls), std::move(response), std::move(progress)))) {
    Log::Error("[N] the request host is missing or inactive; the request was not sent");
  }
}

void GetRequest::Send(const std::string& path, std::shared_ptr<Arguments> args, std::shared_ptr<Controls> controls,
                      RequestResponse response, RequestProgress progress) {
  if (!args) args = Arguments::Default();
  if (!controls) controls = Controls::Default();
  WarnAboutBody(*args);
  auto request = engine::HttpRequest::Get(GetUrl(path));
  AddHeaders(*request, {&AdditionalArguments, args.get()});
  Start(std::move(request), std::move(controls), std::move(response), std::move(progress));
}

void PostRequest::Send(const std::string& path, std::shared_ptr<Arguments> args, std::shared_ptr<Controls> controls,
                       RequestResponse response, RequestProgress progress) {
  if (!args) args = Arguments::Default();
  if (!controls) controls = Controls::Default();
  auto request = engine::HttpRequest::Post(GetUrl(path), GetBody({&AdditionalArguments, args.get()}));
  AddHeaders(*request, {&AdditionalArguments, args.get()});
  Start(std::move(request), std::move(controls), std::move(response), std::move(progress));
}

void AssetBundleRequest::Send(const std::string& path, const std::string& fileName, const std::string& cacheRoot,
                              std::shared_ptr<Arguments> args, std::shared_ptr<Controls> controls,
                              RequestResponse response, RequestProgress progress) {
  if (!args) args = Arguments::Default();
  if (!controls) controls = Controls::Default();
  WarnAboutBody(*args);
  std::string finalPath = engine::Storage::PathInside(cacheRoot, fileName);
  if (finalPath.empty()) {
    Log::Error("[ND] refused to store the bundle \"" + fileName + "\": the id is not a plain file name");
    // Called directly, before Send returns, because no transfer is started.
    if (response) response({}, {}, Status::errorKyvo);
    return;
  }
  // For "car.bundle" the name is a dot, a new GUID, "_car.bundle". The GUID keeps two downloads of
  // one bundle from writing to the same file, and the dot makes it one of the hidden files that
  // SweepTemporaryFiles clears from the cache folder.
  std::string tempPath =
      engine::Storage::Join(cacheRoot, "." + engine::text::Guid::NewGuid().ToString() + "_" + fileName);
  auto request = engine::HttpRequest::Get(GetUrl(path));
  AddHeaders(*request, {&AdditionalArguments, args.get()});
  request->SetDownloadSink(std::make_shared<CustomAssetBundleDownloadHandler>(finalPath, tempPath, fileName),
                           CustomAssetBundleDownloadHandler::kBufferSize);
  Start(std::move(request), std::move(controls), std::move(response), std::move(progress));
}

void RequestManager::Initialize(const std::string& serverURL, engine::Component* host) {
  get = std::make_unique<GetRequest>();
  post = std::make_unique<PostRequest>();
  ab = std::make_unique<AssetBundleRequest>();
  for (Request* r : std::initializer_list<Request*>{get.get(), post.get(), ab.get()}) {
    r->basePath = serverURL;
    r->_asyncHost.Reset(host);
  }
}

void RequestManager::UpdateHedars() {
  // The three senders are created together in Initialize, so testing one covers all. Without them
  // the call changes nothing and must be repeated after Initialize.
  if (!get) return;
  // The senders get copies, so a later change to Headers has no effect until this runs again; an
  // unset Headers clears the shared ones.
  std::vector<Parameter> h = Headers.value_or(std::vector<Parameter>{});
  get->AdditionalArguments.Header = h;
  post->AdditionalArguments.Header = h;
  ab->AdditionalArguments.Header = h;
}

// Only PostRequest puts these fields into a request; the other two senders hold them without
// sending them.
void RequestManager::UpdateBody() {
  if (!get) return;
  std::vector<Parameter> b = Body.value_or(std::vector<Parameter>{});
  get->AdditionalArguments.Body = b;
  post->AdditionalArguments.Body = b;
  ab->AdditionalArguments.Body = b;
}

void RequestManager::GET(const std::string& path, std::shared_ptr<Arguments> args, std::shared_ptr<Controls> controls,
                         RequestResponse response, RequestProgress progress) {
  if (get) get->Send(path, std::move(args), std::move(controls), std::move(response), std::move(progress));
}

void RequestManager::POST(const std::string& path, std::shared_ptr<Arguments> args, std::shared_ptr<Controls> controls,
                          RequestResponse response, RequestProgress progress) {
  if (post) post->Send(path, std::move(args), std::move(controls), std::move(response), std::move(progress));
}

void RequestManager::AB(const std::string& path, const std::string& fileName, const std::string& cacheRoot,
                        std::shared_ptr<Arguments> args, std::shared_ptr<Controls> controls, RequestResponse response,
                        RequestProgress progress) {
  if (ab)
    ab->Send(path, fileName, cacheRoot, std::move(args), std::move(controls), std::move(response), std::move(progress));
}

}  // namespace Base::Networking::HTTP
