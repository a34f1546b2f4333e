/*
 * Writes pictures to disk for saving and for sharing, both through WriteFileAtomically, which
 * fills a temporary file and renames it over the target. SaveToGallery picks an album folder;
 * SharePicture uses a private folder, checks who owns it, then passes the finished file to the
 * clipboard and the viewer. Failures are logged where they are found and come back as false or an
 * empty path.
 */
#include "platform/os/Gallery.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/os/Browser.h"
#include "platform/os/Pictures.h"

#if defined(__unix__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace engine::os {

namespace fs = std::filesystem;

namespace {

// A plain name of a file in a folder: no separators, not hidden, not "." or "..".
bool PlainName(const std::string& name) {
  if (name.empty() || name.front() == '.' || name.size() > 255) return false;
  // The cast keeps bytes from 0x80 up out of the control range where char is signed, so UTF-8
  // names pass.
  for (char c : name)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

#if defined(__unix__)
// A write may take only part of the bytes, so the loop goes on from what is done. An interrupted
// call is repeated; any other error, or a write of nothing, fails.
bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}
#endif

}  // namespace

bool WriteFileAtomically(const std::string& folder, const std::string& fileName, const std::vector<uint8_t>& bytes) {
  if (!PlainName(fileName) || folder.empty()) {
    Log::Error("[OS] refusing to write the file \"" + fileName + "\" into \"" + folder + "\"");
    return false;
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    Log::Error("[OS] cannot make the folder " + folder + ": " + ec.message());
    return false;
  }
  const fs::path target = fs::path(folder) / fileName;
#if defined(__unix__)
  // The temporary file sits in the target's folder because a rename is atomic only within one file
  // system.
  std::string temp = (fs::path(folder) / ("." + fileName + ".XXXXXX")).string();
  // mkstemp fills in the X's in place, so temp then holds the real name. It makes the file for the
  // owner alone; the mode 0644 set below lets others read it.
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    Log::Error("[OS] cannot write into " + folder + ": " + std::strerror(errno));
    return false;
  }
  ::fchmod(fd, 0644);
  const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  // Kept apart from the line above so that the descriptor is closed even when writing failed.
  const bool closed = ::close(fd) == 0;
  // The rename comes last, after the data is synced and closed, so a failure before it leaves an
  // existing target untouched.
  if (!written || !closed || ::rename(temp.c_str(), target.c_str()) != 0) {
    Log::Error("[OS] cannot write " + target.string() + ": " + std::strerror(errno));
    ::unlink(temp.c_str());
    return false;
  }
  return true;
#else
  (void)bytes;
  Log::Error("[OS] this platform cannot write " + target.string());
  return false;
#endif
}

std::string SaveToGallery(const std::vector<uint8_t>& bytes, const std::string& album, const std::string& fileName) {
  const std::string pictures = PicturesFolder();
  if (pictures.empty()) {
    Log::Error("[OS] no pictures folder: " + fileName + " is not saved");
    return {};
  }
  // WriteFileAtomically checks the file name but takes the folder as given, so the album is
  // checked here; "../x" is refused for its leading dot.
  if (!PlainName(album)) {
    Log::Error("[OS] refusing the album name \"" + album + "\"");
    return {};
  }
  const std::string folder = (fs::path(pictures) / album).string();
  if (!WriteFileAtomically(folder, fileName, bytes)) return {};
  return (fs::path(folder) / fileName).string();
}

std::string ShareFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') return (fs::path(runtime) / "vellmora-share").string();
  std::error_code ec;
  fs::path temp = fs::temp_directory_path(ec);
  if (ec) temp = "/tmp";
#if defined(__unix__)
  // The user id keeps users of one temporary folder apart: user 1000 gets vellmora-share-1000.
  return (temp / ("vellmora-share-" + std::to_string(::getuid()))).string();
#else
  return (temp / "vellmora-share").string();
#endif
}

std::string SharePicture(const std::vector<uint8_t>& bytes, const std::string& fileName) {
  const std::string folder = ShareFolder();
  std::error_code ec;
  // create_directories is true only when it made the folder, so an existing one keeps its mode. On
  // Unix a failure here shows up in the check below.
  if (fs::create_directories(folder, ec)) fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
#if defined(__unix__)
  // The folder may sit in a temporary folder others write to: only a real folder of our own will do.
  struct stat st {};
  // lstat does not follow a symbolic link, so a link to a folder fails the S_ISDIR test.
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
    Log::Error("[OS] the share folder " + folder + " is not a folder of this user's");
    return {};
  }
#endif
  if (!WriteFileAtomically(folder, fileName, bytes)) return {};
  const std::string path = (fs::path(folder) / fileName).string();
  // Both results are ignored: the picture is written by now, and its path is returned even when no
  // viewer or clipboard takes it.
  CopyImageToClipboard(path);
  OpenFile(path);
  return path;
}

}  // namespace engine::os
