#pragma once
// The request queue: the only way requests reach the backend. Requests wait in a first-in,
// first-out queue; a pump started once per period sends at most one per run while fewer than the
// limit are in flight; each response is judged by a validator (success, failure or retry) and
// retries go back to the tail of the queue.
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "net/Request.h"
#include "platform/core/Async.h"
#include "platform/core/GameObject.h"

namespace Base::Networking {

using HTTP::Arguments;
using HTTP::Controls;
using HTTP::Status;

struct NetworkEvent {
  bool HasFired = false;
  std::function<void()> Execute;
};

class EventManager : public engine::Component {
  ENGINE_COMPONENT(EventManager)
 public:
  using SuccessfulRequest = std::function<void(const HTTP::Body& body, const HTTP::Headers& headers)>;
  using SuccessfulABRequest = std::function<void()>;
  using FailedRequest = std::function<void(Status status)>;
  using CancleRequest = std::function<void()>;
  using ResponseValidator = std::function<bool(const HTTP::Body& payload, int64_t statusCode)>;
  using TryExecute = std::function<bool()>;
  enum class ValidationVerdict { none = 0, Error = 1, Retry = 2, Success = 3 };

  EventManager();
  ~EventManager() override;

  // Scene values.
  float queueSolveSpeed = 1;
  float maxConcurrentEvents = 5;

  HTTP::RequestManager* RequestManager() const { return requestManager_.get(); }
  const std::string& BaseURL() const { return baseURL_; }
  int QueueCount() const { return static_cast<int>(eventQueue.size()); }
  // Seconds of real time during which at least one request waited in the queue for the pump.
  double WaitingSeconds() const;
  static bool IsSuccess(Status status) { return HTTP::Code(status) >= 200 && HTTP::Code(status) <= 299; }

  void Initialize(const std::string& baseURL);

  CancleRequest Get(const std::string& apiPath, std::shared_ptr<Arguments> args, std::shared_ptr<Controls> controls,
                    SuccessfulRequest success, FailedRequest fail, HTTP::RequestProgress progress);
  CancleRequest Post(const std::string& apiPath, std::shared_ptr<Arguments> args, std::shared_ptr<Controls> controls,
                     SuccessfulRequest success, FailedRequest fail, HTTP::RequestProgress progress);
  // apiPath is a format in which {0} stands for the id and {1} for the cached copy's checksum.
  // Completes when the request has been queued.
  engine::Async<CancleRequest> Media(const std::string& apiPath, const std::string& id, std::shared_ptr<Arguments> args,
                                     std::shared_ptr<Controls> controls, SuccessfulRequest success, FailedRequest fail,
                                     HTTP::RequestProgress progress);
  CancleRequest AB(const std::string& apiPath, const std::string& id, std::shared_ptr<Arguments> args,
                   std::shared_ptr<Controls> controls, SuccessfulABRequest success, FailedRequest fail,
                   HTTP::RequestProgress progress);

  void VisitFields(engine::Fields& f) override {
    f("queueSolveSpeed", queueSolveSpeed)("maxConcurrentEvents", maxConcurrentEvents);
  }

  void Awake() override;
  void OnDestroy() override;

  // One pump run (public for tests that drive the queue by hand).
  void HandleQueue();

 private:
  // What one call carries through its queueing, its judging and its retries.
  struct Call {
    std::string apiPath;
    std::shared_ptr<Arguments> args;
    std::shared_ptr<Controls> controls;
    SuccessfulRequest success;
    FailedRequest fail;
    HTTP::RequestProgress progress;
  };
  using CallPtr = std::shared_ptr<const Call>;
  static CallPtr MakeCall(const std::string& apiPath, std::shared_ptr<Arguments> args,
                          std::shared_ptr<Controls> controls, SuccessfulRequest success, FailedRequest fail,
                          HTTP::RequestProgress progress);
  CancleRequest RegisterEvent(std::function<void()> request, std::shared_ptr<Controls> controls);
  // GET and POST share their queueing and judging.
  CancleRequest QueueApi(engine::HttpMethod verb, CallPtr call);
  engine::Async<CancleRequest> QueueMedia(CallPtr call, std::string id);
  CancleRequest QueueBundle(CallPtr call, std::string id);
  engine::Routine Pump();
  engine::Routine MediaRoutine(CallPtr call, std::string id, engine::Async<CancleRequest> queued);
  engine::Routine DelayedRetry(float seconds, std::function<void()> retry);
  // Carries out a verdict; `retry` re-issues the same call.
  void ValidateEvent(ValidationVerdict verdict, Status status, const HTTP::Body& body, const HTTP::Headers& headers,
                     const Call& call, std::function<void()> retry);
  static ValidationVerdict CountDown(Controls& controls);

  std::deque<std::shared_ptr<NetworkEvent>> eventQueue;
  std::chrono::steady_clock::time_point waitingSince_;
  std::chrono::steady_clock::duration waited_{};
  std::unique_ptr<HTTP::RequestManager> requestManager_;
  std::string baseURL_;
};

}  // namespace Base::Networking
