#include "net/CacheManager.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <regex>

#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/net/RemoteConfig.h"
#include "platform/storage/CredentialStore.h"
#include "platform/storage/FileMd5.h"
#include "platform/storage/Preferences.h"
#include "platform/storage/Storage.h"

namespace Base::Cache {

using engine::Files::Identity;
namespace Log = engine::Log;

namespace {

const char* kTokenKey = "SavedToken";

// Digests of files whose identity (device, inode, size, modification time) has not changed.
struct DigestMemo {
  std::mutex mutex;
  std::map<std::string, std::pair<Identity, std::string>> entries;

  std::optional<std::string> Find(const std::string& path, const Identity& id) {
    std::lock_guard lock(mutex);
    auto it = entries.find(path);
    if (it == entries.end() || !(it->second.first == id)) return std::nullopt;
    return it->second.second;
  }
  void Store(const std::string& path, const Identity& id, std::string digest) {
    std::lock_guard lock(mutex);
    entries[path] = {id, std::move(digest)};
  }
};

DigestMemo& Memo() {
  static DigestMemo memo;
  return memo;
}

}  // namespace

std::string CacheManager::Root() { return engine::Storage::Root(); }

std::string CacheManager::GetPath(const std::string& id) { return engine::Storage::PathInside(Root(), id); }

bool CacheManager::ReadCache(const std::string& id, std::optional<std::vector<uint8_t>>& data) {
  std::string path = GetPath(id);
  auto bytes = path.empty() ? std::nullopt : engine::Files::Read(path);
  if (!bytes) {
    Log::Info("[CACHE] <b>ERROR</b> can't load " + id + " @ " + path);
    data.reset();
    return false;
  }
  Log::Infof("[CACHE] <b>LOADING</b> {} ({} mb | {})", id, bytes->size() / 1000000, bytes->size());
  data = std::move(bytes);
  return true;
}

void CacheManager::WriteCache(const std::string& id, const std::optional<std::vector<uint8_t>>& data) {
  if (!data) return;
  bool blank = id.find_first_not_of(" \t\r\n") == std::string::npos;
  std::string path = GetPath(id);
  if (blank) return;
  if (path.empty()) {
    Log::Error("[CACHE] refused to write \"" + id + "\": the id is not a plain file name");
    return;
  }
  std::string error;
  if (!engine::Files::WriteAtomic(path, *data, &error)) {
    Log::Error("[CACHE] can't write " + id + ": " + error);
  }
}

engine::Async<std::string> CacheManager::GetCheckSum(const std::string& id) {
  engine::Async<std::string> result;
  std::string path = GetPath(id);
  if (path.empty() || !engine::Files::Exists(path)) {
    result.Resolve("0");
    return result;
  }
  engine::Workers::Run([path, result]() mutable {
    std::string error;
    std::optional<std::string> digest;
    auto identity = engine::Files::IdentityOf(path);
    if (!identity) {
      digest = "0";  // removed meanwhile
    } else if (auto known = Memo().Find(path, *identity)) {
      digest = known;
    } else {
      digest = engine::FileMd5(path, &error);
      // Only a file that did not change while it was read keeps its digest.
      if (digest && engine::Files::IdentityOf(path) == identity) Memo().Store(path, *identity, *digest);
    }
    engine::MainThread::Post([result, digest, error]() mutable {
      if (digest) result.Resolve(*digest);
      else result.Reject(error);
    });
  });
  return result;
}

void CacheManager::ClearCache() {
  for (const auto& f : engine::Files::List(Root())) {
    // Hidden files are downloads and replacing writes still under way; they become cached files
    // (or vanish) when they finish, and deleting them would leave their loads waiting forever.
    if (!f.name.empty() && f.name.front() == '.') continue;
    Log::Info("CACHE: deleting ... " + f.path);
    engine::Files::Delete(f.path);
  }
}

float CacheManager::CalculateSize() {
  uint64_t total = 0;
  for (const auto& f : engine::Files::List(Root())) total += f.size;
  return static_cast<float>(total / 1000000);
}

int CacheManager::SweepTemporaryFiles() {
  // ".<guid>_<id>": the hidden name a bundle download writes to until it completes.
  static const std::regex pattern("^\\.[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}_.+$");
  int removed = 0;
  for (const auto& f : engine::Files::List(Root())) {
    if (std::regex_match(f.name, pattern) && engine::Files::Delete(f.path)) ++removed;
  }
  // Every folder a file is replaced in one step: ".<name>.<random>.tmp" files are what a crash
  // in the middle of such a write leaves.
  const std::string folders[] = {
      Root(),
      std::filesystem::path(engine::RemoteConfig::Shared().CacheFile()).parent_path().string(),
      engine::Storage::DataRoot(),
      engine::CredentialStore::Shared().Folder(),
  };
  for (const auto& folder : folders) removed += engine::Files::RemoveTemporaryFiles(folder);
  return removed;
}

std::string CacheManager::Token() {
  auto& store = engine::CredentialStore::Shared();
  engine::MigrateCredential(engine::Preferences::Shared(), store, kTokenKey);
  return store.Get(kTokenKey).value_or("");
}

void CacheManager::SetToken(const std::string& token) {
  if (!engine::CredentialStore::Shared().Set(kTokenKey, token)) {
    Log::Error("[CACHE] the session token could not be stored");
  }
}

}  // namespace Base::Cache
