#include "ui/SidebarBuilder.h"

#include "platform/tween/Tween.h"
#include "platform/ui/Build.h"
#include "platform/ui/Graphic.h"
#include "ui/Navbar.h"
#include "ui/PanelParts.h"
#include "ui/Screenshotter.h"

namespace ui {

using namespace engine;
using namespace engine::ui;

namespace {

// Brings the bar in (also when no car is selected) and opens the tab on it; a tap on the open tab
// packs the bar again.
void OpenOnBar(Kit::UI::Navbar* bar, Kit::UI::NavbarTab* tab) {
  if (!bar || !tab) return;
  if (bar->current.get() == tab && bar->isPresented) {
    bar->Close();
    return;
  }
  if (bar->isMoving()) return;
  // A hidden bar (no car selected) appears at once and slides in with the tab; its fade-out, if one
  // is running, ends here so it cannot hide the bar again.
  if (auto* group = bar->canvasGroup.get(); group && (!bar->IsVisible || group->alpha() < 1)) {
    engine::KillTweensOf(group, false);
    bar->isFading = false;
    bar->IsVisible = true;
    bar->ShowInstantly();
  }
  if (bar->current.get() == tab) bar->Open();
  else bar->SwitchToTab(tab);
}

}  // namespace

GameObject* BuildSidebar(GameObject* parent, Client::Models::Objects::ShowroomType type,
                         const SidebarTargets& targets) {
  RectTransform* column = Stretched("Sidebar " + std::string(Client::Models::Objects::ToString(type)), parent);
  GameObject* go = column->gameObject();
  const Color back{0.08f, 0.09f, 0.11f, 0.82f};

  Button* photo = parts::LocalizedButton(go, "Photo", {0.02f, 0.90f}, {0.2f, 0.95f}, "nav_photo", back);
  auto* shooter = photo->gameObject()->AddComponent<Screenshotter>();
  shooter->showroomType = type;
  shooter->preview.Reset(targets.preview);
  photo->onClick.AddListener([shooter] { shooter->TakeScreenshot(); });

  Kit::UI::Navbar* bar = targets.navbar;
  if (Kit::UI::NavbarTab* list = targets.carList) {
    Button* cars = parts::LocalizedButton(go, "Cars", {0.02f, 0.84f}, {0.2f, 0.89f}, "nav_cars", back);
    cars->onClick.AddListener([bar, list] { OpenOnBar(bar, list); });
  }
  if (Kit::UI::NavbarTab* settings = targets.settings) {
    Button* open = parts::LocalizedButton(go, "Settings", {0.02f, 0.78f}, {0.2f, 0.83f}, "nav_settings", back);
    open->onClick.AddListener([bar, settings] { OpenOnBar(bar, settings); });
  }
  go->SetActive(false);  // the control set activates it with its showroom
  return go;
}

}  // namespace ui
