/*
 * Builds the configurator's canvas, creating the manager first because the three builders that
 * fill the main panel are handed it.
 */
#include "ui/AspUIScene.h"

#include "platform/ui/Build.h"
#include "platform/ui/RectTransform.h"
#include "ui/AspPanelBuilder.h"
#include "ui/AspToolbarBuilder.h"
#include "ui/AspUIManager.h"

namespace ui {

using namespace engine;
using namespace engine::ui;

void BuildAspUIScene(Scene&) {
  GameObject* canvasGo = GameObject::Create("ASP Canvas");
  auto* canvas = canvasGo->AddComponent<Canvas>();
  canvas->scaleMode = CanvasScaleMode::ScaleWithScreenSize;
  canvas->referenceResolution = {1080, 1920};
  canvas->matchWidthOrHeight = 0.5f;
  // Above the main interface's full-screen 3D catcher, so the panels take the pointer first.
  canvas->sortingOrder = 110;

  // Placed beside the main panel, not inside it: OnShowroomExit deactivates mainUI, and the
  // manager must not be switched off along with the panel it controls.
  auto* manager = GameObject::Create("ASP_UI_Manager", canvasGo)->AddComponent<ASP_UI_Manager>();
  RectTransform* main = Stretched("ASP Main", canvasGo);
  manager->mainUI.Reset(main->gameObject());

  BuildAspSidePanel(main->gameObject(), manager);
  BuildAspToolbar(main->gameObject(), manager);
  BuildAspARControls(main->gameObject(), manager);
}

}  // namespace ui
