/*
 * Builds the configurator's side panel in code: a category selector on top, one tab for each
 * category below it, and an arrow that slides the panel. Each tab builder creates its controls and
 * hands those the manager works with to ASP_UI_Manager, while the paint tab also connects its
 * sliders to the colour picker and its type buttons to the manager. BuildAspSidePanel runs first
 * and calls the tab builders once the tabs exist. Selector pages and tabs are matched by position,
 * so their order has to stay the same.
 */
#include "ui/AspPanelBuilder.h"

#include <string>
#include <vector>

#include "platform/ui/Build.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Pack.h"
#include "platform/ui/RectTransform.h"
#include "ui/AspPanels.h"
#include "ui/AspWidgets.h"
#include "ui/ColorPicker.h"
#include "ui/Tabs.h"

namespace ui {

using namespace engine;
using namespace engine::ui;
using namespace ::ui::asp;

namespace {

// Each tab is stretched over the whole page, so the tabs lie on top of one another and the page
// has to show one at a time. The CanvasGroup gives the tab an alpha of its own to fade.
Kit::UI::Tab* TabOf(GameObject* page, const std::string& name) {
  RectTransform* rt = Stretched(name, page);
  rt->gameObject()->AddComponent<CanvasGroup>();
  auto* tab = rt->gameObject()->AddComponent<Kit::UI::Tab>();
  tab->fadeTime = 0.25f;
  return tab;
}

// A hue, saturation or brightness row: the slider over a two-stop gradient.
Slider* PickerRow(GameObject* parent, const char* name, float top, UIGradient*& background) {
  // Positions count down from top, with the label above the track. For top = 0.78 the label spans
  // 0.72 to 0.78 and the track 0.65 to 0.71, so the next row at 0.64 leaves a gap of 0.01.
  Label(parent, std::string(name) + " Label", {0.05f, top - 0.06f}, {0.95f, top}, 26, name);
  // A white track under the gradient, no fill over it.
  Slider* s = TrackSlider(parent, name, {0.05f, top - 0.13f}, {0.95f, top - 0.07f}, {0, 0, 0, 0}, Color::white());
  // Handed back through the reference parameter, so that the caller can colour the gradient or
  // pass it to the picker.
  background = s->gameObject()->AddComponent<UIGradient>();
  return s;
}

void BuildPaintTab(GameObject* tabGo, ASP_UI_Manager* manager) {
  Label(tabGo, "Heading", {0.05f, 0.9f}, {0.95f, 1}, 32, "<b>Barva</b>");
  RectTransform* swatch = Node("Preview", tabGo);
  swatch->Set({0.05f, 0.8f}, {0.95f, 0.89f}, {0, 0}, {0, 0});
  Image* preview = Fill(swatch, Color::red());
  preview->raycastTarget = false;

  auto* picker = tabGo->AddComponent<Kit::UI::ColorPicker>();
  UIGradient *hueBg = nullptr, *satBg = nullptr, *briBg = nullptr;
  Slider* hue = PickerRow(tabGo, "Odstín", 0.78f, hueBg);
  Slider* sat = PickerRow(tabGo, "Sytost", 0.64f, satBg);
  Slider* bri = PickerRow(tabGo, "Jas", 0.5f, briBg);
  // The hue track shows the hues from red round to red.
  hueBg->color1 = {1, 0, 0, 1};
  hueBg->color2 = {0, 0, 1, 1};
  picker->colorImage.Reset(preview);
  picker->linearHueSlider.Reset(hue);
  picker->saturationSlider.Reset(sat);
  picker->brightnessSlider.Reset(bri);
  // The saturation and brightness handles go to the picker along with their gradients. handleRect
  // is used without a test, so TrackSlider must have created the handle by now.
  picker->saturationHandle.Reset(sat->handleRect->gameObject()->GetComponent<Image>());
  picker->brightnessHandle.Reset(bri->handleRect->gameObject()->GetComponent<Image>());
  picker->saturationBackgroundGradient.Reset(satBg);
  picker->brightnessBackgroundGradient.Reset(briBg);
  // The listeners keep a Ref and not the raw pointer, so a slider event that comes after the
  // picker is gone does nothing.
  engine::Ref<Kit::UI::ColorPicker> p(picker);
  hue->onValueChanged.AddListener([p](float v) {
    if (p) p->HueChanged(v);
  });
  sat->onValueChanged.AddListener([p](float v) {
    if (p) p->SaturationChanged(v);
  });
  bri->onValueChanged.AddListener([p](float v) {
    if (p) p->BrightnessChanged(v);
  });
  manager->colorPicker.Reset(picker);

  Label(tabGo, "Paint Type Heading", {0.05f, 0.28f}, {0.95f, 0.35f}, 30, "<b>Typ laku</b>");
  // The position in this list is the number sent to MaterialTypeChanged: the second button sends
  // 1. Reordering the labels changes what each button applies.
  const char* types[] = {"Saténový", "Lesklý", "Matný", "Chrom"};
  engine::Ref<ASP_UI_Manager> m(manager);
  for (int i = 0; i < 4; ++i) {
    // Each button is 0.21 wide in steps of 0.225, which leaves gaps of 0.015. The last one, i = 3,
    // runs from 0.725 to 0.935 and stays within the margin.
    const float x0 = 0.05f + 0.225f * static_cast<float>(i);
    TextButton(tabGo, std::string("Paint Type ") + std::to_string(i), {x0, 0.17f}, {x0 + 0.21f, 0.27f}, types[i],
               [m, i] {
                 if (m) m->MaterialTypeChanged(i);
               });
  }
}

void BuildWheelsTab(GameObject* tabGo, ASP_UI_Manager* manager) {
  Label(tabGo, "Heading", {0.05f, 0.9f}, {0.95f, 1}, 32, "<b>Disky</b>");
  auto* wheels = PageSelector(tabGo, "Wheel Selector", {0.05f, 0.7f}, {0.95f, 0.88f}, {"Aero", "Sport", "Terrain"}, 90);
  manager->snappingScrollRectWheels.Reset(wheels);

  Label(tabGo, "Size Heading", {0.05f, 0.55f}, {0.95f, 0.65f}, 32, "<b>Velikost kol</b>");
  manager->wheelSizes = {{"18\"", 0, 0.94f}, {"19\"", 1, 1.0f}, {"20\"", 2, 1.06f}, {"21\"", 3, 1.12f}};
  std::vector<std::string> names;
  // The page names are taken from wheelSizes itself, so the third page, 20", is also the third
  // entry. A separate list of names could drift out of step with the sizes.
  for (const auto& w : manager->wheelSizes) names.push_back(w.name);
  manager->snappingScrollRectSizes.Reset(
      PageSelector(tabGo, "Size Selector", {0.05f, 0.35f}, {0.95f, 0.53f}, names, 90));
}

void BuildBodyTab(GameObject* tabGo, ASP_UI_Manager* manager) {
  Label(tabGo, "Elevation Heading", {0.05f, 0.9f}, {0.7f, 1}, 32, "<b>Světlá výška</b>");
  // The heading ends at 0.7 where the value begins, so both fit on one line. The manager gets the
  // text as well as the slider; "0 mm" is just the starting text.
  manager->elevationText.Reset(
      Label(tabGo, "Elevation Value", {0.7f, 0.9f}, {0.95f, 1}, 30, "0 mm", TextAnchor::MiddleRight));
  manager->elevationSlider.Reset(SteppedSlider(tabGo, "Elevation Slider", {0.05f, 0.8f}, {0.95f, 0.87f}, 11));

  Label(tabGo, "Tint Heading", {0.05f, 0.62f}, {0.7f, 0.72f}, 32, "<b>Tónování oken</b>");
  manager->winTintText.Reset(
      Label(tabGo, "Tint Value", {0.7f, 0.62f}, {0.95f, 0.72f}, 30, "0%", TextAnchor::MiddleRight));
  manager->winTintSlider.Reset(SteppedSlider(tabGo, "Tint Slider", {0.05f, 0.52f}, {0.95f, 0.59f}, 11));
}

// Parts of the body with alternatives on the car: each selector follows the car's group of that key.
void BuildExtrasTab(GameObject* tabGo, ASP_UI_Manager* manager) {
  Label(tabGo, "Heading", {0.05f, 0.9f}, {0.95f, 1}, 32, "<b>Zadní spoiler</b>");
  auto* spoiler = PageSelector(tabGo, "Spoiler Selector", {0.05f, 0.7f}, {0.95f, 0.88f},
                               {"Bez spoileru", "Odtrhová hrana", "Křídlo"}, 90);
  // The string is the key of the car's group and must match it exactly. Entries are appended, so a
  // further body part needs its own selector and another push_back here.
  manager->selectors.push_back({"spoiler", spoiler});
}

}  // namespace

void BuildAspSidePanel(GameObject* parent, ASP_UI_Manager* manager) {
  RectTransform* panelRt = Node("ASP Sidepanel", parent);
  // Anchored to the left edge over the full height, 520 wide, with the pivot on its left side: at
  // x = 0 the panel is fully in view.
  panelRt->Set({0, 0}, {0, 1}, {0, 0}, {520, 0}, {0, 0.5f});
  Frosted(panelRt, kPanel);
  auto* panel = panelRt->gameObject()->AddComponent<ASP_UI_Sidepanel>();
  panel->isVertical = false;
  panel->invert = true;  // slides out to the left
  // With this false, the panel's Start sets state to true and toggles, which ends with state false
  // and x = 0. The next toggle heads for the width, 520, and invert makes that -520, just past the
  // left edge.
  panel->hideOnStart = false;
  panel->animationTime = 1;
  panel->animationEase = EaseCurve(Ease::InOutQuad);
  GameObject* go = panelRt->gameObject();

  Label(go, "Title", {0.05f, 0.93f}, {0.95f, 0.99f}, 40, "<b>Konfigurátor</b>");
  auto* category = PageSelector(go, "Category Selector", {0.05f, 0.83f}, {0.95f, 0.92f},
                                {"Lak", "Kola", "Podvozek a okna", "Doplňky"}, 80);
  manager->categorySelector.Reset(category);

  RectTransform* pageRt = Node("Categories", go);
  pageRt->Set({0, 0.02f}, {1, 0.82f}, {0, 0}, {0, 0});
  pageRt->gameObject()->AddComponent<CanvasGroup>();
  auto* page = pageRt->gameObject()->AddComponent<ASP_WheelTabPage>();
  page->categorySelection.Reset(category);
  page->fadeTime = 0.25f;
  Kit::UI::Tab* paint = TabOf(pageRt->gameObject(), "Paint");
  Kit::UI::Tab* wheels = TabOf(pageRt->gameObject(), "Wheels");
  Kit::UI::Tab* body = TabOf(pageRt->gameObject(), "Body");
  Kit::UI::Tab* extras = TabOf(pageRt->gameObject(), "Extras");
  // This order must match the category names given to the selector above, because the selector's
  // page index is passed on to choose the tab: index 1 is "Kola" and wheels.
  for (Kit::UI::Tab* t : {paint, wheels, body, extras}) {
    t->tabPage.Reset(page);
    page->tabs.emplace_back(t);
  }
  BuildPaintTab(paint->gameObject(), manager);
  BuildWheelsTab(wheels->gameObject(), manager);
  BuildBodyTab(body->gameObject(), manager);
  BuildExtrasTab(extras->gameObject(), manager);

  // The arrow on the panel's outer edge moves with it.
  engine::Ref<ASP_UI_Sidepanel> p(panel);
  Button* arrow = TextButton(go, "Sidepanel Toggle", {1, 0.5f}, {1, 0.5f}, "<", [p] {
    if (p) p->Toggle();
  });
  // Replaces the empty rectangle given to TextButton. The arrow hangs on the panel's right edge,
  // moved out by 40, half its width. With the panel at -520 that edge lies at x = 0, so the arrow
  // can still be reached to bring the panel back.
  RectTransform::Of(arrow->gameObject())->Set({1, 0.5f}, {1, 0.5f}, {40, 0}, {80, 160});
  arrow->gameObject()->AddComponent<ASP_UI_SidepanelBtn>()->sidePanel.Reset(panel);
}

}  // namespace ui
