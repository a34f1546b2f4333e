/*
 * Holds string, int and float settings in a sorted map and carries them between memory and a JSON
 * object on disk. The constructor and Reload fill the map through LoadLocked, getters and setters
 * touch only the map, and Save turns it into text for Files::WriteAtomic. One mutex guards the map
 * in each of these methods. A file that is missing or can't be used leaves the map empty, so
 * callers then get their fallbacks.
 */
#include "platform/storage/Preferences.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <memory>

#include "platform/core/Log.h"
#include "platform/json/Json.h"
#include "platform/storage/Storage.h"

namespace engine {

Preferences::Preferences(std::string path) : path_(std::move(path)) {
  std::lock_guard lock(mutex_);
  LoadLocked();
}

Preferences& Preferences::Shared() {
  static std::mutex sharedMutex;
  static std::unique_ptr<Preferences> shared;
  std::string path = Storage::Join(Storage::DataRoot(), "preferences.json");
  std::lock_guard lock(sharedMutex);
  // The path is compared on each call, so a changed data root replaces the object. The old one is
  // destroyed with its unsaved values, which means a reference from an earlier call is valid only
  // until the data root changes.
  if (!shared || shared->Path() != path) shared = std::make_unique<Preferences>(path);
  return *shared;
}

// The caller must hold mutex_, which is not recursive and so can't be taken again here. The map is
// cleared first, so a failed read leaves it empty instead of keeping old values.
void Preferences::LoadLocked() {
  values_.clear();
  if (!Files::Exists(path_)) return;
  std::string error;
  auto text = Files::ReadText(path_, &error);
  if (!text) {
    Log::Warningf("[PREFS] can't read preferences: {}", error);
    return;
  }
  json::Document doc;
  if (!doc.Parse(*text) || doc.Root().kind() != json::Value::Kind::Object) {
    Log::Warningf("[PREFS] preferences file {} is not a JSON object; starting empty", path_);
    return;
  }
  for (const auto& [name, value] : doc.Root().Members()) {
    std::string key(name);
    switch (value.kind()) {
      case json::Value::Kind::String: values_[key] = std::string(value.AsString()); break;
      case json::Value::Kind::Int: {
        int64_t v = value.AsInt();
        // A larger integer is skipped, not truncated: 3000000000 leaves the key absent and GetInt
        // gives its fallback.
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
          values_[key] = static_cast<int>(v);
        break;
      }
      case json::Value::Kind::Double: values_[key] = static_cast<float>(value.AsDouble()); break;
      default: break;  // other kinds are never written by Save
    }
  }
}

std::string Preferences::GetString(const std::string& key, const std::string& fallback) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return fallback;
}

int Preferences::GetInt(const std::string& key, int fallback) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* i = std::get_if<int>(&it->second)) return *i;
  return fallback;
}

float Preferences::GetFloat(const std::string& key, float fallback) const {
  std::lock_guard lock(mutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* f = std::get_if<float>(&it->second)) return *f;
  // A whole number typed into the file by hand, such as 2, loads as an int; this lets GetFloat
  // still return 2.0.
  if (auto* i = std::get_if<int>(&it->second)) return static_cast<float>(*i);
  return fallback;
}

void Preferences::SetString(const std::string& key, std::string value) {
  std::lock_guard lock(mutex_);
  values_[key] = std::move(value);
}

void Preferences::SetInt(const std::string& key, int value) {
  std::lock_guard lock(mutex_);
  // Assigning replaces the stored type too, so a key that held a string is an int from here on.
  values_[key] = value;
}

void Preferences::SetFloat(const std::string& key, float value) {
  std::lock_guard lock(mutex_);
  values_[key] = value;
}

bool Preferences::Has(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return values_.count(key) != 0;
}

void Preferences::Delete(const std::string& key) {
  std::lock_guard lock(mutex_);
  values_.erase(key);
}

void Preferences::DeleteAll() {
  std::lock_guard lock(mutex_);
  values_.clear();
}

std::vector<std::string> Preferences::Keys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> keys;
  // The map is ordered by key, so the result is sorted.
  for (const auto& [k, v] : values_) keys.push_back(k);
  return keys;
}

bool Preferences::Save() {
  std::string text;
  {
    // The lock covers only building the text. The disk write below runs without it, so getters and
    // setters don't wait for the flush.
    std::lock_guard lock(mutex_);
    nlohmann::json root = nlohmann::json::object();
    for (const auto& [key, value] : values_) {
      if (auto* s = std::get_if<std::string>(&value)) root[key] = *s;
      else if (auto* i = std::get_if<int>(&value)) root[key] = *i;
      // Floats are kept as doubles that always carry a fraction, so they read back as floats.
      else root[key] = static_cast<double>(std::get<float>(value));
    }
    // With the replace handler, invalid UTF-8 in a string becomes the replacement character; the
    // default handler would throw from dump.
    text = root.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  auto slash = path_.find_last_of('/');
  // A slash at index 0 means the file sits in the root folder, which needs no creating. A failure
  // here is not checked because WriteAtomic then fails and reports it.
  if (slash != std::string::npos && slash > 0) Files::MakeFolders(path_.substr(0, slash), nullptr, 0700);
  std::string error;
  if (!Files::WriteAtomic(path_, text, &error, 0600)) {
    Log::Warningf("[PREFS] can't save preferences: {}", error);
    return false;
  }
  return true;
}

void Preferences::Reload() {
  std::lock_guard lock(mutex_);
  LoadLocked();
}

}  // namespace engine
