#include "platform/storage/Preferences.h"

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <limits>
#include <memory>

#include "platform/core/Log.h"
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
  if (!shared || shared->Path() != path) shared = std::make_unique<Preferences>(path);
  return *shared;
}

void Preferences::LoadLocked() {
  values_.clear();
  if (!Files::Exists(path_)) return;
  std::string error;
  auto text = Files::ReadText(path_, &error);
  if (!text) {
    Log::Warningf("[PREFS] can't read preferences: {}", error);
    return;
  }
  simdjson::dom::parser parser;
  simdjson::dom::object root;
  if (parser.parse(simdjson::padded_string(*text)).get_object().get(root) != simdjson::SUCCESS) {
    Log::Warningf("[PREFS] preferences file {} is not a JSON object; starting empty", path_);
    return;
  }
  for (auto field : root) {
    std::string key(field.key);
    switch (field.value.type()) {
      case simdjson::dom::element_type::STRING:
        values_[key] = std::string(std::string_view(field.value.get_string().value_unsafe()));
        break;
      case simdjson::dom::element_type::INT64: {
        int64_t v = field.value.get_int64().value_unsafe();
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
          values_[key] = static_cast<int>(v);
        break;
      }
      case simdjson::dom::element_type::DOUBLE:
        values_[key] = static_cast<float>(field.value.get_double().value_unsafe());
        break;
      default:
        break;  // other kinds are never written by Save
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
  if (auto* i = std::get_if<int>(&it->second)) return static_cast<float>(*i);
  return fallback;
}

void Preferences::SetString(const std::string& key, std::string value) {
  std::lock_guard lock(mutex_);
  values_[key] = std::move(value);
}

void Preferences::SetInt(const std::string& key, int value) {
  std::lock_guard lock(mutex_);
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
  for (const auto& [k, v] : values_) keys.push_back(k);
  return keys;
}

bool Preferences::Save() {
  std::string text;
  {
    std::lock_guard lock(mutex_);
    nlohmann::json root = nlohmann::json::object();
    for (const auto& [key, value] : values_) {
      if (auto* s = std::get_if<std::string>(&value)) root[key] = *s;
      else if (auto* i = std::get_if<int>(&value)) root[key] = *i;
      // Floats are kept as doubles that always carry a fraction, so they read back as floats.
      else root[key] = static_cast<double>(std::get<float>(value));
    }
    text = root.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  auto slash = path_.find_last_of('/');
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
