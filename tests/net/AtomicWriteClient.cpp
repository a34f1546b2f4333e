// A minimal client process that makes one of the application's atomic writes with a file system
// that refuses to grow any file past a few bytes: the write ends the process (as a kill would)
// while the temporary file is in place. With "start" it runs the start-up sweep instead.
//
//   net_write_client CACHE_DIR DATA_DIR stock|config BASE_URL|token|preferences|start
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "net/CacheManager.h"
#include "platform/core/MainThread.h"
#include "platform/core/Player.h"
#include "platform/net/Http.h"
#include "platform/net/RemoteConfig.h"
#include "platform/storage/Preferences.h"
#include "platform/storage/Storage.h"

namespace {

void KillOnOversizedWrite(int) { ::kill(::getpid(), SIGKILL); }

// From here on, a write that makes a file larger than a few bytes kills the process.
void LimitFileSize() {
  ::signal(SIGXFSZ, KillOnOversizedWrite);
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = 8;
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s CACHE_DIR DATA_DIR stock|config BASE_URL|token|preferences|start\n", argv[0]);
    return 2;
  }
  engine::MainThread::SetCurrentAsMain();
  engine::Storage::SetRoot(argv[1]);
  engine::Storage::SetDataRoot(argv[2]);
  const std::string what = argv[3];

  if (what == "start") return Base::Cache::CacheManager::SweepTemporaryFiles() >= 0 ? 0 : 1;
  if (what == "stock") {
    std::vector<uint8_t> stock(2'000'000, '{');
    LimitFileSize();
    Base::Cache::CacheManager::WriteCache("stock", stock);
  } else if (what == "token") {
    LimitFileSize();
    Base::Cache::CacheManager::SetToken(std::string(64, 't'));
  } else if (what == "preferences") {
    auto& preferences = engine::Preferences::Shared();
    preferences.SetString("language", "cs");
    LimitFileSize();
    preferences.Save();
  } else if (what == "config" && argc == 5) {
    auto& config = engine::RemoteConfig::Shared();
    config.SetAddress(std::string(argv[4]) + "remote-config");
    bool done = false;
    config.FetchCompleted.Add([&done](const engine::ConfigResponse&) { done = true; });
    LimitFileSize();
    config.Fetch();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done && std::chrono::steady_clock::now() < deadline) {
      engine::Player::Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    engine::HttpClient::Instance().Shutdown();
  } else {
    std::fprintf(stderr, "unknown write: %s\n", what.c_str());
    return 2;
  }
  return 0;  // the write completed: the file system did not stop it
}
