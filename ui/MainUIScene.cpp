/*
 * Assembles the overlay interface in code, one builder after another, and ends by handing the
 * results to the UI manager. Siblings are drawn in child order, so under the safe zone the order
 * of the builder calls is also the stacking order. The car panel yields the navbar and the HUD
 * sets. Tabs, sidebars and AR buttons are attached to these before the sets are copied into the
 * manager.
 */
#include "ui/MainUIScene.h"

#include "platform/ui/Build.h"
#include "platform/ui/Dump.h"
#include "platform/ui/Pack.h"
#include "platform/ui/RectTransform.h"
#include "ui/ARModeBuilder.h"
#include "ui/CarListBuilder.h"
#include "ui/CarPanelBuilder.h"
#include "ui/LoadingBuilder.h"
#include "ui/LocalizationManager.h"
#include "ui/Pools.h"
#include "ui/ScreenshotBuilder.h"
#include "ui/Screenshotter.h"
#include "ui/SettingsBuilder.h"
#include "ui/SettingsTab.h"
#include "ui/SidebarBuilder.h"
#include "ui/StartScreenBuilder.h"
#include "ui/StopperBuilder.h"
#include "ui/UIManager.h"
#include "ui/UpdatePageBuilder.h"
#include "ui/VIPBuilder.h"
#include "ui/ViewCatcherBuilder.h"

namespace ui {

using namespace engine;
using namespace engine::ui;

void BuildMainUIScene(Scene&) {
  // First: every text of the interface finds the translations when it is enabled.
  GameObject::Create("Localization")->AddComponent<Kit::UI::LocalizationManager>();

  GameObject* canvasGo = GameObject::Create("Overlay Canvas");
  auto* canvas = canvasGo->AddComponent<Canvas>();
  canvas->scaleMode = CanvasScaleMode::ScaleWithScreenSize;
  canvas->referenceResolution = {1080, 1920};
  canvas->matchWidthOrHeight = 0.5f;
  canvas->sortingOrder = 100;
  BuildViewCatcher(canvasGo);

  RectTransform* safe = Stretched("SafeZone", canvasGo);
  safe->gameObject()->AddComponent<SafeZoneHandler>();

  // The manager exists before the pages because some builders take its pointer. Its own references
  // are filled in at the end, once their targets have been built.
  GameObject* managerGo = GameObject::Create("UIManager", canvasGo);
  auto* manager = managerGo->AddComponent<UIManager>();

  // Back to front.
  Kit::UI::Page* start = BuildStartScreen(safe->gameObject(), manager);
  Button* update = BuildUpdatePage(safe->gameObject());
  CarPanel panel = BuildCarPanel(safe->gameObject());
  CarListTab cars = BuildCarList(panel.navbar->gameObject());
  SettingsTab* settings = BuildSettings(panel.navbar->gameObject());
  // The link runs both ways: a tab knows its navbar, and the navbar lists its tabs, car list first
  // and settings second.
  for (Kit::UI::NavbarTab* tab :
       {static_cast<Kit::UI::NavbarTab*>(cars.tab), static_cast<Kit::UI::NavbarTab*>(settings)}) {
    tab->tabPage.Reset(panel.navbar);
    panel.navbar->tabs.emplace_back(tab);
  }
  HUDSet vip = BuildVIP(safe->gameObject(), manager);
  Screenshots shots = BuildScreenshots(managerGo, safe->gameObject());
  // The sidebars are given the preview image, the navbar and both tabs, so these have to be built
  // before them.
  SidebarTargets sidebar;
  sidebar.preview = shots.preview->image.get();
  sidebar.navbar = panel.navbar;
  sidebar.carList = cars.tab;
  sidebar.settings = settings;
  // Sets are taken by reference so that the sidebar is stored in panel.sets itself, which the
  // manager copies later.
  for (HUDSet& set : panel.sets) {
    if (set.Type != Client::Models::Objects::ShowroomType::Normal &&
        set.Type != Client::Models::Objects::ShowroomType::EKO)
      continue;
    set.Sidebar.Reset(BuildSidebar(safe->gameObject(), set.Type, sidebar));
  }
  // The preview is built before the sidebars that point to it, which would leave it beneath them;
  // moving it last lifts it above. Siblings added after this line still land on top of it.
  shots.preview->transform()->SetAsLastSibling();
  BuildARMode(safe->gameObject(), manager);
  // Runs after the sidebar loop because the AR button goes inside the set's sidebar; a set without
  // one gets its button directly in the safe zone.
  for (HUDSet& set : panel.sets)
    if (set.Type == Client::Models::Objects::ShowroomType::Normal ||
        set.Type == Client::Models::Objects::ShowroomType::EKO)
      set.arButton.Reset(BuildARButton(set.Sidebar ? set.Sidebar.get() : safe->gameObject(), manager));
  LoadingScreenManager* loading = BuildLoadingScreens(safe->gameObject());
  StopperController* stopper = BuildStopper(safe->gameObject());
  StopperController* autStopper = BuildAutStopper(safe->gameObject());

  manager->StartScreen.Reset(start);
  manager->UpdatePage.Reset(update);
  manager->LoadingManager.Reset(loading);
  manager->Stopper.Reset(stopper);
  manager->AutStopper.Reset(autStopper);
  manager->fadeScreenController.Reset(panel.fade);
  // This assignment copies the sets, so it must follow both loops: a sidebar or button stored in
  // panel.sets afterwards would not reach the manager.
  manager->setPairs = panel.sets;
  manager->setPairs.push_back(vip);
}

std::string DumpUI() { return engine::ui::DumpTree(); }

}  // namespace ui
