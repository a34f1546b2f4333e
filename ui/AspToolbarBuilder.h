#pragma once
// The configurator interface's bottom bar (the camera's preset views, a screenshot, augmented
// reality for the configured car, the way back to the showroom) and the controls shown only during
// augmented reality.
#include "platform/core/GameObject.h"
#include "ui/AspUIManager.h"

namespace ui {

void BuildAspToolbar(engine::GameObject* parent, ASP_UI_Manager* manager);
void BuildAspARControls(engine::GameObject* parent, ASP_UI_Manager* manager);

}  // namespace ui
