/*
 * Makes eight component types known to the component registry in one call. Register is
 * instantiated with the concrete class, so a further type needs both its own line here and its
 * header included above.
 */
#include "configurator/ConfiguratorComponents.h"

#include "configurator/AspCamera.h"
#include "configurator/AspManager.h"
#include "configurator/CarParts.h"
#include "configurator/MaterialConfigurator.h"
#include "platform/bundle/ComponentRegistry.h"

void RegisterConfiguratorComponents() {
  engine::ComponentRegistry::Register<ASP_Configurable>();
  engine::ComponentRegistry::Register<WheelScaler>();
  engine::ComponentRegistry::Register<ZatmaveniOken>();
  engine::ComponentRegistry::Register<MaterialConfigurator>();
  engine::ComponentRegistry::Register<ConfigurableGroup>();
  engine::ComponentRegistry::Register<ConfigurableSet>();
  engine::ComponentRegistry::Register<ASP_Manager>();
  engine::ComponentRegistry::Register<ASP::CameraController>();
}
