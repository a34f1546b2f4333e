/*
 * Forwards the application's calls to the EventManager with default arguments and controls. The
 * queue is looked up on each call, so a missing one is handled per call: GET and POST return a
 * cancel function that does nothing, the asynchronous calls return a rejected Async. Bundles take
 * one more step, in which AssetRoutine computes the cached copy's checksum and sends it as a
 * header.
 */
#include "net/NetworkingManager.h"

#include "core/Hub.h"
#include "net/CacheManager.h"
#include "platform/os/Platform.h"

namespace Client {

using Base::Networking::HTTP::Arguments;
using Base::Networking::HTTP::Controls;
using Base::Networking::HTTP::Parameter;

void NetworkingManager::Awake() { Base::InstanceManifest::Register(this); }

NetworkingManager::CancleRequest NetworkingManager::GET(const std::string& api, EventManager::SuccessfulRequest success,
                                                        EventManager::FailedRequest fail,
                                                        Base::Networking::HTTP::RequestProgress progress) {
  auto* em = Base::B::EventManager();
  // Neither success nor fail is called in this case; the caller gets a function it can still call
  // without testing it.
  if (!em) return [] {};
  return em->Get(api, Arguments::Default(), Controls::Default(), std::move(success), std::move(fail),
                 std::move(progress));
}

NetworkingManager::CancleRequest NetworkingManager::POST(const std::string& api,
                                                         EventManager::SuccessfulRequest success,
                                                         EventManager::FailedRequest fail,
                                                         Base::Networking::HTTP::RequestProgress progress) {
  auto* em = Base::B::EventManager();
  if (!em) return [] {};
  return em->Post(api, Arguments::Default(), Controls::Default(), std::move(success), std::move(fail),
                  std::move(progress));
}

engine::Async<NetworkingManager::CancleRequest> NetworkingManager::GetMediaAsync(
    const std::string& id, EventManager::SuccessfulRequest success, EventManager::FailedRequest fail,
    Base::Networking::HTTP::RequestProgress progress) {
  engine::Log::Info("[MEDIA] <b>requesting</b>.. " + id);
  auto* em = Base::B::EventManager();
  if (!em) return engine::Async<CancleRequest>::Rejected("no request queue");
  return em->Media(MediaPath, id, Arguments::Default(), Controls::Default(), std::move(success), std::move(fail),
                   std::move(progress));
}

void NetworkingManager::GetMedia(const std::string& id, EventManager::SuccessfulRequest success,
                                 EventManager::FailedRequest fail, Base::Networking::HTTP::RequestProgress progress) {
  // Drops the Async, so the caller can neither cancel the request nor learn that it was not
  // queued.
  GetMediaAsync(id, std::move(success), std::move(fail), std::move(progress));
}

engine::Async<NetworkingManager::CancleRequest> NetworkingManager::GetAssetAsync(
    const std::string& id, EventManager::SuccessfulABRequest success, EventManager::FailedRequest fail,
    Base::Networking::HTTP::RequestProgress progress) {
  engine::Async<CancleRequest> queued;
  // If the routine cannot start, nothing else would complete the Async, so it is rejected here.
  if (!StartRoutine(AssetRoutine(id, std::move(success), std::move(fail), std::move(progress), queued))) {
    queued.Reject("the networking manager is inactive");
  }
  return queued;
}

engine::Routine NetworkingManager::AssetRoutine(std::string id, EventManager::SuccessfulABRequest success,
                                                EventManager::FailedRequest fail,
                                                Base::Networking::HTTP::RequestProgress progress,
                                                engine::Async<CancleRequest> queued) {
  std::string platform = engine::os::PlatformName();
  auto sum = co_await Base::Cache::CacheManager::GetCheckSum(id);
  // A failed checksum is sent as an empty value, while a bundle that is not cached gives "0".
  std::string checksum = sum.ok() ? sum.value() : "";
  auto args = Arguments::Default();
  // The list alternates names and values, so it adds three headers. QueueBundle looks for
  // "Asset-checksum" by this exact name to reset it before a retry.
  Parameter::Add(args->Header, {"Asset-name", id, "Asset-platform", platform, "Asset-checksum", checksum});
  // Looked up only after the wait for the checksum, since the queue may have gone in the meantime.
  auto* em = Base::B::EventManager();
  if (!em) {
    queued.Reject("no request queue");
    co_return;
  }
  queued.Resolve(
      em->AB(AssetPath, id, args, Controls::Default(), std::move(success), std::move(fail), std::move(progress)));
}

}  // namespace Client
