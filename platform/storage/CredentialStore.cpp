/*
 * Stores credentials under plain-name keys, in the desktop's Secret Service when it can be reached
 * and otherwise in files under folder_. Get, Set, Delete and UsesSecretService take mutex_ and
 * then call the private helpers, which expect it to be held. The first of them to need the service
 * probes for it, and the answer is kept for the object's life. The file remains the fallback: Get
 * reads it when the service yields nothing, and Set writes it when the service refuses.
 * MigrateCredential uses only the public methods to move a value out of the preferences.
 */
#include "platform/storage/CredentialStore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "platform/core/Log.h"
#include "platform/storage/Preferences.h"
#include "platform/storage/Storage.h"

#if VELLMORA_HAVE_LIBSECRET
#include <libsecret/secret.h>
#endif

namespace engine {
namespace {

#if VELLMORA_HAVE_LIBSECRET
// The schema is static because libsecret gets a pointer to it on each call. Its one attribute,
// "key", is what lookup, store and clear match on; the null entry ends the list.
const SecretSchema* Schema() {
  static const SecretSchema schema = {
      "org.vellmora.Credential",
      SECRET_SCHEMA_NONE,
      {{"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
  };
  return &schema;
}

// Asks the session bus, with a short time-out, whether a Secret Service runs or can be started,
// so that a desktop without one never waits on a blocking call.
bool ProbeSecretService() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // Looks for signs of a bus before asking GIO to connect. An empty variable counts as unset; with
  // XDG_RUNTIME_DIR at /run/user/1000, the socket looked for is /run/user/1000/bus.
  bool haveBus =
      (address && *address) || (runtime && *runtime && access((std::string(runtime) + "/bus").c_str(), F_OK) == 0);
  if (!haveBus) return false;
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    if (error) g_error_free(error);
    return false;
  }
  // Calls the bus daemon and waits at most 2000 ms, so the two questions below add up to about 4
  // seconds at worst. It returns null on failure, including a reply of another type; otherwise the
  // caller must unref the reply.
  auto ask = [&](const char* method, GVariant* args, const char* replyType) -> GVariant* {
    GError* callError = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", method, args, G_VARIANT_TYPE(replyType),
                                                  G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &callError);
    if (callError) g_error_free(callError);
    return reply;
  };
  bool found = false;
  if (GVariant* reply = ask("NameHasOwner", g_variant_new("(s)", "org.freedesktop.secrets"), "(b)")) {
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    found = owned;
    g_variant_unref(reply);
  }
  // A service that is not running still counts if the bus can start it on demand.
  if (!found) {
    if (GVariant* reply = ask("ListActivatableNames", nullptr, "(as)")) {
      GVariantIter* iter = nullptr;
      const gchar* name = nullptr;
      g_variant_get(reply, "(as)", &iter);
      // "&s" lends a pointer into the reply instead of copying, so name is not freed and the reply
      // must outlive the loop.
      while (g_variant_iter_next(iter, "&s", &name)) {
        if (std::string_view(name) == "org.freedesktop.secrets") found = true;
      }
      g_variant_iter_free(iter);
      g_variant_unref(reply);
    }
  }
  g_object_unref(bus);
  return found;
}
#endif

}  // namespace

CredentialStore::CredentialStore(std::string folder, Backend backend)
    : folder_(folder.empty() ? Storage::Join(Storage::DataRoot(), "credentials") : std::move(folder)),
      backend_(backend) {
  // The variable overrides the backend argument, but only with the exact value "file"; anything
  // else leaves the argument in force.
  const char* forced = std::getenv("VELLMORA_CREDENTIALS");
  if (forced && std::string_view(forced) == "file") backend_ = Backend::File;
}

CredentialStore& CredentialStore::Shared() {
  static std::mutex sharedMutex;
  static std::unique_ptr<CredentialStore> shared;
  std::string folder = Storage::Join(Storage::DataRoot(), "credentials");
  std::lock_guard lock(sharedMutex);
  // A changed data root replaces the store and destroys the old one, so callers should call
  // Shared() again instead of keeping the reference. The new store probes for the service afresh.
  if (!shared || shared->Folder() != folder) shared = std::make_unique<CredentialStore>(folder);
  return *shared;
}

std::string CredentialStore::FilePath(const std::string& key) const { return Storage::Join(folder_, key); }

bool CredentialStore::UsesSecretService() {
  // The check below may write secretState_, so it needs the lock even for this query.
  std::lock_guard lock(mutex_);
  return SecretServiceAvailable();
}

bool CredentialStore::SecretServiceAvailable() {
#if VELLMORA_HAVE_LIBSECRET
  // The caller must already hold mutex_. Locking it here would deadlock, as std::mutex is not
  // recursive. The file backend returns before any probe.
  if (backend_ == Backend::File) return false;
  // Probes once per object, which also limits the log line to one. A service that appears later is
  // not noticed by this object.
  if (secretState_ < 0) {
    secretState_ = ProbeSecretService() ? 1 : 0;
    Log::Info(secretState_ ? "[CRED] credentials are kept by the Secret Service"
                           : "[CRED] no Secret Service answers; credentials are kept in owner-only files");
  }
  return secretState_ == 1;
#else
  return false;
#endif
}

