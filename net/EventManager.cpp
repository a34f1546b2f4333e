/*
 * Queues backend calls, sends them at a set pace and turns their responses into a success
 * callback, a failure callback or another attempt. A public call is packed by MakeCall into one
 * shared Call and queued through RegisterEvent; Pump runs HandleQueue, whose Execute hands the
 * call to the RequestManager, and the response comes back to a lambda that picks the verdict for
 * ValidateEvent. A retry queues the same Call again, so the remaining RetryCount and a changed
 * header carry over. Initialize has to run before the first send, because the RequestManager has
 * no senders until then.
 */
#include "net/EventManager.h"

#include <algorithm>
#include <charconv>
#include <ctime>

#include "core/Hub.h"
#include "net/CacheManager.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/Time.h"
#include "platform/net/HttpDate.h"
#include "platform/net/Url.h"
#include "platform/storage/Storage.h"

namespace Base::Networking {

namespace Log = engine::Log;
using Cache::CacheManager;

namespace {

// Seconds a 429 answer asks to wait ("Retry-After": seconds or an HTTP date), capped at 60;
// negative when it asks nothing usable.
float RetryAfterSeconds(const HTTP::Headers& headers) {
  auto it = headers.find("Retry-After");
  if (it == headers.end()) return -1;
  const std::string& v = it->second;
  long seconds = 0;
  auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), seconds);
  // The number counts only if the whole text was parsed: "120" gives 60 and "-5" gives 0, while
  // "12s" or a value too large for long goes on to the date parser.
  if (ec == std::errc() && end == v.data() + v.size())
    return std::min(60.0f, static_cast<float>(std::max(0L, seconds)));
  if (auto when = engine::ParseHttpDate(v)) {
    double delta = std::difftime(*when, std::time(nullptr));
    // A date that has already passed gives 0, not a negative wait.
    return static_cast<float>(std::clamp(delta, 0.0, 60.0));
  }
  return -1;
}

// Fills the format in a single pass, so a "{1}" inside the id is not expanded. With MediaPath, id
// "car.png" and checksum "0" the result is "api/cars/media?name=car.png&checksum=0".
std::string FormatMediaPath(const std::string& format, const std::string& id, const std::string& checksum) {
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    // Near the end of the format compare uses the shorter rest, so it neither matches nor reads
    // past the end.
    if (format.compare(i, 3, "{0}") == 0) {
      out += engine::EscapeURL(id);
      i += 2;
    } else if (format.compare(i, 3, "{1}") == 0) {
      out += engine::EscapeURL(checksum);
      i += 2;
    } else {
      out += format[i];
    }
  }
  return out;
}

}  // namespace

EventManager::EventManager() : requestManager_(std::make_unique<HTTP::RequestManager>()) {}
EventManager::~EventManager() = default;

void EventManager::Awake() {
  InstanceManifest::Register(this);
  InstanceManifest::Register(requestManager_.get());
  StartRoutine(Pump());
}

// The in-flight list is static, so this aborts the transfers of every sender, not one queue's
// share.
void EventManager::OnDestroy() { HTTP::Request::KillAll(); }

// Passes this component as the host on which the transfer routines run, so they depend on it being
// active.
void EventManager::Initialize(const std::string& baseURL) {
  baseURL_ = baseURL;
  requestManager_->Initialize(baseURL, this);
}

// The period starts anew after each HandleQueue: with queueSolveSpeed 1, at most one request
// leaves per second of engine time.
engine::Routine EventManager::Pump() {
  for (;;) {
    // The period is read while waiting, so a value the scene sets after creation already
    // applies to the first run.
    const double since = engine::Time::time;
    co_await engine::Until([this, since] { return engine::Time::time - since >= queueSolveSpeed; });
    HandleQueue();
  }
}

