#pragma once
// Maps component type names to factories, so content bundles can name the components of their
// objects. The engine registers its own components; each application subsystem registers its
// types when it starts (ComponentRegistry::Register<Car>()).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace engine {

class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;

  // Registers T under T::kTypeName (given by ENGINE_COMPONENT). Registering a name again replaces
  // its factory.
  template <typename T>
  static void Register() {
    Register(T::kTypeName, [] { return std::unique_ptr<Component>(std::make_unique<T>()); });
  }
  static void Register(const std::string& typeName, Factory factory);
  static void Unregister(const std::string& typeName);
  static bool IsRegistered(const std::string& typeName);
  // A new component of the named type, or null for an unknown name.
  static std::unique_ptr<Component> Create(const std::string& typeName);
  // Registered names, sorted.
  static std::vector<std::string> Names();
};

}  // namespace engine
