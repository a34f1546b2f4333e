/*
 * Reads the deployment settings from a JSON file into static fields and passes part of them to the
 * engine services. Load only changes the fields and Apply only passes them on, so Apply has to run
 * after Load for the file to take effect there. Other settings, such as the product web site and
 * the shortcut showrooms, are read straight from the fields by the start-up code, which therefore
 * also has to run after Load.
 */
#include "startup/Deployment.h"

#include <fmt/format.h>

#include <cmath>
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
  // A list or a bare number is valid JSON but is refused, since the settings are looked up by key
  // in an object.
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
  // A missing key is no error and leaves the setting alone. On a refusal the setting has not been
  // touched yet, which is why its value can be quoted as the one that stays.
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
    // The range test is worded so that a NaN fails it too, and it runs before the cast, so only a
    // value within the range is converted to an integer. For maxConcurrentEvents, 2.5 becomes 2 in
    // the cast, differs from 2.5 and is refused; 1000 passes and 1001 is out of range.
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
  str("configuratorReturnShowroom", ConfiguratorReturnShowroom);
  str("cacheFolder", CacheFolder);
  str("dataFolder", DataFolder);
  num("queueSolveSpeed", QueueSolveSpeed, 0, kLongestQueueSolveSpeed, false,
      fmt::format("a number of seconds from 0 to {}", kLongestQueueSolveSpeed));
  num("maxConcurrentEvents", MaxConcurrentEvents, 1, kMostConcurrentEvents, true,
      fmt::format("a whole number from 1 to {}", kMostConcurrentEvents));
  auto flag = [&](const char* key, bool& out) {
    engine::json::Value v;
    if (!root.Find(key, v)) return;
    if (v.kind() == engine::json::Value::Kind::Bool) out = v.AsBool();
    else refuse(key, "true or false", out ? "true" : "false");
  };
  flag("arServicesInstalled", ARServicesInstalled);
  flag("arPlaneSupport", ARPlaneSupport);
  // The text goes into a copy first, so that a word such as "ask" never reaches CameraPermission.
  // A missing key or a value of the wrong kind leaves the copy at the current permission.
  std::string permission = CameraPermission;
  str("cameraPermission", permission);
  if (permission == "grant" || permission == "deny") CameraPermission = permission;
  else refuse("cameraPermission", "\"grant\" or \"deny\"", "\"" + CameraPermission + "\"");
  str("arCameraPicture", ARCameraPicture);
  num("arPlaneDelay", ARPlaneDelay, 0, 60, false, "a number of seconds from 0 to 60");
  if (engine::json::Value planes; root.Find("arPlanes", planes)) {
    // The planes are collected aside and replace the setting only when the whole list is good, so
    // one bad entry cannot leave half a list behind. An empty list is accepted and leaves no
    // planes.
    std::vector<engine::ar::SimPlane> read;
    bool good = planes.kind() == engine::json::Value::Kind::Array;
    for (const auto& p : planes.Elements()) {
      engine::json::Value center, size;
      std::vector<double> c, z;
      auto numbers = [](const engine::json::Value& list, std::vector<double>& out) {
        if (list.kind() != engine::json::Value::Kind::Array) return false;
        for (const auto& n : list.Elements()) {
          if (!n.IsNumber() || !std::isfinite(n.AsDouble())) return false;
          out.push_back(n.AsDouble());
        }
        return true;
      };
      // The order matters: both lengths are checked before z[0] and z[1] are read. A center of [0,
      // 0, 1] with a size of [2, 3] is accepted, a size of [2, 0] is refused.
      if (p.kind() != engine::json::Value::Kind::Object || !p.Find("center", center) || !p.Find("size", size) ||
          !numbers(center, c) || !numbers(size, z) || c.size() != 3 || z.size() != 2 || z[0] <= 0 || z[1] <= 0) {
        good = false;
        break;
      }
      read.push_back({{static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])},
                      {static_cast<float>(z[0]), static_cast<float>(z[1])}});
    }
    if (good) ARPlanes = std::move(read);
    else refuse("arPlanes", "a list of {\"center\": [x, y, z], \"size\": [width, depth]}", "floor");
  }
  return true;
}

void Deployment::Apply() {
  engine::json::SetTypeModule(TypeModule);
  // An empty folder is not passed on, so the storage keeps the root it already has.
  if (!CacheFolder.empty()) engine::Storage::SetRoot(CacheFolder);
  if (!DataFolder.empty()) engine::Storage::SetDataRoot(DataFolder);
  engine::RemoteConfig::Shared().SetAddress(RemoteConfigAddress);
  engine::RemoteConfig::Shared().SetEnvironmentID(RemoteConfigEnvironment);
  engine::ar::SimSettings::servicesInstalled = ARServicesInstalled;
  engine::ar::SimSettings::planeSupported = ARPlaneSupport;
  engine::ar::SimSettings::cameraGranted = CameraPermission != "deny";
  engine::ar::SimSettings::cameraPicture = ARCameraPicture;
  engine::ar::SimSettings::planeDelay = ARPlaneDelay;
  engine::ar::SimSettings::planes = ARPlanes;
}

}  // namespace Client
