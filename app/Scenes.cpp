#include "app/Scenes.h"

#include "core/PlatformManager.h"
#include "platform/core/Scene.h"

namespace app {

namespace {

void BuildMainScene(engine::Scene&) {
  // The platform manager comes first: its creation step installs the stage table that every
  // other manager registers with.
  engine::GameObject::Create("PlatformManager")->AddComponent<Platform::PlatformManager>();
}

void BuildMainUIScene(engine::Scene&) {}

}  // namespace

void RegisterScenes() {
  engine::SceneManager::RegisterBuilder(kMainSceneName, BuildMainScene);
  engine::SceneManager::RegisterBuilder(Platform::PlatformManager::UISceneName, BuildMainUIScene);
}

}  // namespace app
