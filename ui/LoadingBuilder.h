#pragma once
// The loading screens panel of the interface scene: one artwork screen per showroom type and one
// indicator per loading type, under the manager that picks them.
#include "platform/core/GameObject.h"

class LoadingScreenManager;

namespace ui {
LoadingScreenManager* BuildLoadingScreens(engine::GameObject* parent);
}  // namespace ui
