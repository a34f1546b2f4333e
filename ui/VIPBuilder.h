#pragma once
// The VIP room's interface: the passcode gate, the controls shown while the video panel plays, and
// the room's own control set (the video control in the sidebar, the VIP navigation bar with its
// five tabs and the showcase video page).
#include "platform/core/GameObject.h"
#include "ui/UIManager.h"

namespace ui {

// Builds the pieces under `parent`, hands the gate and the video controls to the manager and
// returns the VIP rooms' control set.
HUDSet BuildVIP(engine::GameObject* parent, UIManager* manager);

}  // namespace ui
