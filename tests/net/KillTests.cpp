// A client killed in the middle of a bundle download: the cache holds the old complete bundle
// (or none), never a partial one under the bundle's id, and the next run downloads it whole.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "tests/net/NetFixture.h"

extern char** environ;

using namespace nettest;

namespace {

class KilledDownload : public NetFixture {
 public:
  pid_t Spawn() {
    std::vector<std::string> args = {NET_BUNDLE_CLIENT, server->BaseUrl(), engine::Storage::Root(), token, "car1"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, NET_BUNDLE_CLIENT, nullptr, nullptr, argv.data(), environ), 0);
    return pid;
  }
  static int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  int RunToEnd() { return Wait(Spawn()); }
  // Starts a throttled download and kills the client once part of the body has arrived.
  void KillMidway() {
    server->AddFault({.pathPrefix = "/api/assets", .bytesPerSecond = 100000});
    pid_t pid = Spawn();
    bool receiving = WaitFor([] { return !HiddenFiles().empty(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // well into the 3 s body
    kill(pid, SIGKILL);
    EXPECT_EQ(Wait(pid), 128 + SIGKILL);
    EXPECT_TRUE(receiving);
    server->ClearFaults();
  }
  static bool WaitFor(const std::function<bool()>& done) {
    auto until = Clock::now() + std::chrono::seconds(5);
    while (!done() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return done();
  }
};

TEST_F(KilledDownload, LeavesTheOldBundleOrNoneAndTheNextRunCompletes) {
  const fs::path served = content / "bundles" / "common" / "car1.glb";
  const std::string v1 = ReadFile(served), v2 = Pattern(v1.size(), 99);
  fs::create_directories(engine::Storage::Root());

  KillMidway();
  EXPECT_FALSE(fs::exists(CacheFile("car1")));
  ASSERT_EQ(RunToEnd(), 0);
  EXPECT_TRUE(ReadFile(CacheFile("car1")) == v1);
  EXPECT_TRUE(HiddenFiles().empty());  // the leftover was swept at start

  WriteFile(served, v2);
  KillMidway();
  EXPECT_TRUE(ReadFile(CacheFile("car1")) == v1);
  ASSERT_EQ(RunToEnd(), 0);
  EXPECT_TRUE(ReadFile(CacheFile("car1")) == v2);
  EXPECT_TRUE(HiddenFiles().empty());
  auto seen = RequestsTo(*server, "/api/assets/fetch");
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(HeaderOf(seen[3], "Asset-checksum"), engine::Md5Hex(v1));

  WriteFile(served, v1);  // as the other suites expect it
}

}  // namespace
