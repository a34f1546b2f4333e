#include "platform/os/Browser.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/core/Log.h"

#if defined(__linux__) && !defined(__ANDROID__)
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
    std::string candidate = std::string(dir.empty() ? "." : dir) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return false;
}

// Starts the opener in a grandchild, so that it is reparented at once and leaves no zombie behind.
bool Spawn(const std::string& url) {
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    if (fork() == 0) {
      char* const argv[] = {const_cast<char*>(kOpener), const_cast<char*>(url.c_str()), nullptr};
      execvp(kOpener, argv);
      _exit(127);
    }
    _exit(0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool StartOpener(const std::string& url) { return OnPath(kOpener) && Spawn(url); }
#else
bool StartOpener(const std::string&) { return false; }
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

}  // namespace engine::os
