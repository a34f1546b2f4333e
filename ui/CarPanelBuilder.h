#pragma once
// The car panel of the interface scene: the navigation bar with the selected car's home,
// description, gallery and enquiry tabs, the full-screen gallery, the fade screen, and the control
// sets of the showroom kinds (the VIP rooms have their own, see VIPBuilder.h).
#include <vector>

#include "platform/core/GameObject.h"
#include "ui/UIManager.h"

namespace ui {

struct CarPanel {
  Kit::UI::Navbar* navbar = nullptr;
  Kit::UI::FadeScreenController* fade = nullptr;
  std::vector<HUDSet> sets;
};

CarPanel BuildCarPanel(engine::GameObject* parent);

}  // namespace ui
