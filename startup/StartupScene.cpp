#include "startup/StartupScene.h"

#include "platform/core/GameObject.h"
#include "startup/PlatformManager.h"

namespace Platform {

void BuildStartupScene() { engine::GameObject::Create("PlatformManager")->AddComponent<PlatformManager>(); }

}  // namespace Platform
