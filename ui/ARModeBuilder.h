#pragma once
// The interface of augmented reality: the AR control beside the navigation bar (usable while a car
// is selected) and the AR mode panel shown while AR is on, with the car's colours, the scale label,
// and the controls that put the car down again and leave.
#include "platform/core/GameObject.h"

class UIManager;
namespace engine::ui {
class Button;
}

namespace ui {

// Builds both and hands them to the manager; returns the AR control for the showroom sets.
engine::ui::Button* BuildARMode(engine::GameObject* parent, UIManager* manager);

}  // namespace ui
