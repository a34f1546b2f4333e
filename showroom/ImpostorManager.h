#pragma once
// Owns the placeholders of the current showroom: copies of the impostor template, placed where the
// manifest puts their car and dressed with their curtain bundle. Removed when the showroom is left.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/Car.h"
#include "catalogue/Manifest.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Physics.h"
#include "platform/tween/Tween.h"
#include "showroom/Impostor.h"

// What the loader knows of one placeholder car.
struct ImpostorData {
  Client::Models::Objects::ShowroomObject objectData;
  // Set while the real car downloads; a second pick is then ignored.
  bool pendingDownload = false;
};

class ImpostorManager : public engine::Component {
  ENGINE_COMPONENT(ImpostorManager)
 public:
  // Scene values: the parent of every impostor and the template they are copied from.
  engine::Ref<engine::Transform> impostorRoot;
  engine::Ref<Impostor> impostorTemplate;

  // Real cars spawned by picking impostors.
  std::vector<engine::Ref<Client::Car>> cars;

  // Seconds of real time between a picked car's arrival and its selection.
  static constexpr float kSelectDelay = 0.5f;
  // The hold on taps while a picked car downloads.
  static inline const std::string TapHold = "car download";

  void Awake() override;
  // Registers the impostor select handler and RemoveAllImpostors for OnMapExit.
  void Start() override;
  void OnDestroy() override;

  // Copies the template, places it and asks for its curtain; onSpawn runs once it is dressed (at
  // once when it has no curtain; also when the curtain cannot be had, which is logged).
  Impostor* CreateImpostor(const ImpostorData& data, std::function<void()> onSpawn);
  // The first registered impostor for that car id, or nullptr.
  Impostor* GetImpostor(const std::string& assetID) const;
  const ImpostorData* GetData(const Impostor* impostor) const;
  int Count() const { return static_cast<int>(registry_.size()); }
  void RemoveAllImpostors();
  // Switches every impostor on or off (through their root).
  void SetState(bool active);
  // Picking a placeholder: taps off, every real car back to its placeholder, then the download of
  // this one's car. A pick while a car downloads is ignored.
  void OnImpostorSelected(Impostor* impostor, const engine::RaycastHit& hit);
  // Downloads the impostor's real car with its progress on the impostor, swaps it in and selects
  // it shortly after it arrives.
  void DownloadCar(Impostor* impostor, const engine::RaycastHit& hit);
  // Destroys every real car spawned by picking, with the bundles nothing is loading from.
  void DestroyAllCars();
  bool IsDownloading() const;
  // A media item's body by name.
  void GetMedia(const std::string& id, std::function<void(const std::vector<uint8_t>&)> onData);

  void VisitFields(engine::Fields& f) override {
    f("impostorRoot", impostorRoot)("impostorTemplate", impostorTemplate);
  }

 private:
  ImpostorData* FindData(const Impostor* impostor);
  void Arrival(engine::Ref<Impostor> impostor, uint64_t generation, engine::GameObject* spawned,
               const engine::RaycastHit& hit);

  std::vector<std::pair<engine::Ref<Impostor>, ImpostorData>> registry_;  // in creation order
  engine::Tween pendingSelect_;  // the delayed selection of the car that arrived last
  engine::EventToken mapExitToken_ = 0;
};
