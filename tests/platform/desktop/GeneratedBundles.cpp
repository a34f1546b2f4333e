/*
 * Runs the content generator when its output is missing and finds bundles in that output by file
 * name. ContentFolder yields the output folder or an empty path, and GeneratedBundle passes the
 * emptiness on to its caller.
 */
#include "tests/platform/desktop/GeneratedBundles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace engine::desktop::rendertest {

namespace fs = std::filesystem;

namespace {

fs::path ContentFolder() {
  // Initialised once per process. An empty result is kept too, so a failed generation is not tried
  // again.
  static const fs::path folder = []() -> fs::path {
    std::error_code ec;
    const fs::path exe = CONTENTGEN_EXE;
    auto stamp = fs::last_write_time(exe, ec).time_since_epoch().count();
    if (ec) return {};
    const fs::path base = fs::path(VELLMORA_BINARY_DIR) / "test-data";
    fs::create_directories(base, ec);
    // The generator's write time is part of the name, so a rebuilt generator gets a fresh folder.
    const fs::path target = base / ("render-content-" + std::to_string(stamp));
    const std::string lockPath = (base / "render-content.lock").string();
    int lock = ::open(lockPath.c_str(), O_CREAT | O_RDWR, 0600);
    if (lock >= 0) ::flock(lock, LOCK_EX);
    // Checked after taking the lock: a process that had to wait finds the finished folder and
    // skips the generator.
    if (!fs::exists(target / "bundles")) {
      // Written aside and renamed: a run that stops half-way leaves no half folder behind.
      const fs::path work = base / ("render-content-work-" + std::to_string(::getpid()));
      fs::remove_all(work, ec);
      const std::string cmd = "'" + exe.string() + "' '" + work.string() + "' --seed 7 > /dev/null";
      if (std::system(cmd.c_str()) == 0) {
        // A folder without bundles may stand here, and a rename onto a non-empty directory fails.
        fs::remove_all(target, ec);
        fs::rename(work, target, ec);
      }
    }
    if (lock >= 0) {
      ::flock(lock, LOCK_UN);
      ::close(lock);
    }
    // Asks the disk instead of ec, so a failed step above ends as an empty path.
    return fs::exists(target / "bundles") ? target : fs::path();
  }();
  return folder;
}

}  // namespace

fs::path GeneratedBundle(const std::string& fileName) {
  const fs::path folder = ContentFolder();
  if (folder.empty()) return {};
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_regular_file() && it->path().filename() == fileName) return it->path();
  }
  return {};
}

}  // namespace engine::desktop::rendertest
