#pragma once
// Turns a showroom id into a standing showroom: tears the current one down, posts for the new
// manifest, shows the loading screen of the showroom's type with the environment's download
// progress, spawns the environment and every listed object through the handler of its kind, and
// raises OnMapEnter once all of them stand. EnterShowroom is the only way into a showroom.
//
// Every EnterShowroom starts a new load generation. Each step of a load carries its generation; a
// step of an older load (a manifest answer, a fade, a spawn) is dropped, so only the newest load
// gets past its manifest. Every path of a load ends it: the join counter fills also when an object
// fails, and a load that cannot go on takes the covers away again.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "catalogue/Manifest.h"
#include "core/RaceCondition.h"
#include "net/RequestTypes.h"
#include "platform/core/Component.h"

class ShowroomManager : public engine::Component {
  ENGINE_COMPONENT(ShowroomManager)
 public:
  using ShowroomManifest = Client::Models::Objects::ShowroomManifest;
  using ShowroomObject = Client::Models::Objects::ShowroomObject;
  using ObjectType = Client::Models::Objects::ObjectType;
  // Builds one manifest object; calls onSpawn exactly once, when the object stands (or has failed).
  using HandleShowroomObject = std::function<void(const ShowroomObject& objectData, std::function<void()> onSpawn)>;

  static inline const std::string ManifestPath = "api/showrooms/get";
  // Seconds between entering and the teardown.
  static constexpr float kEnterDelay = 1.0f;

  // The manifest most recently read; nullptr until the first (and again after a first load failed).
  const ShowroomManifest* Manifest() const { return manifest_.get(); }
  // The id most recently entered (set at once, before its manifest arrives).
  const std::string& ShowroomID() const { return showroomID_; }
  bool IsInShowroom() const { return isInShowroom_; }
  bool IsPromisingCar() const { return isPromisingCar_; }
  void SetIsPromisingCar(bool promising) { isPromisingCar_ = promising; }
  // From EnterShowroom until the newest load has finished or failed.
  bool IsLoading() const { return loading_; }
  uint64_t LoadGeneration() const { return generation_; }

  std::map<ObjectType, HandleShowroomObject> handlers;

  // Registers itself and the car handler.
  void Awake() override;

  // Starts entering; the rest happens across frames.
  void EnterShowroom(const std::string& showroomId);
  // The handler of car objects: the real car at once, or an impostor dressed with its curtain; each
  // car with its name tag.
  void HandleCar(const ShowroomObject& objectData, std::function<void()> onSpawn);

 private:
  struct Load;
  void DeferredStep(uint64_t generation);
  void ManifestStep(uint64_t generation, const Base::Networking::HTTP::Body& body);
  void ConfigurationStep(uint64_t generation);
  void SpawnStep(std::shared_ptr<Load> load);
  void FinishStep(uint64_t generation);
  // Ends a load that cannot go on: the covers go, and a first entry may be tried again.
  void FailLoad(uint64_t generation);
  bool IsCurrent(uint64_t generation) const { return generation == generation_ && loading_; }

  std::shared_ptr<const ShowroomManifest> manifest_;
  std::string showroomID_;
  std::string pendingID_;
  bool isInShowroom_ = false;
  bool isPromisingCar_ = false;
  bool loading_ = false;
  bool hasStood_ = false;  // a load has finished once
  uint64_t generation_ = 0;
  double stopwatchStart_ = 0;
};
