/*
 * Builds full-size covers that block input, each with a StopperController and a detail image in
 * the middle. Both public functions share MakeStopper and differ in name, colour and whether the
 * cover is visible from the start.
 */
#include "ui/StopperBuilder.h"

#include "platform/ui/Build.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Pack.h"
#include "platform/ui/RectTransform.h"
#include "ui/Loading.h"

namespace ui {

using namespace engine;
using namespace engine::ui;

namespace {

StopperController* MakeStopper(GameObject* parent, const std::string& name, Color cover, bool shownAtStart) {
  RectTransform* rt = Stretched(name, parent);
  auto* group = rt->gameObject()->AddComponent<CanvasGroup>();
  group->SetAlpha(shownAtStart ? 1.0f : 0.0f);
  // Visibility and blocking start out together: a cover that can't be seen must not swallow the
  // touches meant for the controls beneath.
  group->blocksRaycasts = shownAtStart;
  Fill(rt, cover);
  auto* stopper = rt->gameObject()->AddComponent<StopperController>();
  stopper->g.Reset(group);
  stopper->t = 0.5f;
  stopper->d = 0.5f;
  stopper->detailDelay = 5;
  RectTransform* detail = Node("Detail", rt->gameObject());
  detail->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {120, 120});
  auto* detailGroup = detail->gameObject()->AddComponent<CanvasGroup>();
  // The detail has its own group and starts hidden, even on a cover that is shown at once, so it
  // can be faded apart from the cover.
  detailGroup->SetAlpha(0);
  Image* spinner = Fill(detail, Color::white());
  spinner->type = Image::Type::Filled;
  spinner->fillMethod = Image::FillMethod::Radial360;
  // Three quarters of a full turn are filled, leaving a quarter open.
  spinner->SetFillAmount(0.75f);
  stopper->detail.Reset(detailGroup);
  return stopper;
}

}  // namespace

StopperController* BuildStopper(GameObject* parent) { return MakeStopper(parent, "Stopper", {0, 0, 0, 0.6f}, false); }

StopperController* BuildAutStopper(GameObject* parent) {
  return MakeStopper(parent, "AutStopper", {0.06f, 0.07f, 0.09f, 1}, true);
}

}  // namespace ui
