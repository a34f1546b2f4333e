#pragma once
// The request layer: turns an API path plus arguments into one HTTP exchange with the backend and
// reports the outcome through one callback. It owns the default headers and form fields, the base
// address, progress reporting, the stall time-out, cancellation and the list of requests in
// flight. Queueing, retries and validation are the request queue's.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/RequestTypes.h"
#include "platform/core/GameObject.h"

namespace Base::Networking::HTTP {

class Request {
 public:
  virtual ~Request() = default;

  engine::Ref<engine::Component> _asyncHost;
  std::string basePath;
  Arguments AdditionalArguments;

  static constexpr float HandleFrequency = 0.15f;

  // The requests in flight, shared by every request object.
  static std::vector<std::shared_ptr<engine::HttpRequest>>& currentRequest();
  static int ConcurrentRequests() { return static_cast<int>(currentRequest().size()); }
  static void DebugQueue();
  // Aborts every request in flight (application exit).
  static void KillAll();
  // Resolves a path against the base address; logs and returns the path unchanged when it cannot.
  std::string GetUrl(const std::string& path) const;

  // The address as logged: secret query values are masked.
  static std::string Redacted(const std::string& url);

 protected:
  static void AddHeaders(engine::HttpRequest& request, std::initializer_list<const Arguments*> args);
  static std::vector<engine::HttpField> GetBody(std::initializer_list<const Arguments*> args);
  static void WarnAboutBody(const Arguments& args);
  // Sends the request and runs its routine on the host until it completes.
  void Start(std::shared_ptr<engine::HttpRequest> request, std::shared_ptr<Controls> controls, RequestResponse response,
             RequestProgress progress);
};

class GetRequest : public Request {
 public:
  void Send(const std::string& path, std::shared_ptr<Arguments> args, std::shared_ptr<Controls> controls,
            RequestResponse response, RequestProgress progress);
};

class PostRequest : public Request {
 public:
  void Send(const std::string& path, std::shared_ptr<Arguments> args, std::shared_ptr<Controls> controls,
            RequestResponse response, RequestProgress progress);
};

// A GET whose body streams into a file of the cache folder.
class AssetBundleRequest : public Request {
 public:
  void Send(const std::string& path, const std::string& fileName, const std::string& cacheRoot,
            std::shared_ptr<Arguments> args, std::shared_ptr<Controls> controls, RequestResponse response,
            RequestProgress progress);
};

// The factory the request queue owns.
class RequestManager : public engine::Object {
 public:
  std::unique_ptr<GetRequest> get;
  std::unique_ptr<PostRequest> post;
  std::unique_ptr<AssetBundleRequest> ab;
  std::optional<std::vector<Parameter>> Headers;
  std::optional<std::vector<Parameter>> Body;

  void Initialize(const std::string& serverURL, engine::Component* host);
  // Makes Headers (Body) the default headers (form fields) of all three request kinds.
  void UpdateHedars();
  void UpdateBody();

  void GET(const std::string& path, std::shared_ptr<Arguments> args, std::shared_ptr<Controls> controls,
           RequestResponse response, RequestProgress progress);
  void POST(const std::string& path, std::shared_ptr<Arguments> args, std::shared_ptr<Controls> controls,
            RequestResponse response, RequestProgress progress);
  void AB(const std::string& path, const std::string& fileName, const std::string& cacheRoot,
          std::shared_ptr<Arguments> args, std::shared_ptr<Controls> controls, RequestResponse response,
          RequestProgress progress);
};

}  // namespace Base::Networking::HTTP
