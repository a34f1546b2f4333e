/*
 * Keeps a map of string settings filled from two sources: a cache file read once on first use, and
 * an HTTP fetch that replaces the whole map and rewrites that file. The readers and Fetch run
 * LoadCache first. A request that ends calls Complete, which swaps in the new values or keeps the
 * old ones, then tells the listeners. No lock guards the map, so calls and the request's callback
 * belong on one thread.
 */
#include "platform/net/RemoteConfig.h"

#include <nlohmann/json.hpp>

#include <optional>

#include "platform/core/Log.h"
#include "platform/json/Json.h"
#include "platform/net/Http.h"
#include "platform/storage/Storage.h"

namespace engine {
namespace {

// The string values of a JSON object; numbers and booleans are kept as their JSON text, other
// kinds are skipped. Nothing when the text is not a JSON object.
std::optional<std::map<std::string, std::string>> ParseValues(std::string_view text, std::string* error) {
  json::Document doc;
  std::string reason;
  if (!doc.Parse(text, &reason)) {
    *error = "the answer is not JSON: " + reason;
    return std::nullopt;
  }
  json::Value root = doc.Root();
  if (root.kind() != json::Value::Kind::Object) {
    *error = "the answer is not a JSON object";
    return std::nullopt;
  }
  std::map<std::string, std::string> values;
  for (const auto& [key, value] : root.Members()) {
    switch (value.kind()) {
      case json::Value::Kind::String: values[std::string(key)] = std::string(value.AsString()); break;
      case json::Value::Kind::Int:
      case json::Value::Kind::UInt:
      case json::Value::Kind::Double:
      case json::Value::Kind::Bool: values[std::string(key)] = value.ToJson(); break;
      // Null, arrays and objects leave no entry, so HasKey is false for such a key and GetString
      // gives the fallback.
      default: break;
    }
  }
  return values;
}

}  // namespace

const char* ToString(ConfigOrigin origin) {
  switch (origin) {
    case ConfigOrigin::Default: return "Default";
    case ConfigOrigin::Cached: return "Cached";
    case ConfigOrigin::Remote: return "Remote";
  }
  return "Default";
}

RemoteConfig::RemoteConfig(std::string address, std::string cacheFile)
    : address_(std::move(address)), cacheFile_(std::move(cacheFile)) {
  // The transport must outlive this client, which aborts its fetch when it goes.
  HttpClient::Instance();
}

RemoteConfig::~RemoteConfig() {
  if (request_) request_->Abort();
}

RemoteConfig& RemoteConfig::Shared() {
  static RemoteConfig shared;
  return shared;
}

std::string RemoteConfig::CacheFile() const {
  if (!cacheFile_.empty()) return cacheFile_;
  return Storage::Join(Storage::Join(Storage::Root(), "config"), "remote-config.json");
}

void RemoteConfig::LoadCache() {
  if (cacheLoaded_) return;
  // Set before the file is read, so a missing or broken cache is tried once and not again at each
  // lookup.
  cacheLoaded_ = true;
  std::string path = CacheFile();
  if (!Files::Exists(path)) return;
  auto text = Files::ReadText(path);
  std::string error;
  auto values = text ? ParseValues(*text, &error) : std::nullopt;
  if (!values) {
    Log::Warningf("[CFG] ignoring the cached configuration {}: {}", path, text ? error : "unreadable");
    return;
  }
  values_ = std::move(*values);
  origin_ = ConfigOrigin::Cached;
}

ConfigOrigin RemoteConfig::Origin() {
  LoadCache();
  return origin_;
}

std::string RemoteConfig::GetString(const std::string& key, const std::string& fallback) {
  LoadCache();
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

bool RemoteConfig::HasKey(const std::string& key) {
  LoadCache();
  return values_.count(key) != 0;
}

std::vector<std::string> RemoteConfig::Keys() {
  LoadCache();
  std::vector<std::string> keys;
  for (const auto& [k, v] : values_) keys.push_back(k);
  return keys;
}

// request_ stays set after a fetch has ended, so its state has to be asked too.
bool RemoteConfig::IsFetching() const { return request_ && !request_->IsDone() && !request_->IsAborted(); }

void RemoteConfig::Fetch() {
  // Loading now keeps a later first read from putting the older cached values over the fetched
  // ones.
  LoadCache();
  if (request_) request_->Abort();
  std::string url = address_;
  if (!environment_.empty()) {
    // With the environment "dev", an address ending in /cfg gains ?environment=dev, and one ending
    // in /cfg?v=2 gains &environment=dev.
    url += (url.find('?') == std::string::npos ? "?" : "&");
    url += "environment=" + EscapeURL(environment_);
  }
  request_ = HttpRequest::Get(url);
  request_->SetHeader("Accept", "application/json");
  if (stallTimeout_ > 0) request_->SetStallTimeout(stallTimeout_);
  request_->Send([this](HttpRequest& r) { Complete(r); });
}

void RemoteConfig::Complete(HttpRequest& request) {
  // Fetch replaces request_, which could otherwise destroy this request while its own callback
  // still runs.
  auto keep = request_;  // the listeners may start the next fetch
  ConfigResponse response;
  if (request.TransportError()) {
    response.error = "no answer from " + request.Url() + ": " + request.ErrorText();
  } else if (request.ResponseCode() < 200 || request.ResponseCode() > 299) {
    // Every status outside 200 to 299 counts as a failure, so a 304 also leaves the values as they
    // were.
    response.error = "status " + std::to_string(request.ResponseCode()) + " from " + request.Url();
  } else {
    std::string error;
    auto values = ParseValues(request.BodyText(), &error);
    if (!values) {
      response.error = error + " (" + request.Url() + ")";
    } else {
      values_ = std::move(*values);
      origin_ = ConfigOrigin::Remote;
      std::string path = CacheFile();
      nlohmann::json doc = nlohmann::json::object();
      // Each value is written as a JSON string: a number 5 was kept as "5" and reads back as the
      // same text at the next start.
      for (const auto& [k, v] : values_) doc[k] = v;
      std::string writeError;
      auto slash = path.find_last_of('/');
      // A bare file name has no folder to make, and a slash at position 0 means the root.
      if (slash != std::string::npos && slash > 0) Files::MakeFolders(path.substr(0, slash));
      // With the replace handler, bytes that are not valid UTF-8 become U+FFFD, where the default
      // handler would throw. A failed write is only logged; the new values stay in use.
      if (!Files::WriteAtomic(path, doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace), &writeError))
        Log::Warningf("[CFG] can't keep the configuration for the next start: {}", writeError);
    }
  }
  // The error text doubles as the failure flag, so each failing branch above has to set it.
  if (!response.error.empty()) {
    Log::Warningf("[CFG] configuration fetch failed: {}", response.error);
    // A failed fetch leaves the values as they were: cached from an earlier run, or defaults.
    if (origin_ == ConfigOrigin::Remote) origin_ = ConfigOrigin::Cached;
  }
  response.requestOrigin = origin_;
  FetchCompleted.Invoke(response);
}

}  // namespace engine
