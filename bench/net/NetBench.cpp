// Backend traffic measured against baselines in the same run:
// - a 256 MB content bundle through the network facade against `curl -o` of the same request
//   (throughput ratio ours / curl; goal at least 0.8);
// - the checksum of the same unchanged 256 MB file asked again against its first computation
//   (goal: at least 100 times faster);
// - one request through the queue against a bare transport request (goal: under 1 ms added per
//   request; the queue's pacing is set to nothing so only its own work counts).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchFiles.h"
#include "bench/BenchRatio.h"
#include "net/CacheManager.h"
#include "net/EventManager.h"
#include "net/NetworkingManager.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/Player.h"
#include "platform/net/Http.h"
#include "platform/storage/Storage.h"
#include "tools/devserver/DevServer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr size_t kBundleSize = 256u << 20;

// The devserver, a cache folder and the request stack on a scene object, set up once.
struct World {
  fs::path root;
  std::unique_ptr<devserver::DevServer> server;
  std::string token;
  Base::Networking::EventManager* queue = nullptr;
  Client::NetworkingManager* network = nullptr;
  bool ok = false;

  World() {
    engine::Log::SetConsole(false);
    setenv("VELLMORA_CREDENTIALS", "file", 1);
    engine::MainThread::SetCurrentAsMain();
    root = fs::temp_directory_path() / ("vellmora-netbench-" + std::to_string(::getpid()));
    if (!benchfiles::WriteRandomFile(root / "content" / "bundles" / "common" / "big.glb", kBundleSize)) return;
    std::FILE* f = std::fopen((root / "content" / "binder.json").c_str(), "w");
    if (!f) return;
    std::fputs(R"({"binder": []})", f);
    std::fclose(f);
    engine::Storage::SetRoot((root / "cache").string());
    engine::Storage::SetDataRoot((root / "data").string());
    server = std::make_unique<devserver::DevServer>(devserver::Options{.contentDir = root / "content"});
    if (!server->Start()) return;
    token = server->IssueToken();
    auto* go = engine::GameObject::Create("Network");
    queue = go->AddComponent<Base::Networking::EventManager>();
    queue->queueSolveSpeed = 0;  // pacing aside
    queue->maxConcurrentEvents = 1000;
    network = go->AddComponent<Client::NetworkingManager>();
    queue->Initialize(server->BaseUrl());
    queue->RequestManager()->Headers =
        std::vector<Base::Networking::HTTP::Parameter>{{"Authorization", "Bearer " + token}};
    queue->RequestManager()->UpdateHedars();
    ok = true;
  }
  ~World() {
    engine::Player::Reset();
    server.reset();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  std::string Cached(const std::string& id) const { return (root / "cache" / id).string(); }
};

World& TheWorld() {
  static World world;
  return world;
}

// Frames as the application runs them when it has nothing else to do: the manual clock follows
// real time and the loop yields between frames.
template <typename Done>
bool RunFrames(Done done, double seconds = 60) {
  auto start = Clock::now(), last = start;
  while (!done()) {
    if (Clock::now() - start > std::chrono::duration<double>(seconds)) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    auto now = Clock::now();
    engine::Player::Step(std::chrono::duration<float>(now - last).count());
    last = now;
  }
  return true;
}

void BM_GetAssetAsync(benchmark::State& state) {
  World& w = TheWorld();
  if (!w.ok) return state.SkipWithError("set-up failed");
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(w.Cached("big").c_str());
    state.ResumeTiming();
    int outcome = 0;
    w.network->GetAssetAsync(
        "big", [&] { outcome = 1; }, [&](Base::Networking::HTTP::Status) { outcome = -1; });
    if (!RunFrames([&] { return outcome != 0; }) || outcome < 0) return state.SkipWithError("download failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBundleSize));
}

void BM_CurlDownload(benchmark::State& state) {
  World& w = TheWorld();
  if (!w.ok) return state.SkipWithError("set-up failed");
  std::string out = w.Cached("curl-big");
  std::string command = "curl -sf -o '" + out + "' -H 'Authorization: Bearer " + w.token +
                        "' -H 'Asset-name: big' -H 'Asset-platform: LinuxPlayer' -H 'Asset-checksum: 0' '" +
                        w.server->BaseUrl() + "api/assets/fetch'";
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(out.c_str());
    state.ResumeTiming();
    if (std::system(command.c_str()) != 0) return state.SkipWithError("curl failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBundleSize));
  std::remove(out.c_str());
}

std::string Checksum(const std::string& id) {
  auto sum = Base::Cache::CacheManager::GetCheckSum(id);
  while (!sum.done()) {
    engine::MainThread::Drain();
    std::this_thread::yield();
  }
  return sum.value();
}

bool EnsureBundleCached(World& w) {
  if (fs::exists(w.Cached("big"))) return true;
  std::error_code ec;
  fs::copy_file(w.root / "content" / "bundles" / "common" / "big.glb", w.Cached("big"), ec);
  return !ec;
}

void BM_ChecksumFirst(benchmark::State& state) {
  World& w = TheWorld();
  if (!w.ok || !EnsureBundleCached(w)) return state.SkipWithError("set-up failed");
  for (auto _ : state) {
    state.PauseTiming();
    // A new modification time: the file must be read again.
    ::utimensat(AT_FDCWD, w.Cached("big").c_str(), nullptr, 0);
    state.ResumeTiming();
    benchmark::DoNotOptimize(Checksum("big"));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBundleSize));
}

void BM_ChecksumAgain(benchmark::State& state) {
  World& w = TheWorld();
  if (!w.ok || !EnsureBundleCached(w)) return state.SkipWithError("set-up failed");
  Checksum("big");
  for (auto _ : state) benchmark::DoNotOptimize(Checksum("big"));
}

// One small API request at a time; the network round trip is the same in both.
void BM_BareRequest(benchmark::State& state) {
  World& w = TheWorld();
  if (!w.ok) return state.SkipWithError("set-up failed");
  const std::string url = w.server->BaseUrl() + "api/cars/cardata/bind-data";
  for (auto _ : state) {
    auto r = engine::HttpRequest::Get(url);
    r->SetHeader("Authorization", "Bearer " + w.token);
    r->Send();
    while (!r->IsDone()) engine::MainThread::Drain();
    if (r->ResponseCode() != 200) return state.SkipWithError("request failed");
  }
}

void BM_QueuedRequest(benchmark::State& state) {
  World& w = TheWorld();
  if (!w.ok) return state.SkipWithError("set-up failed");
  auto controls = Base::Networking::HTTP::Controls::Default();
  controls->Timeout = 1e9f;  // frames run faster than real time here; no stall watch in the way
  for (auto _ : state) {
    int outcome = 0;
    w.queue->Get(
        "api/cars/cardata/bind-data", nullptr, controls,
        [&](const Base::Networking::HTTP::Body&, const Base::Networking::HTTP::Headers&) { outcome = 1; },
        [&](Base::Networking::HTTP::Status) { outcome = -1; }, {});
    while (outcome == 0) engine::Player::Step(0.001f);
    if (outcome < 0) return state.SkipWithError("request failed");
  }
}

BENCHMARK(BM_GetAssetAsync)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();
BENCHMARK(BM_CurlDownload)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();
BENCHMARK(BM_ChecksumFirst)->Unit(benchmark::kMicrosecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ChecksumAgain)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_BareRequest)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_QueuedRequest)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Throughput ours / curl's is curl's time over ours.
RATIO("BM_CurlDownload", "BM_GetAssetAsync", 0.8, false);
RATIO("BM_ChecksumFirst", "BM_ChecksumAgain", 100, false);
RATIO("BM_QueuedRequest", "BM_BareRequest");

}  // namespace

int main(int argc, char** argv) {
  return benchratio::RunWithRatios(argc, argv, [](const benchratio::Times& t) {
    auto q = t.find("BM_QueuedRequest"), b = t.find("BM_BareRequest");
    const bool measured = q != t.end() && b != t.end();
    // Times are in seconds; the goal is in milliseconds.
    const double added = measured ? (q->second - b->second) * 1000.0 : 0;
    std::printf("added per request BM_QueuedRequest - BM_BareRequest = %.3f ms (%s)\n", added,
                benchratio::Verdict(measured, added, 1.0, true, " ms").c_str());
  });
}
