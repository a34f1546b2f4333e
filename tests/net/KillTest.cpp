// A client killed in the middle of a bundle download: the cache holds the old complete bundle
// (or none), never a partial one under the bundle's id, and the next run downloads it whole.
// A client killed in the middle of any file it replaces in one step: the next start removes
// the temporary file it left, and nothing else.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "platform/storage/Storage.h"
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

class KilledWrite : public NetFixture {
 public:
  static int Run(const std::vector<std::string>& what) {
    std::vector<std::string> args = {NET_WRITE_CLIENT, engine::Storage::Root(), engine::Storage::DataRoot()};
    args.insert(args.end(), what.begin(), what.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, NET_WRITE_CLIENT, nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // Files named as a replacing write's temporary file, anywhere below the two folders.
  static std::vector<std::string> TemporaryFiles() {
    std::vector<std::string> out;
    for (const auto& top : {engine::Storage::Root(), engine::Storage::DataRoot()}) {
      std::error_code ec;
      for (auto& e : fs::recursive_directory_iterator(top, ec))
        if (engine::Files::IsTemporaryName(e.path().filename().string())) out.push_back(e.path().string());
    }
    return out;
  }
};

TEST_F(KilledWrite, EveryInterruptedWriteLeavesATemporaryFileThatTheNextStartRemoves) {
  const fs::path cache = engine::Storage::Root(), data = engine::Storage::DataRoot();
  // Files the sweep must leave alone: cached items (one with a hidden name), and names that only
  // look like temporary files.
  const fs::path kept[] = {cache / "photo.jpg",   cache / ".hidden-media",
                           cache / "notes.tmp",   cache / ".x.0123456789ABCDEF.tmp",
                           cache / ".x.0123.tmp", data / "readme.tmp"};
  for (const auto& f : kept) WriteFile(f, "keep");

  struct Case {
    std::vector<std::string> write;
    fs::path folder;  // where its temporary file is
  };
  const Case cases[] = {
      {{"stock"}, cache},
      {{"config", server->BaseUrl()}, cache / "config"},
      {{"token"}, data / "credentials"},
      {{"preferences"}, data},
  };
  size_t left = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.write[0]);
    ASSERT_EQ(Run(c.write), 128 + SIGKILL);
    auto temporary = TemporaryFiles();
    ASSERT_EQ(temporary.size(), ++left);  // each write was stopped with its temporary file in place
    EXPECT_EQ(std::count_if(temporary.begin(), temporary.end(),
                            [&](const std::string& p) { return fs::path(p).parent_path() == c.folder; }),
              1);
  }
  ASSERT_EQ(Run({"start"}), 0);
  EXPECT_TRUE(TemporaryFiles().empty());
  for (const auto& f : kept) EXPECT_EQ(ReadFile(f), "keep") << f;
}

}  // namespace
