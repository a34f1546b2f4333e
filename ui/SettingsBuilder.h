#pragma once
// The settings tab of the navigation bar: cache size and clearing, the language buttons with the
// mark of the current one, the quality-tier selector and the automatic-quality switch.
#include "platform/core/GameObject.h"

class SettingsTab;

namespace ui {
SettingsTab* BuildSettings(engine::GameObject* bar);
}  // namespace ui