// Sends at most one live request. Cancelled events are dropped on the way without using up the
// run, so three cancelled entries ahead of a live one do not delay it.
void EventManager::HandleQueue() {
  while (!eventQueue.empty()) {
    // Checked before the pop, so at the limit the queue keeps its order and content. With a limit
    // of 5, a fifth request may start while four are in flight, but not a sixth.
    if (static_cast<float>(HTTP::Request::ConcurrentRequests()) >= maxConcurrentEvents) return;
    auto ev = eventQueue.front();
    eventQueue.pop_front();
    // The waiting interval ends when the last event leaves. It is closed before Execute runs, so
    // an event queued from inside Execute opens a new interval.
    if (eventQueue.empty()) waited_ += std::chrono::steady_clock::now() - waitingSince_;
    if (ev->HasFired) continue;
    if (ev->Execute) ev->Execute();
    return;
  }
}

// Adds the interval still open to the closed ones. Overlapping waits count once: one request
// waiting from 0 s to 2 s and another from 1 s to 3 s give 3 seconds, not 4.
double EventManager::WaitingSeconds() const {
  auto total = waited_;
  if (!eventQueue.empty()) total += std::chrono::steady_clock::now() - waitingSince_;
  return std::chrono::duration<double>(total).count();
}

// Appends to the queue and returns the function that cancels the call. Cancelling works in both
// phases: HasFired makes HandleQueue skip a queued event, and Abort ends a running transfer.
// Because retries share the same controls, the function from the first attempt also stops later
// ones.
EventManager::CancleRequest EventManager::RegisterEvent(std::function<void()> request,
                                                        std::shared_ptr<Controls> controls) {
  auto ev = std::make_shared<NetworkEvent>();
  ev->Execute = std::move(request);
  if (eventQueue.empty()) waitingSince_ = std::chrono::steady_clock::now();
  eventQueue.push_back(ev);
  // Weak, so a cancel function the caller keeps does not hold the event and its captured callbacks
  // alive after the send.
  std::weak_ptr<NetworkEvent> weak = ev;
  return [weak, controls] {
    if (auto e = weak.lock()) e->HasFired = true;
    if (controls) controls->Abort = true;
  };
}

// Uses up one attempt and decides whether another follows. Starting from RetryCount 3, the first
// two failures give Retry (2, then 1 left) and the third gives Error; starting from 1, the first
// failure is final.
EventManager::ValidationVerdict EventManager::CountDown(Controls& controls) {
  controls.RetryCount -= 1;
  return controls.RetryCount > 0 ? ValidationVerdict::Retry : ValidationVerdict::Error;
}

// Callbacks may be empty and are tested first. On Retry neither callback runs, so the caller hears
// nothing until a later attempt ends in Success or Error.
void EventManager::ValidateEvent(ValidationVerdict verdict, Status status, const HTTP::Body& body,
                                 const HTTP::Headers& headers, const Call& call, std::function<void()> retry) {
  switch (verdict) {
    case ValidationVerdict::Success:
      if (call.success) call.success(body, headers);
      return;
    case ValidationVerdict::Error:
      if (call.fail) call.fail(status);
      return;
    case ValidationVerdict::Retry: {
      float wait = status == Status::TooManyRequests ? RetryAfterSeconds(headers) : -1;
      // Only a wait above 0 is timed; 0 and -1 both retry at once, which still means going to the
      // tail of the queue and waiting for the pump.
      if (wait > 0) StartRoutine(DelayedRetry(wait, std::move(retry)));
      else retry();
      return;
    }
    default:
      Log::Error("Unknown ValidationVerdict: " + std::to_string(static_cast<int>(verdict)) + " (" +
                 HTTP::ToString(status) + ")");
  }
}

// Waits before queueing, so a delayed retry takes up neither a place in the queue nor a transfer.
engine::Routine EventManager::DelayedRetry(float seconds, std::function<void()> retry) {
  co_await engine::RealSeconds{seconds};
  retry();
}

// Replaces null args and controls with defaults; the judging lambdas dereference controls without
// a test. Call is const, but what its pointers refer to is not: RetryCount and the headers change
// between attempts.
EventManager::CallPtr EventManager::MakeCall(const std::string& apiPath, std::shared_ptr<Arguments> args,
                                             std::shared_ptr<Controls> controls, SuccessfulRequest success,
                                             FailedRequest fail, HTTP::RequestProgress progress) {
  if (!args) args = Arguments::Default();
  if (!controls) controls = Controls::Default();
  return std::make_shared<const Call>(
      Call{apiPath, std::move(args), std::move(controls), std::move(success), std::move(fail), std::move(progress)});
}

