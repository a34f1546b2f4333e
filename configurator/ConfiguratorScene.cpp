#include "configurator/ConfiguratorScene.h"

#include "configurator/Configurator.h"
#include "platform/core/GameObject.h"

void BuildConfiguratorScene() { engine::GameObject::Create("Configurator")->AddComponent<Configurator>(); }
