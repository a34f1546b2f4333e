/*
 * Creates the placeholders of a showroom and swaps a picked one for its real car. A pick runs from
 * OnImpostorSelected, which brings back the placeholders of cars already shown and destroys those
 * cars, through DownloadCar to Arrival, which hides the placeholder and selects the new car after
 * a short delay. registry_ pairs impostors with their data and download flag, and cars lists the
 * spawned cars. A showroom can be left while a download runs, so callbacks check their references
 * and Arrival compares the content generation.
 */
#include "showroom/ImpostorManager.h"

#include "core/Hub.h"
#include "core/InitManager.h"
#include "core/RaceCondition.h"
#include "core/Stage.h"
#include "interaction/InteractionManager.h"
#include "interaction/SelectionManager.h"
#include "interaction/StandardInteraction.h"
#include "net/CacheManager.h"
#include "net/NetworkingManager.h"
#include "platform/bundle/AssetBundle.h"
#include "platform/core/Log.h"
#include "showroom/ContentManager.h"

using Client::Stage;
using Client::Models::Objects::CarComponent;
using Stages = Base::InitManager<Stage>;

void ImpostorManager::Awake() { Base::InstanceManifest::Register(this); }

void ImpostorManager::Start() {
  engine::Ref<ImpostorManager> self(this);
  if (auto* selection = Platform::P::SelectionManager()) {
    selection->RegisterSelectHandler<Impostor>([self](Impostor* impostor, const engine::RaycastHit& hit) {
      if (self) self->OnImpostorSelected(impostor, hit);
    });
  }
  mapExitToken_ = Stages::AddFunction(
      [self] {
        if (!self) return;
        // A car arriving for the showroom being left is never selected in the next one.
        self->pendingSelect_.Kill();
        self->RemoveAllImpostors();
      },
      Stage::OnMapExit);
}

void ImpostorManager::OnDestroy() { Stages::RemoveFunction(mapExitToken_, Stage::OnMapExit); }

// Returns the impostor without waiting for its curtain. onSpawn also runs when there is no
// template, no curtain to fetch or the curtain fails, so a caller counting spawns still gets its
// answer, possibly before this method returns. It does not run if the impostor is destroyed or the
// content torn down while the curtain is on its way.
Impostor* ImpostorManager::CreateImpostor(const ImpostorData& data, std::function<void()> onSpawn) {
  const Impostor* templ = impostorTemplate.get();
  if (!templ) {
    engine::Log::Error("[Kyvo] [ImpostorManager] no impostor template for " + data.objectData.ID);
    if (onSpawn) onSpawn();
    return nullptr;
  }
  std::shared_ptr<CarComponent> car = data.objectData.FindComponent<CarComponent>();
  engine::GameObject* copy = engine::Object::Instantiate(templ->gameObject(), impostorRoot.get());
  copy->SetActive(true);
  copy->name = "Impostor_" + data.objectData.ID;
  data.objectData.Orientation.PopulateTransform(*copy);
  Impostor* impostor = copy->GetComponent<Impostor>();
  registry_.emplace_back(impostor, data);

  if (!car || car->CurtainAssetID.empty()) {
    if (onSpawn) onSpawn();
    return impostor;
  }
  auto* content = Platform::P::ContentManager();
  if (!content) {
    if (onSpawn) onSpawn();
    return impostor;
  }
  engine::Ref<Impostor> target(impostor);
  const std::string curtainId = car->CurtainAssetID;
  const std::string carId = data.objectData.ID;
  content->SpawnObject(curtainId, [target, curtainId, carId, onSpawn](engine::GameObject* curtain) {
    Impostor* live = target.get();
    // The impostor went away during the download, so the curtain has nothing to hang on and would
    // be left standing alone.
    if (!live) {
      if (curtain) engine::Object::Destroy(curtain);
      return;
    }
    if (curtain) {
      live->SetCurtainGfx(curtain);
    } else {
      engine::Log::Error("[Kyvo] [ImpostorManager] curtain " + curtainId + " of " + carId +
                         " couldn't be spawned; the impostor stands undressed");
    }
    if (onSpawn) onSpawn();
  });
  return impostor;
}

// Skips destroyed impostors; if two share an id, the one created first is returned.
Impostor* ImpostorManager::GetImpostor(const std::string& assetID) const {
  for (const auto& [impostor, data] : registry_)
    if (Impostor* live = impostor.get(); live && data.objectData.ID == assetID) return live;
  return nullptr;
}

const ImpostorData* ImpostorManager::GetData(const Impostor* impostor) const {
  for (const auto& [i, data] : registry_)
    if (impostor && i.get() == impostor) return &data;
  return nullptr;
}

