/*
 * Creates the two start-up objects and fills them from the deployment settings, which are copied
 * here once, so a settings file has to be loaded beforehand.
 */
#include "startup/StartupScene.h"

#include "platform/core/GameObject.h"
#include "startup/Deployment.h"
#include "startup/PlatformManager.h"
#include "startup/UpdateManager.h"

namespace Platform {

void BuildStartupScene() {
  auto* platform = engine::GameObject::Create("PlatformManager")->AddComponent<PlatformManager>();
  // The ids may be set after the component is added because its Awake does not use them.
  platform->F1ShowroomID = Client::Deployment::ShortcutShowroomF1;
  platform->F2ShowroomID = Client::Deployment::ShortcutShowroomF2;

  auto* update = engine::GameObject::Create("UpdateManager")->AddComponent<UpdateManager>();
  const std::string& website = Client::Deployment::ProductWebsite;
  update->AndroidStoreURL = Client::Deployment::AndroidStoreURL.empty() ? website : Client::Deployment::AndroidStoreURL;
  update->IOSStoreURL = Client::Deployment::IOSStoreURL.empty() ? website : Client::Deployment::IOSStoreURL;
}

}  // namespace Platform
