#pragma once
// The start screen: a welcome and the control that enters the first showroom.
#include "platform/core/GameObject.h"

class UIManager;
namespace Kit::UI {
class Page;
}

namespace ui {
// The control is bound to the manager's TryEnterShowroom.
Kit::UI::Page* BuildStartScreen(engine::GameObject* parent, UIManager* manager);
}  // namespace ui
