#pragma once
// The configurator interface's side panel: the category selector and its three tabs (paint with
// the colour picker and the paint types, wheels with the wheel set and size, chassis and windows
// with the ride height and the tint), and the arrow that slides the panel away.
#include "platform/core/GameObject.h"
#include "ui/AspUIManager.h"

namespace ui {

void BuildAspSidePanel(engine::GameObject* parent, ASP_UI_Manager* manager);

}  // namespace ui
