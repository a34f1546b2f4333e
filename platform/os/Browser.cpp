/*
 * Hands addresses, files and pictures to desktop programs, or only logs or declines them while the
 * mode is LogOnly. The public calls check their argument and the mode, then go through StartOpener
 * or StartClipboard, which look the program up on PATH and start it with Spawn. Outside desktop
 * Linux those two are stubs that return false, so callers get the same answer as on a desktop
 * without such programs. The mode is one unguarded value for the whole process.
 */
#include "platform/os/Browser.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"

#if defined(__linux__) && !defined(__ANDROID__)
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#define VELLMORA_XDG_OPEN 1
#endif

namespace engine::os {

namespace {

UrlOpening mode = UrlOpening::LogOnly;

#if VELLMORA_XDG_OPEN
constexpr const char* kOpener = "xdg-open";

// True when an executable of that name is found on PATH.
bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string_view rest = path;
  while (!rest.empty()) {
    size_t end = rest.find(':');
    std::string_view dir = rest.substr(0, end);
    // An empty PATH entry means the current directory: "/usr/bin::/bin" is tried as "/usr/bin",
    // "." and "/bin".
    std::string candidate = std::string(dir.empty() ? "." : dir) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return false;
}

// Starts a program in a grandchild, so that it is reparented at once and leaves no zombie behind.
// With `input`, the program reads that file as its standard input.
bool Spawn(const std::vector<std::string>& args, const std::string& input = {}) {
  // The pointers borrow the strings in args, and execvp needs the closing null. The list is built
  // before the fork, so the child allocates nothing.
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    if (fork() == 0) {
      if (!input.empty()) {
        // The descriptor closes itself at exec, while the copy dup2 makes as standard input stays
        // open for the program.
        int fd = open(input.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || dup2(fd, STDIN_FILENO) < 0) _exit(127);
      }
      execvp(argv[0], argv.data());
      // _exit skips the exit handlers and stream buffers copied from the parent, which must not
      // run or be flushed twice.
      _exit(127);
    }
    _exit(0);
  }
  int status = 0;
  // The middle process exits at once, so this wait is short; a signal only restarts it. A failed
  // exec in the grandchild is not seen here, so the callers' OnPath check is what catches a
  // missing program.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool StartOpener(const std::string& target) { return OnPath(kOpener) && Spawn({kOpener, target}); }

bool StartClipboard(const std::string& pngPath) {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // Once wl-copy is found its result is final; xclip is tried only without a Wayland display or
  // without wl-copy.
  if (wayland && *wayland && OnPath("wl-copy")) return Spawn({"wl-copy", "--type", "image/png"}, pngPath);
  const char* display = std::getenv("DISPLAY");
  if (display && *display && OnPath("xclip"))
    return Spawn({"xclip", "-selection", "clipboard", "-t", "image/png", "-i"}, pngPath);
  return false;
}
#else
bool StartOpener(const std::string&) { return false; }
bool StartClipboard(const std::string&) { return false; }
#endif

}  // namespace

void SetUrlOpening(UrlOpening m) { mode = m; }

bool OpenURL(const std::string& url) {
  if (url.empty() || url.front() == '-') {
    Log::Error("[OS] refusing to open the address \"" + url + "\"");
    return false;
  }
  if (mode == UrlOpening::LogOnly) {
    Log::Info("[OS] open URL: " + url);
    return false;
  }
  if (!StartOpener(url)) {
    Log::Warning("[OS] no browser could be started; open URL: " + url);
    return false;
  }
  Log::Info("[OS] opening " + url);
  return true;
}

bool OpenFile(const std::string& path) {
  // The leading '/' also keeps the opener from reading the path as an option.
  if (path.empty() || path.front() != '/') {
    Log::Error("[OS] refusing to open the file \"" + path + "\"");
    return false;
  }
  if (mode == UrlOpening::LogOnly) {
    Log::Info("[OS] open file: " + path);
    return false;
  }
  if (!StartOpener(path)) {
    Log::Warning("[OS] no viewer could be started; open file: " + path);
    return false;
  }
  Log::Info("[OS] opening " + path);
  return true;
}

bool CopyImageToClipboard(const std::string& pngPath) {
  if (mode == UrlOpening::LogOnly || pngPath.empty() || pngPath.front() != '/') return false;
  if (!StartClipboard(pngPath)) return false;
  Log::Info("[OS] picture on the clipboard: " + pngPath);
  return true;
}

}  // namespace engine::os
