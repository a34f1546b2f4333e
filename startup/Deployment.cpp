#include "startup/Deployment.h"

#include <fmt/format.h>

#include <cstdint>

#include "platform/core/Log.h"
#include "platform/json/Json.h"
#include "platform/net/RemoteConfig.h"
#include "platform/storage/Storage.h"

namespace Client {

bool Deployment::Load(const std::string& path) {
  auto text = engine::Files::ReadText(path);
  if (!text) {
    engine::Log::Error("[CFG] settings file " + path + " cannot be read");
    return false;
  }
  engine::json::Document doc;
  std::string error;
  if (!doc.Parse(*text, &error) || doc.Root().kind() != engine::json::Value::Kind::Object) {
    engine::Log::Error("[CFG] settings file " + path + " is not a JSON object: " + error);
    return false;
  }
  auto root = doc.Root();
  // A value of the wrong kind or out of range is refused with a warning that names the key; the
  // setting keeps its default.
  auto refuse = [&](const char* key, const std::string& expected, const std::string& fallback) {
    engine::Log::Warningf("[CFG] settings file {}: \"{}\" must be {}; the default {} is used", path, key, expected,
                          fallback);
  };
  auto str = [&](const char* key, std::string& out) {
    engine::json::Value v;
    if (!root.Find(key, v)) return;
    if (v.kind() == engine::json::Value::Kind::String) out = std::string(v.AsString());
    else refuse(key, "a text", "\"" + out + "\"");
  };
  auto num = [&](const char* key, float& out, double low, double high, bool whole, const std::string& expected) {
    engine::json::Value v;
    if (!root.Find(key, v)) return;
    const double value = v.IsNumber() ? v.AsDouble() : 0;
    if (!v.IsNumber() || !(value >= low && value <= high) ||
        (whole && value != static_cast<double>(static_cast<int64_t>(value)))) {
      refuse(key, expected, fmt::format("{}", out));
      return;
    }
    out = static_cast<float>(value);
  };
  str("remoteConfigAddress", RemoteConfigAddress);
  str("remoteConfigEnvironment", RemoteConfigEnvironment);
  str("productWebsite", ProductWebsite);
  str("typeModule", TypeModule);
  str("androidStoreUrl", AndroidStoreURL);
  str("iosStoreUrl", IOSStoreURL);
  str("shortcutShowroomF1", ShortcutShowroomF1);
  str("shortcutShowroomF2", ShortcutShowroomF2);
  str("cacheFolder", CacheFolder);
  str("dataFolder", DataFolder);
  num("queueSolveSpeed", QueueSolveSpeed, 0, kLongestQueueSolveSpeed, false,
      fmt::format("a number of seconds from 0 to {}", kLongestQueueSolveSpeed));
  num("maxConcurrentEvents", MaxConcurrentEvents, 1, kMostConcurrentEvents, true,
      fmt::format("a whole number from 1 to {}", kMostConcurrentEvents));
  return true;
}

void Deployment::Apply() {
  engine::json::SetTypeModule(TypeModule);
  if (!CacheFolder.empty()) engine::Storage::SetRoot(CacheFolder);
  if (!DataFolder.empty()) engine::Storage::SetDataRoot(DataFolder);
  engine::RemoteConfig::Shared().SetAddress(RemoteConfigAddress);
  engine::RemoteConfig::Shared().SetEnvironmentID(RemoteConfigEnvironment);
}

}  // namespace Client
