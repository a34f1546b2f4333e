/*
 * Makes the demo content folder at most once per process and answers questions about what lies in
 * it. DemoContent() does the work inside a static initializer: it takes a content folder from the
 * environment if one is named, else runs the generator under a file lock. DemoBundles() walks that
 * folder and DemoBundle() searches its result, so either call may be the one that triggers
 * generation.
 */
#include "tests/support/DemoContent.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace testsupport {

namespace fs = std::filesystem;

namespace {

// Held for the life of the object; closing the file releases the lock, also after a throw.
struct FileLock {
  int fd;
  explicit FileLock(const fs::path& path) : fd(::open(path.c_str(), O_CREAT | O_RDWR, 0644)) {
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) throw std::runtime_error("cannot lock " + path.string());
  }
  ~FileLock() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

int RunContentgen(const std::string& args) {
  const std::string cmd = std::string("\"") + CONTENTGEN_EXE + "\" " + args + " > /dev/null";
  const int status = std::system(cmd.c_str());
  // A generator killed by a signal has no exit status, so it comes back as -1 and still differs
  // from 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const fs::path& DemoContent() {
  static const fs::path folder = []() -> fs::path {
    // A variable that is set but empty counts as not set.
    if (const char* given = std::getenv("VELLMORA_TEST_CONTENT"); given && *given) return given;
    // The folder belongs to one build of the generator: its time stamp and size name it.
    const fs::path exe = CONTENTGEN_EXE;
    const std::string stamp =
        std::to_string(fs::last_write_time(exe).time_since_epoch().count()) + "-" + std::to_string(fs::file_size(exe));
    const fs::path base = fs::path(VELLMORA_BINARY_DIR) / "test-data";
    fs::create_directories(base);
    const fs::path target = base / ("demo-content-" + stamp);
    FileLock lock(base / "demo-content.lock");
    // Tested only once the lock is held, so a process that waited finds the finished folder and
    // skips the generator.
    if (!fs::exists(target / "bundles")) {
      const fs::path work = base / ("demo-content-work-" + std::to_string(::getpid()));
      fs::remove_all(work);
      if (RunContentgen("\"" + work.string() + "\" --seed " + std::to_string(kDemoSeed)) != 0) {
        fs::remove_all(work);
        throw std::runtime_error("vellmora-contentgen failed");
      }
      // A target without bundles may still hold files, and renaming onto a folder that is not
      // empty fails.
      fs::remove_all(target);
      fs::rename(work, target);
    }
    return target;
  }();
  return folder;
}

std::vector<fs::path> DemoBundles() {
  std::vector<fs::path> out;
  for (const auto& e : fs::recursive_directory_iterator(DemoContent()))
    if (e.is_regular_file() && e.path().extension() == ".glb") out.push_back(e.path());
  // Directory iteration has no fixed order.
  std::sort(out.begin(), out.end());
  return out;
}

fs::path DemoBundle(const std::string& fileName) {
  for (const auto& p : DemoBundles())
    if (p.filename() == fileName) return p;
  return {};
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace testsupport
