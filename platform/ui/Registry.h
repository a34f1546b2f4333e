#pragma once
// The interface's component types by their registered names (bundles and tools create them by name).
#include <memory>
#include <vector>

#include "platform/core/Component.h"

namespace engine::ui {

struct ComponentType {
  const char* name;
  std::unique_ptr<Component> (*create)();
};

const std::vector<ComponentType>& ComponentTypes();

}  // namespace engine::ui