// The result points into registry_ and is invalid once RemoveAllImpostors clears it, so look it up
// again after a wait, as Arrival does, rather than capturing it in a callback.
ImpostorData* ImpostorManager::FindData(const Impostor* impostor) {
  for (auto& [i, data] : registry_)
    if (impostor && i.get() == impostor) return &data;
  return nullptr;
}

// The flag is set by DownloadCar and cleared by Arrival. Entries whose impostor is destroyed do
// not count, so they cannot block the next pick.
bool ImpostorManager::IsDownloading() const {
  for (const auto& [impostor, data] : registry_)
    if (impostor && data.pendingDownload) return true;
  return false;
}

namespace {
void Taps(bool on) {
  if (auto* taps = Platform::P::StandardInteraction()) taps->SetControls(on, ImpostorManager::TapHold);
}
}  // namespace

void ImpostorManager::OnImpostorSelected(Impostor* impostor, const engine::RaycastHit& hit) {
  if (!impostor) return;
  // One real car at a time: a pick while one downloads (a focus by id can reach here with taps
  // off) would make a second.
  if (IsDownloading()) {
    engine::Log::Warning("[Kyvo] [ImpostorManager] a car is downloading; " + impostor->gameObject()->name +
                         " waits for another pick");
    return;
  }
  Taps(false);
  std::vector<Impostor*> shown;
  for (auto& [i, data] : registry_)
    if (Impostor* live = i.get(); live && live->IsCarShown()) shown.push_back(live);
  // One slot for each placeholder to bring back: with two of them, slots 0 and 1 must both be set
  // before ready runs.
  auto latch = std::make_shared<Misc::RaceCondition>(static_cast<int>(shown.size()));
  engine::Ref<ImpostorManager> self(this);
  engine::Ref<Impostor> picked(impostor);
  auto ready = [self, picked, hit] {
    if (!self) return;
    // The old cars go before the new download starts, so two real cars do not stand side by side.
    self->DestroyAllCars();
    if (Impostor* live = picked.get()) self->DownloadCar(live, hit);
    else Taps(true);
  };
  // With no slots there is no Show call to set one, so ready has to be called directly.
  if (shown.empty()) {
    ready();
    return;
  }
  // Must be added before the loop, because Show calls its callback immediately and the last slot
  // is set while the loop is still running.
  latch->OnReady.Add(ready);
  for (size_t slot = 0; slot < shown.size(); ++slot)
    shown[slot]->Show([latch, slot] { latch->Set(static_cast<int>(slot), true); });
}

void ImpostorManager::DownloadCar(Impostor* impostor, const engine::RaycastHit& hit) {
  ImpostorData* data = FindData(impostor);
  if (!data) {
    engine::Log::Error("[Kyvo] [ImpostorManager] " + (impostor ? impostor->gameObject()->name : std::string("?")));
    Taps(true);
    return;
  }
  if (data->pendingDownload) return;
  auto* content = Platform::P::ContentManager();
  if (!content) {
    Taps(true);
    return;
  }
  // Set before the request, so that Arrival finds it and clears it however soon the answer comes.
  data->pendingDownload = true;
  engine::Ref<ImpostorManager> self(this);
  engine::Ref<Impostor> target(impostor);
  // Remembered from before the request, so Arrival can tell whether the content was torn down in
  // between.
  const uint64_t generation = content->Generation();
  content->SpawnObject(
      data->objectData.ID, data->objectData.Orientation,
      [self, target, generation, hit](engine::GameObject* spawned) {
        if (self) self->Arrival(target, generation, spawned, hit);
        else if (spawned) engine::Object::Destroy(spawned);
      },
      [target](float fraction) {
        if (Impostor* live = target.get()) live->Progress(fraction);
      });
}