EventManager::CancleRequest EventManager::Get(const std::string& apiPath, std::shared_ptr<Arguments> args,
                                              std::shared_ptr<Controls> controls, SuccessfulRequest success,
                                              FailedRequest fail, HTTP::RequestProgress progress) {
  return QueueApi(engine::HttpMethod::Get, MakeCall(apiPath, std::move(args), std::move(controls), std::move(success),
                                                    std::move(fail), std::move(progress)));
}

EventManager::CancleRequest EventManager::Post(const std::string& apiPath, std::shared_ptr<Arguments> args,
                                               std::shared_ptr<Controls> controls, SuccessfulRequest success,
                                               FailedRequest fail, HTTP::RequestProgress progress) {
  return QueueApi(engine::HttpMethod::Post, MakeCall(apiPath, std::move(args), std::move(controls), std::move(success),
                                                     std::move(fail), std::move(progress)));
}

// Each lambda holds a Ref and tests it before use, since the component may be gone by the time the
// pump, the response or a delayed retry gets there.
EventManager::CancleRequest EventManager::QueueApi(engine::HttpMethod verb, CallPtr call) {
  engine::Ref<EventManager> self(this);
  auto send = [self, verb, call] {
    if (!self) return;
    auto judge = [self, verb, call](const HTTP::Body& body, const HTTP::Headers& headers, Status status) {
      if (!self) return;
      // A 429 does not touch RetryCount, so being throttled uses up no attempts. Any other status
      // outside 200 to 299, 304 included, costs one.
      ValidationVerdict v = status == Status::TooManyRequests ? ValidationVerdict::Retry
                            : IsSuccess(status)               ? ValidationVerdict::Success
                                                              : CountDown(*call->controls);
      self->ValidateEvent(v, status, body, headers, *call, [self, verb, call] {
        if (self) self->QueueApi(verb, call);
      });
    };
    auto* requests = self->RequestManager();
    if (verb == engine::HttpMethod::Post)
      requests->POST(call->apiPath, call->args, call->controls, judge, call->progress);
    else requests->GET(call->apiPath, call->args, call->controls, judge, call->progress);
  };
  return RegisterEvent(send, call->controls);
}

engine::Async<EventManager::CancleRequest> EventManager::Media(const std::string& apiPath, const std::string& id,
                                                               std::shared_ptr<Arguments> args,
                                                               std::shared_ptr<Controls> controls,
                                                               SuccessfulRequest success, FailedRequest fail,
                                                               HTTP::RequestProgress progress) {
  return QueueMedia(
      MakeCall(apiPath, std::move(args), std::move(controls), std::move(success), std::move(fail), std::move(progress)),
      id);
}

// Each attempt starts a new MediaRoutine and so takes a new checksum. On a retry the returned
// Async is ignored; the caller keeps the cancel function of the first attempt.
engine::Async<EventManager::CancleRequest> EventManager::QueueMedia(CallPtr call, std::string id) {
  engine::Async<CancleRequest> queued;
  if (!StartRoutine(MediaRoutine(std::move(call), std::move(id), queued))) {
    queued.Reject("the request queue is inactive");
  }
  return queued;
}

