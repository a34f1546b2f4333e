#pragma once
// The hue, saturation and brightness picker of the car's home tab, and the custom paint it drives.
#include "platform/core/GameObject.h"
#include "ui/ColorPicker.h"

namespace ui {

// Builds the picker filling `parent`: a preview swatch at the left, the three sliders beside it.
Kit::UI::ColorPicker* BuildColorPicker(engine::GameObject* parent);

}  // namespace ui
