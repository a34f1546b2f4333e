// Switching showrooms for a long time: the application's main scene against a devserver serving the
// generated demo content enters the large hall and the small hall in turn, 20 times each, and
// prints the resident memory after the last entry against that after the first (goal: at most
// 1.05), and the content bundles still loaded after each entry (goal: none; every bundle is
// unloaded once its content stands).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "app/Scenes.h"
#include "catalogue/DataManager.h"
#include "core/Hub.h"
#include "core/InitManager.h"
#include "platform/bundle/AssetBundle.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/Player.h"
#include "platform/core/Scene.h"
#include "platform/net/RemoteConfig.h"
#include "platform/storage/Storage.h"
#include "showroom/ShowroomManager.h"
#include "startup/Deployment.h"
#include "bench/BenchMemory.h"
#include "bench/BenchShowroom.h"
#include "tests/support/DemoContent.h"
#include "tools/devserver/DevServer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using benchmem::ResidentMB;

// Steps frames at the application's pace (60 a second) until done() or the deadline.
bool RunUntil(const std::function<bool()>& done, double seconds) {
  auto until = Clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (Clock::now() > until) return false;
    engine::Player::Step(1.0f / 60);
    std::this_thread::sleep_for(std::chrono::microseconds(16667));
  }
  return true;
}

}  // namespace

int main() {
  engine::Log::SetConsole(false);
  setenv("VELLMORA_CREDENTIALS", "file", 1);
  engine::MainThread::SetCurrentAsMain();
  const fs::path root = fs::temp_directory_path() / ("vellmora-switchbench-" + std::to_string(::getpid()));
  engine::Storage::SetRoot((root / "cache").string());
  engine::Storage::SetDataRoot((root / "data").string());
  devserver::DevServer server({.contentDir = testsupport::DemoContent()});
  if (!server.Start()) return 1;
  engine::RemoteConfig::Shared().SetAddress(server.BaseUrl() + "remote-config");
  if (!benchshowroom::LoadMainScene(RunUntil)) return 1;
  auto* loader = Base::InstanceManifest::GetInstance<ShowroomManager>();
  const char* rooms[] = {"showroom_main", "showroom_city"};
  double first = 0, last = 0;
  size_t mostBundles = 0;
  const int entries = 41;  // main, city, main, ... 20 round trips and back in the main hall
  for (int i = 0; i < entries; ++i) {
    loader->EnterShowroom(rooms[i % 2]);
    if (!RunUntil([&] { return !loader->IsLoading(); }, 30)) {
      std::printf("entry %d of %s did not finish\n", i + 1, rooms[i % 2]);
      return 1;
    }
    RunUntil([] { return false; }, 0.2);  // destructions and the sweep of unused assets
    mostBundles = std::max(mostBundles, engine::AssetBundle::GetAllLoadedAssetBundles().size());
    server.ClearRequests();  // the in-process server's own record of requests is not ours
    last = ResidentMB();
    if (i == 0) first = last;
    if (i < 3 || i % 10 == 0 || i == entries - 1)
      std::printf("entry %2d (%s): %.1f MB resident, %zu bundles loaded, %zu assets kept\n", i + 1, rooms[i % 2], last,
                  engine::AssetBundle::GetAllLoadedAssetBundles().size(), engine::Resources::RetainedAssetCount());
  }
  const double ratio = last / first;
  std::printf("ratio resident_after_last_entry / resident_after_first_entry = %.4f (goal <= 1.05: %s)\n", ratio,
              ratio <= 1.05 ? "met" : "NOT met");
  std::printf("bundles loaded after an entry, at most: %zu (goal 0: %s)\n", mostBundles,
              mostBundles == 0 ? "met" : "NOT met");
  engine::Player::Reset(true);
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
