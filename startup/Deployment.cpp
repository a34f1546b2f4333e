#include "startup/Deployment.h"

#include "platform/core/Log.h"
#include "platform/core/json/Json.h"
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
  auto str = [&](const char* key, std::string& out) {
    engine::json::Value v;
    if (root.Find(key, v) && v.kind() == engine::json::Value::Kind::String) out = std::string(v.AsString());
  };
  auto num = [&](const char* key, float& out) {
    engine::json::Value v;
    if (root.Find(key, v) && v.IsNumber()) out = static_cast<float>(v.AsDouble());
  };
  str("remoteConfigAddress", RemoteConfigAddress);
  str("remoteConfigEnvironment", RemoteConfigEnvironment);
  str("productWebsite", ProductWebsite);
  str("typeModule", TypeModule);
  str("cacheFolder", CacheFolder);
  str("dataFolder", DataFolder);
  num("queueSolveSpeed", QueueSolveSpeed);
  num("maxConcurrentEvents", MaxConcurrentEvents);
  return true;
}

void Deployment::Apply() {
  engine::json::SetTypeModule(TypeModule);
  if (!CacheFolder.empty()) engine::Storage::SetRoot(CacheFolder);
  if (!DataFolder.empty()) engine::Storage::SetDataRoot(DataFolder);
  engine::RemoteConfig::Shared().SetAddress(RemoteConfigAddress);
}

}  // namespace Client
