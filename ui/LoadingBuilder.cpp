/*
 * Builds the loading panel in code: a stretched root with a background and the manager, then a
 * screen for each listed showroom type and a bar for each listed loading type. MakeScreen and
 * MakeBar create the children, and BuildLoadingScreens stores them with their types in the lists
 * that ShowLoading later searches. Screens are created before bars, so the bars are later siblings
 * and lie above the opaque screens.
 */
#include "ui/LoadingBuilder.h"

#include "platform/ui/Build.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Pack.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/Loading.h"

namespace ui {

using namespace engine;
using namespace engine::ui;
using Client::Models::Objects::ShowroomType;

namespace {

LoadingScreen* MakeScreen(GameObject* parent, const std::string& name, Color background) {
  RectTransform* rt = Stretched(name, parent);
  // Added before the LoadingScreen, so the group is already there when the page component arrives.
  rt->gameObject()->AddComponent<CanvasGroup>();
  Fill(rt, background);
  return rt->gameObject()->AddComponent<LoadingScreen>();
}

ProgressBar* MakeBar(GameObject* parent, const std::string& name, bool circular) {
  RectTransform* rt = Node(name, parent);
  if (circular) {
    rt->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0, -200}, {160, 160});
  } else {
    // Anchored from 10 to 90 percent of the parent's width: a parent 1000 units wide gives a bar
    // of 800, 24 high.
    rt->Set({0.1f, 0}, {0.9f, 0}, {0, 240}, {0, 24});
    Fill(rt, {1, 1, 1, 0.2f});
  }
  auto* bar = rt->gameObject()->AddComponent<ProgressBar>();
  RectTransform* fillRt = Stretched("Fill", rt->gameObject());
  Image* fill = Fill(fillRt, Color::white());
  // A filled image shows progress by how much of it is drawn, so one stretched node serves both
  // shapes, round or straight.
  fill->type = Image::Type::Filled;
  fill->fillMethod = circular ? Image::FillMethod::Radial360 : Image::FillMethod::Horizontal;
  // The fill is decoration and must not take taps.
  fill->raycastTarget = false;
  bar->loadingBar.Reset(fill);
  // Circular indicators get no label, so their textPercent stays unset.
  if (!circular) {
    RectTransform* label = Node("Percent", rt->gameObject());
    label->Set({0, 1}, {1, 1}, {0, 40}, {0, 56});
    Text* text = label->gameObject()->AddComponent<Text>();
    text->SetFontSize(40);
    text->SetAlignment(TextAnchor::MiddleCenter);
    text->raycastTarget = false;
    bar->textPercent.Reset(text);
  }
  return bar;
}

}  // namespace

LoadingScreenManager* BuildLoadingScreens(GameObject* parent) {
  // Loading screens: artwork per showroom type, indicators per loading type.
  RectTransform* loadingRt = Stretched("LoadingScreen", parent);
  loadingRt->gameObject()->AddComponent<CanvasGroup>();
  Fill(loadingRt, {0.06f, 0.07f, 0.09f, 1});
  auto* loading = loadingRt->gameObject()->AddComponent<LoadingScreenManager>();
  loading->hiddenOnStart = true;
  // Also the wait before ShowLoading runs its onFade callback, here half a second.
  loading->fadeTime = 0.5f;
  // A showroom type without a row here, such as none, has no screen to be found by ShowLoading; a
  // new type needs its own row.
  const struct {
    ShowroomType type;
    const char* name;
    Color color;
  } screens[] = {
      {ShowroomType::Normal, "Screen Normal", {0.10f, 0.12f, 0.16f, 1}},
      {ShowroomType::VIP, "Screen VIP", {0.08f, 0.07f, 0.05f, 1}},
      {ShowroomType::EKO, "Screen EKO", {0.06f, 0.12f, 0.08f, 1}},
      {ShowroomType::ASP, "Screen ASP", {0.12f, 0.10f, 0.14f, 1}},
  };
  for (const auto& s : screens) {
    LoadingScreenData data;
    data.type = s.type;
    data.loadingScreen.Reset(MakeScreen(loadingRt->gameObject(), s.name, s.color));
    loading->screens.push_back(data);
  }
  // The circular flag settles the shape. A loop type and its plain counterpart get widgets built
  // alike, told apart by type and name.
  const struct {
    LoadingType type;
    const char* name;
    bool circular;
  } bars[] = {
      {LoadingType::ProgressBar, "Bar ProgressBar", false},
      {LoadingType::ProgressBarLoop, "Bar ProgressBarLoop", false},
      {LoadingType::Circular, "Bar Circular", true},
      {LoadingType::CircularLoop, "Bar CircularLoop", true},
  };
  for (const auto& b : bars) {
    LoadingBar bar;
    bar.type = b.type;
    bar.page.Reset(MakeBar(loadingRt->gameObject(), b.name, b.circular));
    loading->loadingBars.push_back(bar);
  }
  return loading;
}

}  // namespace ui
