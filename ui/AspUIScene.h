#pragma once
// The configurator's interface scene "ASP - UI": loaded with the configurator showroom and removed
// with it.
#include "platform/core/Scene.h"

namespace ui {

void BuildAspUIScene(engine::Scene& scene);

}  // namespace ui
