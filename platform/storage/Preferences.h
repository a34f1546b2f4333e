#pragma once
// Plain key-value preferences kept in one JSON file. Each key holds one string, integer or
// float; reading a key as another type gives the fallback (a float may be read from an integer).
// Changes stay in memory until Save, which replaces the file in one step.
// Secrets do not belong here: they go to the CredentialStore.
#include <map>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class Preferences {
 public:
  // Opens (and reads, when it exists) the preferences file at `path`.
  explicit Preferences(std::string path);

  // The application's preferences: "preferences.json" in Storage::DataRoot(). Follows a changed
  // DataRoot by reopening the file there.
  static Preferences& Shared();

  std::string GetString(const std::string& key, const std::string& fallback = "") const;
  int GetInt(const std::string& key, int fallback = 0) const;
  float GetFloat(const std::string& key, float fallback = 0.0f) const;
  void SetString(const std::string& key, std::string value);
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  bool Has(const std::string& key) const;
  void Delete(const std::string& key);
  void DeleteAll();
  std::vector<std::string> Keys() const;

  // Writes the file atomically; false (and a warning) when it cannot be written.
  bool Save();
  // Drops unsaved changes and reads the file again.
  void Reload();
  const std::string& Path() const { return path_; }

 private:
  using Value = std::variant<std::string, int, float>;
  void LoadLocked();

  std::string path_;
  mutable std::mutex mutex_;
  std::map<std::string, Value> values_;
};

}  // namespace engine
