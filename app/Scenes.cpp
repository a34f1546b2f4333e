#include "app/Scenes.h"

#include "catalogue/CatalogueComponents.h"
#include "catalogue/DataManager.h"
#include "catalogue/ObjectReferences.h"
#include "configurator/ConfiguratorComponents.h"
#include "interaction/InteractionComponents.h"
#include "platform/bundle/ComponentRegistry.h"
#include "platform/ui/Registry.h"
#include "showroom/ShowroomComponents.h"

#include "core/Deployment.h"
#include "core/PlatformManager.h"
#include "net/EventManager.h"
#include "net/NetworkingManager.h"
#include "platform/core/Scene.h"
#include "ui/MainUIScene.h"

namespace app {

namespace {

void BuildMainScene(engine::Scene&) {
  // The platform manager comes first: its creation step installs the stage table that every
  // other manager registers with.
  engine::GameObject::Create("PlatformManager")->AddComponent<Platform::PlatformManager>();

  auto* network = engine::GameObject::Create("Network");
  auto* queue = network->AddComponent<Base::Networking::EventManager>();
  queue->queueSolveSpeed = Client::Deployment::QueueSolveSpeed;
  queue->maxConcurrentEvents = Client::Deployment::MaxConcurrentEvents;
  network->AddComponent<Client::NetworkingManager>();

  auto* data = engine::GameObject::Create("Data");
  data->AddComponent<Client::DataManager>();
  data->AddComponent<Client::ReferenceManager>();
}

}  // namespace

void RegisterComponentTypes() {
  for (const auto& type : engine::ui::ComponentTypes()) engine::ComponentRegistry::Register(type.name, type.create);
  Kit::Interactions::RegisterInteractionComponents();
  Client::RegisterCatalogueComponents();
  RegisterShowroomComponents();
  RegisterConfiguratorComponents();
}

void RegisterScenes() {
  engine::SceneManager::RegisterBuilder(kMainSceneName, BuildMainScene);
  engine::SceneManager::RegisterBuilder(Platform::PlatformManager::UISceneName, ui::BuildMainUIScene);
}

}  // namespace app
