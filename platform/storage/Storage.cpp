/*
 * Finds the per-user cache and data folders and provides POSIX file operations that report failure
 * by return value. The two folder settings live in one mutex-guarded object; an empty setting
 * falls back to environment variables each time the folder is asked for, and asking also creates
 * the folder. Replacing a file follows one path: write a temporary file beside the target, flush
 * it, rename it over the target. WriteAtomic and the cross-device branch of Move both work that
 * way, and RemoveTemporaryFiles recognises what an interrupted write leaves behind.
 */
#include "platform/storage/Storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>

namespace engine {
namespace fs = std::filesystem;

namespace {

// The mutex guards both strings; Folder and SetFolder take it around their access.
struct Folders {
  std::mutex mutex;
  std::string root;      // empty: default
  std::string dataRoot;  // empty: default
};

// A function-local static is built on first call, so the folders can be used even while other
// static objects are being initialised.
Folders& GetFolders() {
  static Folders folders;
  return folders;
}

// Only absolute values are accepted, as a relative one would make the folder depend on the current
// directory. The XDG variable wins, then HOME plus the suffix, then a temporary folder whose name
// ends in the user id so that users don't share it.
std::string HomeBased(const char* xdgVariable, const char* homeSuffix) {
  const char* xdg = std::getenv(xdgVariable);
  if (xdg && xdg[0] == '/') return Storage::Join(xdg, "vellmora");
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return Storage::Join(Storage::Join(home, homeSuffix), "vellmora");
  // No home: a per-user folder under the temporary directory keeps the application usable.
  return Storage::Join(fs::temp_directory_path().string(), "vellmora-" + std::to_string(getuid()));
}

// "/data//" becomes "/data", while "/" keeps its only character. An empty path stays empty, which
// Folder reads as "use the default".
std::string Trimmed(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

// Reads errno, so call it straight after the failing call and before close or unlink, which may
// overwrite it.
std::string ErrnoText(const char* what, const std::string& path) {
  return std::string(what) + " " + path + ": " + std::strerror(errno);
}

// write may accept fewer bytes than asked, so the loop advances by what was taken and goes on
// until nothing is left. An interrupted call is repeated; a size of zero succeeds at once.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// A bare file name has an empty parent, which open would refuse, so "." stands for it.
std::string ParentOf(const std::string& path) {
  fs::path parent = fs::path(path).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

// A rename is recorded in the folder, so flushing the folder is what makes it last through a power
// loss. Failure is ignored: the file's own bytes are already flushed.
void SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// Copies `from` into a new file at `to` (which must not exist), flushed to disk.
bool CopyInto(const std::string& from, const std::string& to, std::string* error) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    SetError(error, ErrnoText("can't open", from));
    return false;
  }
  struct stat st {};
  ::fstat(in, &st);
  // O_EXCL makes this fail instead of overwriting an existing file. The mask passes on the
  // source's permission bits but not set-user-id and similar bits; the umask still applies.
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777);
  if (out < 0) {
    SetError(error, ErrnoText("can't create", to));
    ::close(in);
    return false;
  }
  std::vector<uint8_t> buffer(1 << 20);
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      SetError(error, ErrnoText("can't read", from));
      ok = false;
      break;
    }
    if (n == 0) break;
    if (!WriteAll(out, buffer.data(), static_cast<size_t>(n))) {
      SetError(error, ErrnoText("can't write", to));
      ok = false;
      break;
    }
  }
  // The flush must succeed before Move renames the copy and removes the source.
  if (ok && ::fsync(out) != 0) {
    SetError(error, ErrnoText("can't flush", to));
    ok = false;
  }
  ::close(out);
  ::close(in);
  // A partial copy is removed here, so callers have nothing to clean up after a failure.
  if (!ok) ::unlink(to.c_str());
  return ok;
}

// The folder set for `which`, else the default below the XDG variable or home; made when missing.
std::string Folder(std::string Folders::*which, const char* xdgVariable, const char* homeFolder) {
  std::string root;
  {
    auto& f = GetFolders();
    // The lock is held only while the setting is read; creating the folder happens outside it.
    std::lock_guard lock(f.mutex);
    root = (f.*which).empty() ? HomeBased(xdgVariable, homeFolder) : f.*which;
  }
  // The result is not checked: the path is returned even when the folder can't be made, and the
  // later file operation reports the error.
  Files::MakeFolders(root, nullptr, 0700);
  return root;
}

