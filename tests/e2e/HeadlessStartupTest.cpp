// The application run headless against a devserver process reaches the authorised session.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A child process whose stdout or stderr is read line by line.
class Child {
 public:
  Child(std::vector<std::string> args, int stream) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], stream);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0) << args[0];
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
    auto until = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      size_t nl;
      while ((nl = buffer_.find('\n')) != std::string::npos) {
        std::string l = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        if (l.find(text) != std::string::npos) {
          if (line) *line = l;
          return true;
        }
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char chunk[4096];
      ssize_t n = read(fd_, chunk, sizeof chunk);
      if (n <= 0) return false;
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }
  int Stop() {
    kill(pid_, SIGTERM);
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
};

TEST(HeadlessRun, ReachesTheAuthorisedSessionAgainstTheDevserver) {
  setenv("VELLMORA_CREDENTIALS", "file", 1);
  unsetenv("VELLMORA_LOG_CONSOLE");
  fs::path root = fs::temp_directory_path() / ("vellmora-e2e-" + std::to_string(std::random_device{}()));
  fs::create_directories(root / "content");
  std::ofstream(root / "content" / "remote-config.json")
      << R"({"ServerIP": "x", "ShowroomID": "sr1", "CompanyID": "c1", "AndroidVersion": "1", "IOSVersion": "1"})";

  Child devserver({DEVSERVER_EXE, "--content", (root / "content").string(), "--port", "0"}, STDOUT_FILENO);
  std::string base;
  ASSERT_TRUE(devserver.ReadUntil("http://", 10, &base));

  // Default settings but for the address of this devserver and private folders.
  std::ofstream(root / "settings.json") << "{\"remoteConfigAddress\": \"" << base << "remote-config\", "
                                        << "\"cacheFolder\": \"" << (root / "cache").string() << "\", "
                                        << "\"dataFolder\": \"" << (root / "data").string() << "\"}";
  Child app({VELLMORA_EXE, "--headless", "--quit-after", "30", "--settings", (root / "settings.json").string()},
            STDERR_FILENO);
  EXPECT_TRUE(app.ReadUntil("[EXE] <b>Run</b> OnAuthorized", 20));
  EXPECT_EQ(app.Stop(), 0);
  EXPECT_EQ(devserver.Stop(), 0);
  std::error_code ec;
  fs::remove_all(root, ec);
}

}  // namespace
