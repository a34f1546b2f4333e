#pragma once
// The media cache: one flat folder, one file per media name (content bundles live there too).
// Every media request sends the checksum of the cached copy; the backend answers 304 when it is
// current. Also holds the stored session token.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Async.h"

namespace Base::Cache {

class CacheManager {
 public:
  static std::string Root();
  // Root joined with id; empty for an id that is not a plain file name.
  static std::string GetPath(const std::string& id);
  static bool ReadCache(const std::string& id, std::optional<std::vector<uint8_t>>& data);
  // Replaces the item's content in one step (a crash leaves the old or the new file, never half).
  static void WriteCache(const std::string& id, const std::optional<std::vector<uint8_t>>& data);
  // MD5 of the item as 32 lower-case hex digits, "0" when there is no such item. Computed on a
  // worker thread; completes on the main thread. An unchanged file is not read again.
  static engine::Async<std::string> GetCheckSum(const std::string& id);
  static void ClearCache();
  // Whole megabytes (1,000,000 bytes) of the files directly inside Root.
  static float CalculateSize();
  // Removes the hidden temporary files that interrupted writes left behind: bundle downloads
  // and replaced files (media, stock) in the cache folder, the kept remote configuration, the
  // preferences and the credential files. Run once at start, before anything writes.
  static int SweepTemporaryFiles();

  // The stored session token ("SavedToken"); the empty string when none is stored.
  static std::string Token();
  static void SetToken(const std::string& token);
};

}  // namespace Base::Cache
