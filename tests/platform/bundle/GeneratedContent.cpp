/*
 * Finds or generates the demo content folder for the tests, then lists, looks up and reads files
 * in it. The first call that needs the folder settles its path for the rest of the process: an
 * environment variable can name it, otherwise the generator runs unless a finished folder for the
 * same generator binary is there. Listing and lookup by name go through that path, so either can
 * set off generation and throw if it fails.
 */
#include "tests/platform/bundle/GeneratedContent.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace bundletest {

namespace fs = std::filesystem;

namespace {
struct FileLock {
  int fd;
  explicit FileLock(const std::string& path) : fd(::open(path.c_str(), O_CREAT | O_RDWR, 0600)) {
    if (fd >= 0) ::flock(fd, LOCK_EX);
  }
  ~FileLock() {
    if (fd >= 0) ::close(fd);
  }
};
}  // namespace

const fs::path& ContentFolder() {
  static const fs::path folder = []() -> fs::path {
    // A content folder made elsewhere may stand in for the generated one.
    if (const char* given = std::getenv("VELLMORA_TEST_CONTENT"); given && *given) return given;
    const fs::path exe = CONTENTGEN_EXE;
    // The generator's modification time and size name the folder, so a rebuilt generator gets a
    // fresh folder instead of stale content.
    const auto stamp = std::to_string(fs::last_write_time(exe).time_since_epoch().count()) + "-" +
                       std::to_string(fs::file_size(exe));
    const fs::path base = fs::path(VELLMORA_BINARY_DIR) / "test-data";
    fs::create_directories(base);
    const fs::path target = base / ("bundle-content-" + stamp);
    FileLock lock((base / "bundle-content.lock").string());
    // Tested under the lock: a process that had to wait finds the finished folder here and skips
    // generation.
    if (!fs::exists(target / "bundles")) {
      // Output goes to a per-process work folder and is renamed last, so a run that fails halfway
      // leaves no target that looks finished.
      const fs::path work = base / ("bundle-content-work-" + std::to_string(::getpid()));
      fs::remove_all(work);
      const std::string cmd = "'" + exe.string() + "' '" + work.string() + "' --seed 7 > /dev/null";
      if (std::system(cmd.c_str()) != 0) throw std::runtime_error("vellmora-contentgen failed");
      fs::remove_all(target);
      fs::rename(work, target);
    }
    return target;
  }();
  return folder;
}

std::vector<fs::path> AllBundles() {
  std::vector<fs::path> out;
  for (const auto& e : fs::recursive_directory_iterator(ContentFolder()))
    if (e.is_regular_file() && e.path().extension() == ".glb") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

fs::path BundleNamed(const std::string& fileName) {
  for (const auto& p : AllBundles())
    if (p.filename() == fileName) return p;
  return {};
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace bundletest
