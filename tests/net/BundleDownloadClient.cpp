// A minimal client process: downloads one content bundle through the network facade into the
// given cache folder and exits 0 once it is stored, 1 when the download failed, 3 when it took
// too long. Tests kill it half-way to check what a crash leaves in the cache.
//
//   net_bundle_client BASE_URL CACHE_DIR TOKEN BUNDLE_ID
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "net/CacheManager.h"
#include "net/EventManager.h"
#include "net/NetworkingManager.h"
#include "platform/core/MainThread.h"
#include "platform/core/Player.h"
#include "platform/storage/Storage.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s BASE_URL CACHE_DIR TOKEN BUNDLE_ID\n", argv[0]);
    return 2;
  }
  engine::MainThread::SetCurrentAsMain();
  engine::Storage::SetRoot(argv[2]);
  Base::Cache::CacheManager::SweepTemporaryFiles();  // as the application does at start

  auto* go = engine::GameObject::Create("Network");
  auto* queue = go->AddComponent<Base::Networking::EventManager>();
  queue->queueSolveSpeed = 0.02f;
  auto* network = go->AddComponent<Client::NetworkingManager>();
  queue->Initialize(argv[1]);
  queue->RequestManager()->Headers =
      std::vector<Base::Networking::HTTP::Parameter>{{"Authorization", std::string("Bearer ") + argv[3]}};
  queue->RequestManager()->UpdateHedars();

  int result = -1;
  network->GetAssetAsync(
      argv[4], [&] { result = 0; }, [&](Base::Networking::HTTP::Status) { result = 1; });
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (result < 0 && std::chrono::steady_clock::now() < deadline) {
    engine::Player::Frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  engine::Player::Reset(true);
  return result < 0 ? 3 : result;
}
