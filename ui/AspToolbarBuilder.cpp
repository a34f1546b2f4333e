/*
 * Builds the toolbar and the controls used in AR, both as grids of buttons that call the manager.
 * ButtonGrid turns each pair of text and function into one button; the builders supply the pairs
 * and the rectangle the grid fills. The toolbar gets an ASP_BottomWrapper that slides it, while
 * the AR controls and the screenshot image stay in place and are added to the manager's arEnableGO
 * list.
 */
#include "ui/AspToolbarBuilder.h"

#include <functional>
#include <string>

#include "platform/ui/Build.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "ui/AspPanels.h"
#include "ui/AspWidgets.h"

namespace ui {

using namespace engine;
using namespace engine::ui;
using namespace ::ui::asp;

namespace {

// Buttons in rows of `columns`, top to bottom, each calling one operation of the manager.
void ButtonGrid(GameObject* parent, ASP_UI_Manager* manager, int columns,
                std::initializer_list<std::pair<const char*, std::function<void(ASP_UI_Manager&)>>> buttons) {
  engine::Ref<ASP_UI_Manager> m(manager);
  // Rounds up, so a partly filled last row still counts: 6 buttons in 3 columns give (6 + 2) / 3 =
  // 2 rows, and 7 would give 3.
  const int rows = (static_cast<int>(buttons.size()) + columns - 1) / columns;
  const float w = 1.0f / static_cast<float>(columns), h = 1.0f / static_cast<float>(rows);
  int i = 0;
  for (const auto& [text, action] : buttons) {
    // Rows are counted from the top. In a 3 by 2 grid, i = 4 is the second column of the second
    // row: x0 = 1/3 and y1 = 0.5, and the button spans 0.06 to 0.44 in height.
    const float x0 = w * static_cast<float>(i % columns), y1 = 1 - h * static_cast<float>(i / columns);
    ++i;
    // The function is copied into the handler, because the initializer list is gone once the
    // builder returns.
    TextButton(parent, text, {x0 + 0.015f, y1 - h + 0.06f}, {x0 + w - 0.015f, y1 - 0.06f}, text, [m, action] {
      if (m) action(*m);
    });
  }
}

}  // namespace

void BuildAspToolbar(GameObject* parent, ASP_UI_Manager* manager) {
  // The bar rests below the screen and rises by its width to show; its holder sits low enough
  // that the raised bar stands just above the bottom edge.
  constexpr float kWidth = 520, kHeight = 200, kMargin = 24;
  RectTransform* holder = Node("ASP Toolbar Holder", parent);
  // The offset is -(520 - 200 - 24) = -296, which is where the bar's top edge rests. Raised by its
  // width of 520, the top stands at 224 and the bottom at 24, the margin.
  holder->Set({0, 0}, {1, 0}, {0, -(kWidth - kHeight - kMargin)}, {0, 0}, {0.5f, 0});
  RectTransform* barRt = Node("ASP Toolbar", holder->gameObject());
  barRt->Set({1, 0}, {1, 0}, {-kMargin, 0}, {kWidth, kHeight}, {1, 1});
  Fill(barRt, kPanel);
  auto* bar = barRt->gameObject()->AddComponent<ASP_BottomWrapper>();
  // With this false, the wrapper's Start slides the bar up into view.
  bar->hideOnStart = false;
  bar->animationTime = 1;
  ButtonGrid(barRt->gameObject(), manager, 3,
             {{"Zepředu", [](ASP_UI_Manager& m) { m.AnimateCameraView(0); }},
              {"Z boku", [](ASP_UI_Manager& m) { m.AnimateCameraView(1); }},
              {"Zezadu", [](ASP_UI_Manager& m) { m.AnimateCameraView(2); }},
              {"Vyfotit", [](ASP_UI_Manager& m) { m.TakeScreenshot(); }},
              {"AR", [](ASP_UI_Manager& m) { m.StartAR(); }},
              {"Zpět", [](ASP_UI_Manager& m) { m.ReturnToHall1(); }}});
}

void BuildAspARControls(GameObject* parent, ASP_UI_Manager* manager) {
  RectTransform* arRt = Node("ASP AR Controls", parent);
  arRt->Set({1, 1}, {1, 1}, {-24, -24}, {520, 110}, {1, 1});
  Fill(arRt, kPanel);
  ButtonGrid(arRt->gameObject(), manager, 3,
             {{"Ukončit AR", [](ASP_UI_Manager& m) { m.StopAR(); }},
              {"Znovu", [](ASP_UI_Manager& m) { m.ResetAR(); }},
              {"Vyfotit", [](ASP_UI_Manager& m) { m.TakeScreenshotAR(); }}});
  manager->arEnableGO.emplace_back(arRt->gameObject());

  RectTransform* shot = Node("ASP Screenshot", parent);
  // The controls above end at 24 + 110 = 134 from the top, so starting at 168 leaves a gap of 34.
  shot->Set({1, 1}, {1, 1}, {-24, -168}, {320, 180}, {1, 1});
  auto* image = shot->gameObject()->AddComponent<RawImage>();
  image->raycastTarget = false;
  manager->arScreenshotTarget.Reset(image);
  manager->arEnableGO.emplace_back(shot->gameObject());
}

}  // namespace ui
