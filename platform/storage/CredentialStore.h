#pragma once
// The protected store for credentials (the session token "SavedToken").
//
// It uses the desktop's Secret Service (through libsecret) when one answers on the session bus;
// otherwise each credential is a file readable by its user only (mode 0600) in a folder only
// its user can enter (mode 0700). Values are never logged; log lines name the key only.
// Setting VELLMORA_CREDENTIALS=file in the environment keeps the store on files (tests, CI).
#include <mutex>
#include <optional>
#include <string>

namespace engine {

class Preferences;

class CredentialStore {
 public:
  enum class Backend { Auto, File };

  // `folder` holds the credential files; empty means "credentials" in Storage::DataRoot().
  explicit CredentialStore(std::string folder = "", Backend backend = Backend::Auto);

  // The application's store. Follows a changed DataRoot.
  static CredentialStore& Shared();

  // The stored value, or nothing when none is stored. Keys are plain names ("SavedToken").
  std::optional<std::string> Get(const std::string& key);
  // Stores the value in place of any earlier one; false when it could not be stored.
  bool Set(const std::string& key, const std::string& value);
  // True when no value is stored afterwards.
  bool Delete(const std::string& key);

  bool UsesSecretService();
  const std::string& Folder() const { return folder_; }
  std::string FilePath(const std::string& key) const;

 private:
  bool SecretServiceAvailable();
  std::optional<std::string> GetFile(const std::string& key);
  bool SetFile(const std::string& key, const std::string& value);

  std::string folder_;
  Backend backend_;
  std::mutex mutex_;
  int secretState_ = -1;  // -1 not probed yet, 0 unavailable, 1 available
};

// Moves a credential that an older version kept in the plain preferences into the store: when
// `prefs` holds a non-empty string under `key`, it is stored (unless the store already holds a
// value, which is newer) and then deleted from the preferences, which are saved. The plain copy
// is kept when the store refuses the value, so nothing is lost. Returns true when the plain copy
// was removed.
bool MigrateCredential(Preferences& prefs, CredentialStore& store, const std::string& key);

}  // namespace engine
