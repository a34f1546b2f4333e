#pragma once
// A child process (the application, the devserver) started by a test or a benchmark, with one of its
// output streams read line by line. Every line read is kept, so a run's whole log can be searched
// after it ended.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

// A child process whose stdout or stderr is read line by line.
class Child {
 public:
  // Reads `stream` (STDOUT_FILENO or STDERR_FILENO); with both, the other one too, into the same lines.
  Child(std::vector<std::string> args, int stream, bool both = false) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], stream);
    if (both)
      posix_spawn_file_actions_adddup2(&actions, fds[1], stream == STDOUT_FILENO ? STDERR_FILENO : STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    fd_ = fds[0];
  }
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      Wait();
    }
    if (fd_ >= 0) close(fd_);
  }
  // Reads until a line containing `text` arrives; false at the deadline or the end of output.
  bool ReadUntil(const std::string& text, double seconds, std::string* line = nullptr) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      size_t nl;
      while ((nl = buffer_.find('\n')) != std::string::npos) {
        std::string l = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        lines_.push_back(l);
        if (l.find(text) != std::string::npos) {
          if (line) *line = l;
          return true;
        }
      }
      auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
      if (left <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char chunk[4096];
      ssize_t n = read(fd_, chunk, sizeof chunk);
      if (n <= 0) return false;
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }
  // Every line read so far.
  const std::vector<std::string>& Lines() const { return lines_; }
  bool Saw(const std::string& text) const {
    for (const auto& l : lines_)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  bool Started() const { return pid_ > 0 && fd_ >= 0; }
  int Stop() { return Kill(SIGTERM); }
  // Sends the signal and waits for the process to end; its exit status (128 + signal when killed).
  int Kill(int signal) {
    if (pid_ <= 0) return -1;
    kill(pid_, signal);
    return Wait();
  }

 private:
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string buffer_;
  std::vector<std::string> lines_;
};

}  // namespace testsupport
