#pragma once
// The application's folders and the file operations everything else builds on.
//
// Root() is the per-user cache folder ($XDG_CACHE_HOME/vellmora, else ~/.cache/vellmora): media
// files and content bundles live there, and the system may empty it when space is short.
// DataRoot() ($XDG_CONFIG_HOME/vellmora, else ~/.config/vellmora) keeps what must survive a
// cleared cache: the preferences and the credential file. Both can be pointed elsewhere by the
// deployment settings or by tests.
//
// No function here throws; failures are reported by the return value (and an error text where
// the caller may want to log it).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

namespace Storage {
// The cache folder, without a trailing separator. Created on first use.
std::string Root();
// Points the cache folder elsewhere (deployment setting, tests). An empty path restores the default.
void SetRoot(std::string path);
// The folder for preferences and credentials. Created on first use.
std::string DataRoot();
void SetDataRoot(std::string path);

// `folder` joined with `name` by one separator.
std::string Join(std::string_view folder, std::string_view name);
// True for a name that stays inside its folder: not empty, no separator, not "." or "..", and
// no NUL character.
bool IsPlainName(std::string_view name);
// The path of the item `name` directly inside `folder`; empty when `name` is not a plain name.
// Every file the application keeps under an outside name (media, bundles) is found this way.
std::string PathInside(std::string_view folder, std::string_view name);
}  // namespace Storage

namespace Files {

struct FileInfo {
  std::string name;  // file name inside the folder
  std::string path;  // full path
  uint64_t size = 0;
};

// What identifies one version of a file's contents without reading it.
struct Identity {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modifiedNs = 0;  // modification time, nanoseconds since the epoch
  bool operator==(const Identity&) const = default;
};

bool Exists(const std::string& path);
bool IsFolder(const std::string& path);
std::optional<uint64_t> Size(const std::string& path);
std::optional<Identity> IdentityOf(const std::string& path);

// The whole file, or nothing when it cannot be read.
std::optional<std::vector<uint8_t>> Read(const std::string& path, std::string* error = nullptr);
std::optional<std::string> ReadText(const std::string& path, std::string* error = nullptr);

// Replaces the file's content in one step: the bytes go to a hidden temporary file in the same
// folder, are flushed to disk, and the temporary file is renamed over `path`. Readers (and a
// crash at any moment) see either the old complete file or the new complete one. `mode` is the
// permission of the new file (before the umask for anything but owner-only modes).
bool WriteAtomic(const std::string& path, const void* data, size_t size, std::string* error = nullptr,
                 unsigned mode = 0644);
inline bool WriteAtomic(const std::string& path, std::string_view data, std::string* error = nullptr,
                        unsigned mode = 0644) {
  return WriteAtomic(path, data.data(), data.size(), error, mode);
}
inline bool WriteAtomic(const std::string& path, const std::vector<uint8_t>& data, std::string* error = nullptr,
                        unsigned mode = 0644) {
  return WriteAtomic(path, data.data(), data.size(), error, mode);
}

// Moves `from` to `to`, replacing `to` in one step. Across file systems the file is copied to a
// temporary file beside `to` first, so `to` is still never seen half written.
bool Move(const std::string& from, const std::string& to, std::string* error = nullptr);
// True when the file is gone afterwards (also when it never existed).
bool Delete(const std::string& path, std::string* error = nullptr);
// Creates the folder and its parents; `mode` applies to the folders created.
bool MakeFolders(const std::string& path, std::string* error = nullptr, unsigned mode = 0755);
// Regular files directly inside `folder` (no subfolders, no links), sorted by name.
std::vector<FileInfo> List(const std::string& folder);

// A fresh name for a hidden temporary file beside `path`: ".<name>.<random>.tmp".
std::string TemporaryPathBeside(const std::string& path);
// True for a name TemporaryPathBeside makes (the random part is 16 lower-case hex digits).
bool IsTemporaryName(std::string_view name);
// Removes the temporary files that writes interrupted by a crash left directly inside
// `folder`, and nothing else. Returns how many were removed.
int RemoveTemporaryFiles(const std::string& folder);

}  // namespace Files
}  // namespace engine
