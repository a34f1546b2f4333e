/*
 * Runs two kinds of cover. LoadingScreenManager picks one screen and one bar from its lists:
 * ShowLoading switches the old pair off, stores the new indices and calls Show, and the preShow
 * handler switches the new pair on. StopperController fades a single overlay, and each Show or
 * Hide first kills the fades still running.
 */
#include "ui/Loading.h"

#include "platform/core/GameObject.h"
#include "platform/ui/UITween.h"

using Client::Models::Objects::ShowroomType;

std::string_view ToString(LoadingType t) {
  switch (t) {
    case LoadingType::Circular: return "Circular";
    case LoadingType::ProgressBar: return "ProgressBar";
    case LoadingType::CircularLoop: return "CircularLoop";
    case LoadingType::ProgressBarLoop: return "ProgressBarLoop";
  }
  // Reached for a value outside the enumerators.
  return "";
}

// ---- LoadingScreenManager ------------------------------------------------------------------------

void LoadingScreenManager::SetScreenActive(bool on) {
  if (const LoadingScreenData* s = currentScreen())
    if (LoadingScreen* page = s->loadingScreen.get()) page->gameObject()->SetActive(on);
}

void LoadingScreenManager::SetBarActive(bool on) {
  if (const LoadingBar* b = currentBar())
    if (engine::ui::ProgressBar* bar = b->page.get()) bar->gameObject()->SetActive(on);
}

void LoadingScreenManager::Initialize() {
  // Everything starts switched off, so later calls need to touch just the chosen entries.
  for (auto& s : screens)
    if (LoadingScreen* page = s.loadingScreen.get()) page->gameObject()->SetActive(false);
  for (auto& b : loadingBars)
    if (engine::ui::ProgressBar* bar = b.page.get()) bar->gameObject()->SetActive(false);
  preShow.Add([this] {
    SetScreenActive(true);
    SetBarActive(true);
  });
  Page::Initialize();
}

void LoadingScreenManager::ShowLoading(ShowroomType showroom, LoadingType loading, std::function<void()> onFade) {
  // Must run while the index still names the old screen; once it changes, that screen could no
  // longer be found and would stay on. The bar below follows the same order.
  SetScreenActive(false);
  currentScreen_ = -1;
  // The first entry of the type wins. Without a match the index stays -1 and the cover shows
  // without artwork.
  for (size_t i = 0; i < screens.size(); ++i)
    if (screens[i].type == showroom) {
      currentScreen_ = static_cast<int>(i);
      break;
    }
  SetBarActive(false);
  currentBar_ = -1;
  for (size_t i = 0; i < loadingBars.size(); ++i)
    if (loadingBars[i].type == loading) {
      currentBar_ = static_cast<int>(i);
      break;
    }
  Show();
  if (onFade) engine::DelayedCall(fadeTime, std::move(onFade), true).SetTarget(this);
}

void LoadingScreenManager::HideLoading() {
  forceFade = true;
  Hide();
}

void LoadingScreenManager::SetProgress(float progress) {
  // Without a chosen bar nothing happens; 130 is shown as 100 and -5 as 0.
  if (const LoadingBar* b = currentBar())
    if (engine::ui::ProgressBar* bar = b->page.get()) bar->SetPercent(engine::Mathf::Clamp(progress, 0, 100));
}

void LoadingScreenManager::VisitFields(engine::Fields& f) {
  Page::VisitFields(f);
  f("screens", screens)("loadingBars", loadingBars);
}

// ---- StopperController ---------------------------------------------------------------------------

void StopperController::Awake() {
  // An unset group falls back to the CanvasGroup on the same object.
  if (!g) g.Reset(GetComponent<engine::ui::CanvasGroup>());
}

// A later call replaces the fades of an earlier one: a fade-out still waiting for its delay must not
// uncover a stopper that has been shown again since.
void StopperController::StopFades() {
  engine::KillTweensOf(this);
  if (auto* group = g.get()) engine::KillTweensOf(group);
  if (auto* group = detail.get()) engine::KillTweensOf(group);
}

void StopperController::Show(bool force) {
  StopFades();
  auto* group = g.get();
  if (group) {
    // Input is blocked at once, before the overlay has faded in.
    group->blocksRaycasts = true;
    // Fading in takes a quarter of the fade-out time: 0.125 s for the default 0.5.
    if (force) group->SetAlpha(1);
    else engine::ui::TweenFade(group, 1, t * 0.25f);
  }
  if (auto* det = detail.get()) {
    // The detail appears only after its wait, on every showing.
    det->SetAlpha(0);
    // With the default delay of 5 the detail starts to appear after 5 s and is full at 6 s. A Hide
    // before then kills the waiting fade.
    engine::ui::TweenFade(det, 1, 1).SetDelay(detailDelay);
  }
}

void StopperController::Hide(bool force) {
  StopFades();
  auto* group = g.get();
  if (!group) return;
  // Input is released immediately, while the overlay is still visible: by default it waits 0.5 s
  // and fades for 0.5 s, so it is gone after 1 s.
  group->blocksRaycasts = false;
  if (force) group->SetAlpha(0);
  else engine::ui::TweenFade(group, 0, t).SetDelay(d);
}

void StopperController::VisitFields(engine::Fields& f) {
  f("g", g)("t", t)("d", d)("detail", detail)("detailDelay", detailDelay);
}
