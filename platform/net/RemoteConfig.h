#pragma once
// The remote-configuration client. It fetches one JSON object of string values from the
// configured address, keeps the last good answer in the cache folder for the next start, and
// tells listeners where the values they now read came from.
//
// Before any fetch (and after a failed one) the values are those cached from an earlier run, or
// none at all (readers then get their fallbacks).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Event.h"

namespace engine {

class HttpRequest;

enum class ConfigOrigin { Default = 0, Cached = 1, Remote = 2 };
const char* ToString(ConfigOrigin origin);

struct ConfigResponse {
  // Where the values held after this fetch came from.
  ConfigOrigin requestOrigin = ConfigOrigin::Default;
  // Why the fetch did not give fresh values (empty when the origin is Remote).
  std::string error;
};

class RemoteConfig {
 public:
  // `cacheFile` empty: "config/remote-config.json" under Storage::Root(), looked up at use.
  explicit RemoteConfig(std::string address = "", std::string cacheFile = "");
  ~RemoteConfig();
  RemoteConfig(const RemoteConfig&) = delete;
  RemoteConfig& operator=(const RemoteConfig&) = delete;

  // The application's client; its address comes from the deployment settings.
  static RemoteConfig& Shared();

  void SetAddress(std::string address) { address_ = std::move(address); }
  const std::string& Address() const { return address_; }
  // Selects an environment of the service; sent as the query parameter "environment". Empty
  // selects the service's default.
  void SetEnvironmentID(std::string id) { environment_ = std::move(id); }
  const std::string& EnvironmentID() const { return environment_; }
  // The time without a byte after which a fetch is given up.
  void SetStallTimeout(double seconds) { stallTimeout_ = seconds; }

  // Starts a fetch (a fetch still running is dropped). FetchCompleted fires on the main thread.
  void Fetch();
  bool IsFetching() const;
  Event<const ConfigResponse&> FetchCompleted;

  // The values in use and their origin.
  ConfigOrigin Origin();
  std::string GetString(const std::string& key, const std::string& fallback = "");
  bool HasKey(const std::string& key);
  std::vector<std::string> Keys();

  std::string CacheFile() const;

 private:
  void LoadCache();
  void Complete(HttpRequest& request);

  std::string address_;
  std::string cacheFile_;
  std::string environment_;
  double stallTimeout_ = 10.0;
  bool cacheLoaded_ = false;
  ConfigOrigin origin_ = ConfigOrigin::Default;
  std::map<std::string, std::string> values_;
  std::shared_ptr<HttpRequest> request_;
};

}  // namespace engine