void SetFolder(std::string Folders::*which, std::string path) {
  auto& f = GetFolders();
  std::lock_guard lock(f.mutex);
  f.*which = Trimmed(std::move(path));
}

}  // namespace

namespace Storage {

std::string Root() { return Folder(&Folders::root, "XDG_CACHE_HOME", ".cache"); }

void SetRoot(std::string path) { SetFolder(&Folders::root, std::move(path)); }

std::string DataRoot() { return Folder(&Folders::dataRoot, "XDG_CONFIG_HOME", ".config"); }

void SetDataRoot(std::string path) { SetFolder(&Folders::dataRoot, std::move(path)); }

// Exactly one separator joins the parts: "/a/" and "/b" give "/a/b". With an empty folder the name
// is returned unchanged, including a leading slash.
std::string Join(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (out.empty()) return std::string(name);
  if (out.back() != '/') out.push_back('/');
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  out.append(name);
  return out;
}

// The backslash is refused as well, although Linux allows it in file names.
bool IsPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    if (c == '/' || c == '\\' || c == '\0') return false;
  }
  return true;
}

// The check has to come before Join, which does not resolve "..". Callers must test for the empty
// result before using it as a path.
std::string PathInside(std::string_view folder, std::string_view name) {
  if (!IsPlainName(name)) return "";
  return Join(folder, name);
}

}  // namespace Storage

namespace Files {

// stat follows links, so a link whose target is gone counts as missing.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<uint64_t> Size(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

// A file replaced through WriteAtomic gets a new inode, so its identity changes even when size and
// time happen to match.
std::optional<Identity> IdentityOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  Identity id;
  id.device = static_cast<uint64_t>(st.st_dev);
  id.inode = static_cast<uint64_t>(st.st_ino);
  id.size = static_cast<uint64_t>(st.st_size);
  // Widened to 64 bits before the multiplication, since seconds times 1000000000 does not fit 32
  // bits.
  id.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return id;
}

std::optional<std::vector<uint8_t>> Read(const std::string& path, std::string* error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    SetError(error, ErrnoText("can't open", path));
    return std::nullopt;
  }
  struct stat st {};
  // Checking the open descriptor, not the path, guarantees that the file tested is the file read.
  // Folders and devices are refused.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    SetError(error, "not a file: " + path);
    ::close(fd);
    return std::nullopt;
  }
  std::vector<uint8_t> data;
  // The size is only a hint for the allocation. Reading goes on until read returns 0, so a file
  // that grows meanwhile is still read to its end.
  data.reserve(static_cast<size_t>(st.st_size));
  uint8_t buffer[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      SetError(error, ErrnoText("can't read", path));
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    data.insert(data.end(), buffer, buffer + n);
  }
  ::close(fd);
  return data;
}

std::optional<std::string> ReadText(const std::string& path, std::string* error) {
  auto data = Read(path, error);
  if (!data) return std::nullopt;
  return std::string(data->begin(), data->end());
}

// The name stays in the target's folder so that the later rename doesn't cross file systems.
// "a/b.json" gives "a/.b.json.0123456789abcdef.tmp" for that random value. Each thread has its own
// generator, so no lock is needed; callers open with O_EXCL, which turns a name clash into an
// error.
std::string TemporaryPathBeside(const std::string& path) {
  thread_local std::mt19937_64 rng{std::random_device{}()};
  fs::path p(path);
  char suffix[17];
  std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(rng()));
  std::string name(1, '.');
  name.append(p.filename().string()).append(1, '.').append(suffix).append(".tmp");
  return p.has_parent_path() ? (p.parent_path() / name).string() : name;
}