void ImpostorManager::Arrival(engine::Ref<Impostor> target, uint64_t generation, engine::GameObject* spawned,
                              const engine::RaycastHit& hit) {
  // Taps and the download flag are restored ahead of the checks below, so the early returns cannot
  // leave picking blocked.
  Taps(true);
  ImpostorData* data = FindData(target.get());
  if (data) data->pendingDownload = false;
  auto* content = Platform::P::ContentManager();
  Impostor* impostor = target.get();
  // The showroom changed meanwhile: nothing of the old one lands in the new one.
  if (!impostor || !data || !content || content->Generation() != generation) {
    if (spawned) engine::Object::Destroy(spawned);
    return;
  }
  if (!spawned) {
    // The placeholder stays; its progress goes out, so the next pick shows it again.
    impostor->Show();
    engine::Log::Error("FAIL");
    // The placeholder stops being the selection, also while the camera still flies to it (taps
    // on nothing would be refused then, and a later tap on the placeholder would find it
    // selected already and do nothing).
    if (auto* selection = Platform::P::SelectionManager(); selection && selection->Current() == impostor)
      selection->Deselect();
    return;
  }
  impostor->Hide();
  if (auto* car = spawned->GetComponent<Client::Car>()) {
    car->ObjectData = data->objectData;
    // Listed here so that the next pick can destroy it; an object without the Car behaviour is not
    // tracked by this manager.
    cars.emplace_back(car);
  }
  auto* selectable = spawned->GetComponent<Kit::Interactions::Selectable>();
  if (!selectable) return;
  // One delayed selection at most is waiting, so an earlier car cannot take the selection after
  // this one.
  pendingSelect_.Kill();
  engine::Ref<Kit::Interactions::Selectable> car(selectable);
  pendingSelect_ = engine::DelayedCall(
                       kSelectDelay,
                       [car, hit] {
                         // The car may have been destroyed during the delay.
                         Kit::Interactions::Selectable* live = car.get();
                         if (!live) return;
                         if (auto* selection = Platform::P::SelectionManager()) selection->ClearStack();
                         // Selected as if tapped, though not a tap: a camera still flying to the
                         // placeholder or a pointer over a panel must not refuse it.
                         if (auto* interaction = Platform::P::InteractionManager())
                           interaction->TryInteract(live, hit, true);
                       },
                       /*realtime=*/true)
                       .SetTarget(this);
}

void ImpostorManager::DestroyAllCars() {
  pendingSelect_.Kill();
  // A copy is walked so that the loop stays valid even if destroying a car changes the list.
  const auto snapshot = cars;
  for (const auto& ref : snapshot) {
    Client::Car* car = ref.get();
    if (!car) continue;
    engine::Log::Info("[Kyvo] [ImpostorManager] " + Base::Cache::CacheManager::GetPath(car->ID()));
    const auto loaded = engine::AssetBundle::GetAllLoadedAssetBundles();
    std::string names;
    for (const auto* b : loaded) names += (names.empty() ? "" : ", ") + b->bundleName();
    engine::Log::Info("[Kyvo] [ImpostorManager] " + std::to_string(loaded.size()) + " bundles loaded: " + names);
    std::string pending;
    if (auto* content = Platform::P::ContentManager(); content && content->AssetBundleManager())
      for (const auto& [path, bundle] : content->AssetBundleManager()->CurrentPending)
        pending += (pending.empty() ? "" : ", ") + path;
    engine::Log::Info("[Kyvo] [ImpostorManager] pending: " + pending);
    // Immediate rather than at the end of the frame, so the car no longer holds its assets when
    // the unused ones are unloaded below.
    engine::Object::DestroyImmediate(car->gameObject());
  }
  engine::Resources::UnloadUnusedAssets();
  // Bundles still being read from (a curtain arriving late) stay; every other goes, its objects
  // kept. (Unloading them once more with their objects then finds none left.)
  auto* content = Platform::P::ContentManager();
  // Goes through all loaded bundles, not just those of the cars destroyed above, and recognises
  // the ones in use by their path in CurrentPending.
  for (engine::AssetBundle* bundle : engine::AssetBundle::GetAllLoadedAssetBundles()) {
    if (content && content->AssetBundleManager() && content->AssetBundleManager()->CurrentPending.count(bundle->path()))
      continue;
    bundle->Unload(false);
  }
  cars.clear();
}

// The objects are destroyed later, but the registry is emptied at once. From here on lookups find
// nothing, and a car that still arrives for one of these impostors is destroyed by Arrival because
// it has no data.
void ImpostorManager::RemoveAllImpostors() {
  for (auto& [impostor, data] : registry_)
    if (Impostor* live = impostor.get()) engine::Object::Destroy(live->gameObject());
  registry_.clear();
}

// Switches the root alone, so each impostor keeps its own shown or hidden state for when the root
// is active again.
void ImpostorManager::SetState(bool active) {
  if (engine::Transform* root = impostorRoot.get()) root->gameObject()->SetActive(active);
}

// onData is not called when there is no networking manager, and no failure handler is passed on,
// so a caller must not wait for it. The bytes come by reference; copy them to keep them beyond the
// call.
void ImpostorManager::GetMedia(const std::string& id, std::function<void(const std::vector<uint8_t>&)> onData) {
  auto* network = Platform::P::NetworkingManager();
  if (!network) return;
  network->GetMedia(id, [onData](const Base::Networking::HTTP::Body& body, const Base::Networking::HTTP::Headers&) {
    if (onData) onData(body);
  });
}
