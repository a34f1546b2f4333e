// Picking placeholders for a long time: the application's main scene against a devserver serving
// the generated demo content enters the large hall and picks its placeholders in turn, 20 times.
// Prints the time from a pick to the real car standing (warm cache, the request pump not waited
// for) next to loading the same bundle file into objects directly, and the resident memory after
// the twentieth pick against that after the first (goal: at most 1.05; only the current car stays).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchMemory.h"
#include "bench/BenchShowroom.h"
#include "catalogue/DataManager.h"
#include "core/Hub.h"
#include "interaction/InteractionManager.h"
#include "interaction/SelectionManager.h"
#include "net/CacheManager.h"
#include "platform/bundle/AssetBundle.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/Player.h"
#include "platform/core/Scene.h"
#include "platform/net/RemoteConfig.h"
#include "platform/storage/Storage.h"
#include "showroom/ImpostorManager.h"
#include "showroom/ShowroomManager.h"
#include "startup/Deployment.h"
#include "tests/support/DemoContent.h"
#include "tools/devserver/DevServer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using benchmem::ResidentMB;

// Steps frames as fast as they come until done() or the deadline.
bool RunUntil(const std::function<bool()>& done, double seconds) {
  auto until = Clock::now() + std::chrono::duration<double>(seconds);
  auto last = Clock::now();
  while (!done()) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    auto now = Clock::now();
    engine::Player::Step(std::chrono::duration<float>(now - last).count());
    last = now;
  }
  return true;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Loading a cached bundle file into objects, as the pick does once the file is there.
double BundleToObjectsMs(const std::string& path) {
  engine::LogCapture quiet;
  std::vector<double> runs;
  for (int i = 0; i < 5; ++i) {
    auto start = Clock::now();
    engine::AssetBundle* bundle = engine::AssetBundle::LoadFromFile(path);
    engine::GameObject* copy = engine::Object::Instantiate(bundle->mainAsset());
    bundle->Unload(false);
    runs.push_back(Ms(Clock::now() - start));
    engine::Object::DestroyImmediate(copy);
    engine::Resources::UnloadUnusedAssetsNow();
  }
  std::sort(runs.begin(), runs.end());
  return runs[runs.size() / 2];
}

}  // namespace

int main() {
  engine::Log::SetConsole(false);
  setenv("VELLMORA_CREDENTIALS", "file", 1);
  engine::MainThread::SetCurrentAsMain();
  const fs::path root = fs::temp_directory_path() / ("vellmora-pickbench-" + std::to_string(::getpid()));
  engine::Storage::SetRoot((root / "cache").string());
  engine::Storage::SetDataRoot((root / "data").string());
  devserver::DevServer server({.contentDir = testsupport::DemoContent()});
  if (!server.Start()) return 1;
  engine::RemoteConfig::Shared().SetAddress(server.BaseUrl() + "remote-config");
  Client::Deployment::QueueSolveSpeed = 0;  // the pump's wait is not ours
  if (!benchshowroom::LoadMainScene(RunUntil)) return 1;
  if (!benchshowroom::Enter("showroom_main", RunUntil)) return 1;

  // Every placeholder of the hall, whichever cars the generator made placeholders.
  auto* impostors = Base::InstanceManifest::GetInstance<ImpostorManager>();
  std::vector<std::string> ids;
  for (const auto& e : fs::directory_iterator(testsupport::DemoContent() / "bundles" / "common")) {
    const std::string id = e.path().stem().string();
    if (id.rfind("car_", 0) == 0 && impostors->GetImpostor(id)) ids.push_back(id);
  }
  std::sort(ids.begin(), ids.end());
  if (ids.empty()) return 1;
  // The largest demo car, as the bundle-load benchmark chooses it: the largest car file of all.
  std::string largest;
  uintmax_t largestSize = 0;
  for (const auto& e : fs::recursive_directory_iterator(testsupport::DemoContent()))
    if (e.path().filename().string().rfind("car_", 0) == 0 && e.file_size() > largestSize) {
      largestSize = e.file_size();
      largest = e.path().stem().string();
    }
  if (std::find(ids.begin(), ids.end(), largest) == ids.end()) {
    std::printf("the largest demo car %s is no placeholder of the hall\n", largest.c_str());
    return 1;
  }

  // Every car downloaded once: the picks below find the cache warm.
  auto pick = [&](const std::string& id) -> double {
    Impostor* impostor = impostors->GetImpostor(id);
    Platform::P::SelectionManager()->ClearStack();
    auto start = Clock::now();
    Platform::P::InteractionManager()->TryInteract(impostor, engine::RaycastHit{}, true);
    if (!RunUntil([&] { return impostor->IsCarShown(); }, 30)) return -1;
    return Ms(Clock::now() - start);
  };
  for (const auto& id : ids)
    if (pick(id) < 0) return 1;

  double first = 0, last = 0;
  std::vector<double> largestPicks;
  for (int i = 0; i < 20; ++i) {
    const std::string& id = ids[static_cast<size_t>(i) % ids.size()];
    const double ms = pick(id);
    if (ms < 0) {
      std::printf("pick %d of %s did not arrive\n", i + 1, id.c_str());
      return 1;
    }
    if (id == largest) largestPicks.push_back(ms);
    RunUntil([] { return false; }, 0.1);  // destructions and the sweep
    server.ClearRequests();
    last = ResidentMB();
    if (i == 0) first = last;
  }
  // The largest car picked once more, timed alone.
  largestPicks.push_back(pick(largest));
  std::sort(largestPicks.begin(), largestPicks.end());
  const double pickMs = largestPicks[largestPicks.size() / 2];
  const double loadMs = BundleToObjectsMs(Base::Cache::CacheManager::GetPath(largest));
  std::printf(
      "pick to car (%s, %.1f MB, warm cache): %.1f ms; loading its bundle into objects: %.1f ms "
      "(goal <= 50 ms: %s)\n",
      largest.c_str(), static_cast<double>(largestSize) / 1e6, pickMs, loadMs, pickMs <= 50 ? "met" : "NOT met");
  const double ratio = last / first;
  std::printf("ratio resident_after_20th_pick / resident_after_1st_pick = %.4f (goal <= 1.05: %s)\n", ratio,
              ratio <= 1.05 ? "met" : "NOT met");
  engine::Player::Reset(true);
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