bool IsTemporaryName(std::string_view name) {
  constexpr std::string_view kEnd = ".tmp";
  constexpr size_t kRandom = 16;
  // "." + at least one character of the name + "." + random + ".tmp"
  if (name.size() < 1 + 1 + 1 + kRandom + kEnd.size() || name.front() != '.') return false;
  if (name.substr(name.size() - kEnd.size()) != kEnd) return false;
  // The shortest accepted name has 1+1+1+16+4 = 23 characters: the random part then fills indexes
  // 3 to 18 and its dot is at index 2.
  std::string_view random = name.substr(name.size() - kEnd.size() - kRandom, kRandom);
  if (name[name.size() - kEnd.size() - kRandom - 1] != '.') return false;
  return std::all_of(random.begin(), random.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A temporary file that is still being written matches too, so call this when no write is under
// way in the folder. Files that can't be removed are simply not counted.
int RemoveTemporaryFiles(const std::string& folder) {
  int removed = 0;
  for (const auto& f : List(folder)) {
    if (IsTemporaryName(f.name) && ::unlink(f.path.c_str()) == 0) ++removed;
  }
  return removed;
}

bool WriteAtomic(const std::string& path, const void* data, size_t size, std::string* error, unsigned mode) {
  if (path.empty()) {
    SetError(error, "empty path");
    return false;
  }
  std::string temp = TemporaryPathBeside(path);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) {
    SetError(error, ErrnoText("can't create", temp));
    return false;
  }
  // Owner-only files must not depend on the umask being strict.
  if ((mode & 077) == 0) ::fchmod(fd, mode);
  bool ok = WriteAll(fd, static_cast<const uint8_t*>(data), size);
  if (!ok) SetError(error, ErrnoText("can't write", temp));
  // The bytes must be on disk before the rename; otherwise a crash could leave the final name
  // pointing at incomplete contents.
  if (ok && ::fsync(fd) != 0) {
    SetError(error, ErrnoText("can't flush", temp));
    ok = false;
  }
  // Some file systems report a delayed write error only at close. The `ok` test keeps an earlier
  // error text from being replaced.
  if (::close(fd) != 0 && ok) {
    SetError(error, ErrnoText("can't close", temp));
    ok = false;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    SetError(error, ErrnoText("can't replace", path));
    ok = false;
  }
  // Up to here the target has not been touched, so removing the temporary file restores the state
  // before the call.
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  SyncFolder(ParentOf(path));
  return true;
}

bool Move(const std::string& from, const std::string& to, std::string* error) {
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  // Only EXDEV, meaning different file systems, can be solved by copying; other errors are final.
  if (errno != EXDEV) {
    SetError(error, ErrnoText("can't move", from));
    return false;
  }
  std::string temp = TemporaryPathBeside(to);
  if (!CopyInto(from, temp, error)) return false;
  // The source is unlinked only after this rename succeeds, so a complete copy exists under one of
  // the two names at each moment.
  if (::rename(temp.c_str(), to.c_str()) != 0) {
    SetError(error, ErrnoText("can't replace", to));
    ::unlink(temp.c_str());
    return false;
  }
  ::unlink(from.c_str());
  return true;
}

bool Delete(const std::string& path, std::string* error) {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
  SetError(error, ErrnoText("can't delete", path));
  return false;
}

bool MakeFolders(const std::string& path, std::string* error, unsigned mode) {
  if (path.empty()) return false;
  if (IsFolder(path)) return true;
  std::string partial;
  size_t pos = 0;
  while (pos != std::string::npos) {
    // Starting at pos + 1 skips a leading slash. "/a/b" is handled as "/a", then, when no slash is
    // left, as the whole path.
    pos = path.find('/', pos + 1);
    partial = path.substr(0, pos);
    if (partial.empty() || IsFolder(partial)) continue;
    // EEXIST is accepted because another process may have made the folder since the check. If a
    // plain file has that name, the final IsFolder test catches it.
    if (::mkdir(partial.c_str(), mode) != 0 && errno != EEXIST) {
      SetError(error, ErrnoText("can't create folder", partial));
      return false;
    }
  }
  if (IsFolder(path)) return true;
  SetError(error, "not a folder: " + path);
  return false;
}

std::vector<FileInfo> List(const std::string& folder) {
  std::vector<FileInfo> out;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  // The error_code overloads keep this from throwing. A missing folder gives an empty list, and an
  // error midway ends the loop with the entries found so far.
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code statError;
    // symlink_status looks at the link itself, so links are left out instead of being counted as
    // their targets.
    auto status = it->symlink_status(statError);
    if (statError || !fs::is_regular_file(status)) continue;
    auto size = it->file_size(statError);
    if (statError) continue;
    out.push_back({it->path().filename().string(), it->path().string(), static_cast<uint64_t>(size)});
  }
  std::sort(out.begin(), out.end(), [](const FileInfo& a, const FileInfo& b) { return a.name < b.name; });
  return out;
}

}  // namespace Files
}  // namespace engine
