#pragma once
// The side column of a kind of showroom: the photo button and the buttons that open the car list
// and the settings on the navigation bar. It is the Sidebar of that kind's control set.
#include "catalogue/Manifest.h"
#include "platform/core/GameObject.h"

namespace Kit::UI {
class Navbar;
class NavbarTab;
}  // namespace Kit::UI
namespace engine::ui {
class RawImage;
}

namespace ui {

struct SidebarTargets {
  engine::ui::RawImage* preview = nullptr;  // where a new photo is shown
  Kit::UI::Navbar* navbar = nullptr;
  Kit::UI::NavbarTab* carList = nullptr;
  Kit::UI::NavbarTab* settings = nullptr;
};

engine::GameObject* BuildSidebar(engine::GameObject* parent, Client::Models::Objects::ShowroomType type,
                                 const SidebarTargets& targets);

}  // namespace ui
