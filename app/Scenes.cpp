/*
 * Connects the subsystems to the engine through two sets of registrations. One gives the component
 * registry the engine's interface types by name and creating function, then lets four subsystems
 * add their own. The other gives the scene manager a builder function under each of three scene
 * names. The main scene's builder runs the subsystems' builders in a fixed order, then copies
 * deployment settings into the interface classes.
 */
#include "app/Scenes.h"

#include "ar/ARScene.h"
#include "catalogue/CatalogueComponents.h"
#include "catalogue/CatalogueScene.h"
#include "configurator/AspManager.h"
#include "configurator/ConfiguratorComponents.h"
#include "configurator/ConfiguratorScene.h"
#include "interaction/InteractionComponents.h"
#include "interaction/InteractionScene.h"
#include "net/NetScene.h"
#include "perf/PerfScene.h"
#include "platform/bundle/ComponentRegistry.h"
#include "platform/core/Scene.h"
#include "platform/ui/Registry.h"
#include "showroom/ShowroomComponents.h"
#include "showroom/ShowroomScene.h"
#include "startup/Deployment.h"
#include "startup/PlatformManager.h"
#include "startup/StartupScene.h"
#include "ui/AspUIManager.h"
#include "ui/AspUIScene.h"
#include "ui/MainUIScene.h"
#include "ui/UIManager.h"

namespace app {

namespace {

void BuildMainScene(engine::Scene&) {
  Platform::BuildStartupScene();  // first: the stage table
  Base::Networking::BuildNetScene(Client::Deployment::QueueSolveSpeed, Client::Deployment::MaxConcurrentEvents);
  Client::BuildCatalogueScene();
  Kit::Interactions::BuildInteractionScene();
  Platform::BuildPerfScene();
  BuildConfiguratorScene();
  BuildShowroomScene();
  BuildARScene();  // after the showroom: it lends the AR mount to the content
  UIManager::ProductWebsite = Client::Deployment::ProductWebsite;
  ASP_UI_Manager::ReturnShowroomID = Client::Deployment::ConfiguratorReturnShowroom;
}

}  // namespace

void RegisterComponentTypes() {
  // The engine's interface types come as a table, so a type added there is registered without a
  // change here.
  for (const auto& type : engine::ui::ComponentTypes()) engine::ComponentRegistry::Register(type.name, type.create);
  Kit::Interactions::RegisterInteractionComponents();
  Client::RegisterCatalogueComponents();
  RegisterShowroomComponents();
  RegisterConfiguratorComponents();
}

void RegisterScenes() {
  // The builders are handed over as functions, not called here.
  engine::SceneManager::RegisterBuilder(kMainSceneName, BuildMainScene);
  engine::SceneManager::RegisterBuilder(Platform::PlatformManager::UISceneName, ui::BuildMainUIScene);
  engine::SceneManager::RegisterBuilder(ASP_Manager::UISceneName, ui::BuildAspUIScene);
}

}  // namespace app