std::optional<std::string> CredentialStore::Get(const std::string& key) {
  if (!Storage::IsPlainName(key)) return std::nullopt;
  std::lock_guard lock(mutex_);
#if VELLMORA_HAVE_LIBSECRET
  if (SecretServiceAvailable()) {
    GError* error = nullptr;
    // A null value without an error means the service has no such item. In that case, and after an
    // error, control goes on to the file.
    gchar* value = secret_password_lookup_sync(Schema(), nullptr, &error, "key", key.c_str(), nullptr);
    if (error) {
      Log::Warningf("[CRED] can't read {} from the Secret Service: {}", key, error->message);
      g_error_free(error);
    }
    if (value) {
      // Copied first, because the service's buffer is released on the next line.
      std::string out(value);
      secret_password_free(value);
      return out;
    }
  }
#endif
  // Also read when the Secret Service is in use: a value may have been kept in the file while
  // the service refused it.
  return GetFile(key);
}

bool CredentialStore::Set(const std::string& key, const std::string& value) {
  // The key becomes a file name under folder_, so it must be a plain name. The log line leaves the
  // rejected key out.
  if (!Storage::IsPlainName(key)) {
    Log::Warning("[CRED] refused a credential key that is not a plain name");
    return false;
  }
  std::lock_guard lock(mutex_);
#if VELLMORA_HAVE_LIBSECRET
  if (SecretServiceAvailable()) {
    GError* error = nullptr;
    std::string label = "Vellmora " + key;
    gboolean ok = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(), nullptr,
                                             &error, "key", key.c_str(), nullptr);
    if (ok) {
      // Removes the fallback copy, which is now out of date. Otherwise Get could return that older
      // value once the service has none.
      Files::Delete(FilePath(key));
      return true;
    }
    Log::Warningf("[CRED] the Secret Service refused {} ({}); keeping it in an owner-only file", key,
                  error ? error->message : "no reason given");
    if (error) g_error_free(error);
  }
#endif
  return SetFile(key, value);
}

bool CredentialStore::Delete(const std::string& key) {
  // Set refuses such keys, so nothing was stored under this one and the result is true.
  if (!Storage::IsPlainName(key)) return true;
  std::lock_guard lock(mutex_);
  bool ok = true;
#if VELLMORA_HAVE_LIBSECRET
  if (SecretServiceAvailable()) {
    GError* error = nullptr;
    secret_password_clear_sync(Schema(), nullptr, &error, "key", key.c_str(), nullptr);
    // Only an error counts as failure. The call's own result is ignored, since it is also false
    // when there was nothing to remove.
    if (error) {
      Log::Warningf("[CRED] can't delete {} from the Secret Service: {}", key, error->message);
      g_error_free(error);
      ok = false;
    }
  }
#endif
  // The file deletion stands first so that it runs even when ok is false; with the operands
  // swapped, && would skip it.
  return Files::Delete(FilePath(key)) && ok;
}

std::optional<std::string> CredentialStore::GetFile(const std::string& key) {
  std::string path = FilePath(key);
  // A missing file is the ordinary "nothing stored" case and is not logged, unlike a file that
  // exists but can't be read.
  if (!Files::Exists(path)) return std::nullopt;
  std::string error;
  auto text = Files::ReadText(path, &error);
  if (!text) Log::Warningf("[CRED] can't read {}: {}", key, error);
  return text;
}

bool CredentialStore::SetFile(const std::string& key, const std::string& value) {
  std::string error;
  if (!Files::MakeFolders(folder_, &error, 0700)) {
    Log::Warningf("[CRED] can't store {}: {}", key, error);
    return false;
  }
  // The folder may predate this version or have been created by hand: only its user may enter it.
  ::chmod(folder_.c_str(), 0700);
  // Written only after the folder's mode has been set, and with its own mode of 0600.
  if (!Files::WriteAtomic(FilePath(key), value, &error, 0600)) {
    Log::Warningf("[CRED] can't store {}: {}", key, error);
    return false;
  }
  return true;
}

bool MigrateCredential(Preferences& prefs, CredentialStore& store, const std::string& key) {
  if (!prefs.Has(key)) return false;
  std::string plain = prefs.GetString(key);
  if (!plain.empty()) {
    auto stored = store.Get(key);
    // An empty stored value counts as none. With "a" in the preferences and "b" in the store, "b"
    // stays and "a" is dropped; with an empty string in the store, "a" replaces it.
    if (!stored || stored->empty()) {
      if (!store.Set(key, plain)) {
        Log::Warningf("[CRED] can't move {} out of the preferences yet; it stays there", key);
        return false;
      }
    }
  }
  // Reached only once the store holds a value or the plain one was empty. Deleting before Set
  // could lose the credential on failure. A repeated call finds no key and returns false.
  prefs.Delete(key);
  prefs.Save();
  Log::Infof("[CRED] moved {} from the preferences into the credential store", key);
  return true;
}

}  // namespace engine