engine::Routine EventManager::MediaRoutine(CallPtr call, std::string id, engine::Async<CancleRequest> queued) {
  auto sum = co_await CacheManager::GetCheckSum(id);
  // A checksum that could not be computed is treated like a missing file, so the request does not
  // claim a cached copy.
  std::string checksum = sum.ok() ? sum.value() : "0";
  std::string path = FormatMediaPath(call->apiPath, id, checksum);
  engine::Ref<EventManager> self(this);
  auto send = [self, path, id, call] {
    if (!self) return;
    self->RequestManager()->GET(
        path, call->args, call->controls,
        [self, id, call](const HTTP::Body& body, const HTTP::Headers& headers, Status status) {
          if (!self) return;
          ValidationVerdict v;
          // On a 304 this is replaced by the cached bytes, so the success callback gets the
          // content whether it came from the backend or the cache.
          HTTP::Body served = body;
          if (status == Status::TooManyRequests) {
            v = ValidationVerdict::Retry;
          } else if (status == Status::NotModified) {
            std::optional<std::vector<uint8_t>> cached;
            // A copy that vanished since the checksum was taken is a failed attempt: the retry
            // asks again with checksum "0".
            if (CacheManager::ReadCache(id, cached)) {
              served = std::move(*cached);
              v = ValidationVerdict::Success;
            } else {
              v = CountDown(*call->controls);
            }
          } else if (IsSuccess(status)) {
            // Stored before the success callback runs, so code called from there already finds the
            // new copy.
            CacheManager::WriteCache(id, body);
            v = ValidationVerdict::Success;
          } else {
            v = CountDown(*call->controls);
          }
          self->ValidateEvent(v, status, served, headers, *call, [self, id, call] {
            if (self) self->QueueMedia(call, id);
          });
        },
        call->progress);
  };
  queued.Resolve(RegisterEvent(send, call->controls));
}

EventManager::CancleRequest EventManager::AB(const std::string& apiPath, const std::string& id,
                                             std::shared_ptr<Arguments> args, std::shared_ptr<Controls> controls,
                                             SuccessfulABRequest success, FailedRequest fail,
                                             HTTP::RequestProgress progress) {
  // The bundle ends up as a file, so the body and headers are dropped and the caller's callback
  // takes no arguments.
  SuccessfulRequest stored = [success = std::move(success)](const HTTP::Body&, const HTTP::Headers&) {
    if (success) success();
  };
  return QueueBundle(
      MakeCall(apiPath, std::move(args), std::move(controls), std::move(stored), std::move(fail), std::move(progress)),
      id);
}

EventManager::CancleRequest EventManager::QueueBundle(CallPtr call, std::string id) {
  engine::Ref<EventManager> self(this);
  if (CacheManager::GetPath(id).empty()) {
    // The id names the bundle's file in the cache: one that would leave the folder is never sent.
    engine::Log::Error("[ND] refused to download the bundle \"" + id + "\": the id is not a plain file name");
    // Posted instead of called here, so that the caller has its cancel function before the failure
    // arrives.
    engine::MainThread::Post([self, fail = call->fail] {
      if (self && fail) fail(Status::errorKyvo);
    });
    return [] {};
  }
  auto send = [self, id, call] {
    if (!self) return;
    self->RequestManager()->AB(
        call->apiPath, id, CacheManager::Root(), call->args, call->controls,
        [self, id, call](const HTTP::Body& body, const HTTP::Headers& headers, Status status) {
          if (!self) return;
          // Unlike in QueueApi, a 304 is a success here: it says that the copy in the cache folder
          // is current.
          ValidationVerdict v = status == Status::TooManyRequests                    ? ValidationVerdict::Retry
                                : status == Status::NotModified || IsSuccess(status) ? ValidationVerdict::Success
                                                                                     : CountDown(*call->controls);
          // Success means the bundle is a file at its id. A 304 for a copy that vanished since
          // its checksum was taken (or something else at that name) is a failed attempt, and the
          // retry asks for the whole bundle; a body that could not be stored ends as a transport
          // error before it gets here.
          if (v == ValidationVerdict::Success && !engine::Files::Size(CacheManager::GetPath(id))) {
            // The checksum header was set once by the caller and is not recomputed on a retry, so
            // it is changed in the shared args that the next attempt sends.
            for (auto& h : call->args->Header)
              if (h.Key == "Asset-checksum") h.Value = "0";  // nothing cached any more
            v = CountDown(*call->controls);
          }
          self->ValidateEvent(v, status, body, headers, *call, [self, id, call] {
            if (self) self->QueueBundle(call, id);
          });
        },
        call->progress);
  };
  return RegisterEvent(send, call->controls);
}

}  // namespace Base::Networking
