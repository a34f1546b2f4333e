#include "showroom/ImpostorManager.h"

#include "core/Hub.h"
#include "core/InitManager.h"
#include "core/Stage.h"
#include "net/NetworkingManager.h"
#include "platform/core/Log.h"
#include "showroom/ContentManager.h"

using Client::Stage;
using Client::Models::Objects::CarComponent;
using Stages = Base::InitManager<Stage>;

void ImpostorManager::Awake() { Base::InstanceManifest::Register(this); }

void ImpostorManager::Start() {
  engine::Ref<ImpostorManager> self(this);
  mapExitToken_ = Stages::AddFunction(
      [self] {
        if (self) self->RemoveAllImpostors();
      },
      Stage::OnMapExit);
}

void ImpostorManager::OnDestroy() { Stages::RemoveFunction(mapExitToken_, Stage::OnMapExit); }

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

void ImpostorManager::RemoveAllImpostors() {
  for (auto& [impostor, data] : registry_)
    if (Impostor* live = impostor.get()) engine::Object::Destroy(live->gameObject());
  registry_.clear();
}

void ImpostorManager::SetState(bool active) {
  if (engine::Transform* root = impostorRoot.get()) root->gameObject()->SetActive(active);
}

void ImpostorManager::GetMedia(const std::string& id, std::function<void(const std::vector<uint8_t>&)> onData) {
  auto* network = Platform::P::NetworkingManager();
  if (!network) return;
  network->GetMedia(id, [onData](const Base::Networking::HTTP::Body& body, const Base::Networking::HTTP::Headers&) {
    if (onData) onData(body);
  });
}
