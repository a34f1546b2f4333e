#pragma once
// The interface of augmented reality: the AR control in a showroom's side column (usable while a
// car is selected) and the AR mode panel shown while AR is on, with the car's colours, the scale
// label, and the controls that put the car down again and leave.
#include "platform/core/GameObject.h"

class UIManager;
namespace engine::ui {
class Button;
}

namespace ui {

// Builds the panel and hands it to the manager.
void BuildARMode(engine::GameObject* parent, UIManager* manager);
// The AR control, below the side column's other controls; it starts AR through the manager.
engine::ui::Button* BuildARButton(engine::GameObject* column, UIManager* manager);

}  // namespace ui
