/*
 * Offers GET and POST that return their cancel function at once, and media and bundle calls that
 * return it through an Async, because a checksum has to be computed before they can be queued. The
 * Async completes at queueing; the outcome of the transfer arrives through success or fail.
 */
#pragma once
// The entry point the application's features use for backend traffic: API GET and POST, media
// files through the cache, and content bundles into the cache folder.
#include <string>

#include "net/EventManager.h"

namespace Client {

class NetworkingManager : public engine::Component {
  ENGINE_COMPONENT(NetworkingManager)
 public:
  using EventManager = Base::Networking::EventManager;
  using CancleRequest = EventManager::CancleRequest;

  // FormatMediaPath replaces {0} with the escaped id and {1} with the escaped checksum; both
  // markers must stay exactly as written.
  static inline const std::string MediaPath = "api/cars/media?name={0}&checksum={1}";
  // Has no markers: the bundle's name, platform and checksum travel as headers.
  static inline const std::string AssetPath = "api/assets/fetch";

  void Awake() override;

  // An empty fail or progress is allowed; both are tested before they are called.
  CancleRequest GET(const std::string& api, EventManager::SuccessfulRequest success,
                    EventManager::FailedRequest fail = {}, Base::Networking::HTTP::RequestProgress progress = {});
  CancleRequest POST(const std::string& api, EventManager::SuccessfulRequest success,
                     EventManager::FailedRequest fail = {}, Base::Networking::HTTP::RequestProgress progress = {});
  engine::Async<CancleRequest> GetMediaAsync(const std::string& id, EventManager::SuccessfulRequest success,
                                             EventManager::FailedRequest fail = {},
                                             Base::Networking::HTTP::RequestProgress progress = {});
  void GetMedia(const std::string& id, EventManager::SuccessfulRequest success, EventManager::FailedRequest fail = {},
                Base::Networking::HTTP::RequestProgress progress = {});
  engine::Async<CancleRequest> GetAssetAsync(const std::string& id, EventManager::SuccessfulABRequest success,
                                             EventManager::FailedRequest fail = {},
                                             Base::Networking::HTTP::RequestProgress progress = {});

 private:
  // Takes its arguments by value because they must outlive the wait for the checksum.
  engine::Routine AssetRoutine(std::string id, EventManager::SuccessfulABRequest success,
                               EventManager::FailedRequest fail, Base::Networking::HTTP::RequestProgress progress,
                               engine::Async<CancleRequest> queued);
};

}  // namespace Client
