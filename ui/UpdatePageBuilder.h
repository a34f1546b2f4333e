#pragma once
// The update page: a banner offering the newer version in the store. It starts inactive.
#include "platform/core/GameObject.h"

namespace engine::ui {
class Button;
}

namespace ui {
engine::ui::Button* BuildUpdatePage(engine::GameObject* parent);
}  // namespace ui
