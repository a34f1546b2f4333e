#pragma once
// The available-cars tab of the navigation bar with the car list in it: brand and model rows, the
// cards' column and the no-cars message.
#include "platform/core/GameObject.h"

class CarList;
namespace Kit::UI {
class NavbarTab;
}

namespace ui {

struct CarListTab {
  Kit::UI::NavbarTab* tab = nullptr;
  CarList* list = nullptr;
};

CarListTab BuildCarList(engine::GameObject* bar);

}  // namespace ui
