/*
 * Runs an origin's events behind a full-screen cover, from postShow once the cover is up, and
 * shows the tutorial page a single time.
 */
#include "ui/FadeScreen.h"

#include "platform/core/Log.h"
#include "platform/storage/Preferences.h"

namespace Kit::UI {

void FadeScreenController::Initialize() {
  Page::Initialize();
  postShow.Add([this] { Hide(); });
  postShow.Add([this] {
    // Each origin's events run once, behind the cover it asked for.
    FadeScreen* origin = origin_.get();
    // Cleared before the events run, so that an origin set by one of them is not wiped afterwards.
    origin_.Reset();
    if (origin) origin->events.Invoke();
  });
}

void FadeScreenController::Fade(FadeScreen* origin) {
  if (isFading) return;
  engine::Log::Info("Showing fade screen");
  if (origin) {
    origin_.Reset(origin);
  } else {
    engine::Log::Warning("[UI] FadeScreenController: FadeSCreen origin is null!");
    origin_.Reset();
  }
  Show();
}

void FadeScreen::Fade() {
  if (FadeScreenController* c = fadeScreenController.get()) c->Fade(this);
}

void TutorialPage::Show() {
  auto& prefs = engine::Preferences::Shared();
  if (prefs.GetInt(FlagKey, 0) > 0) return;
  // The flag is saved before the page shows, so quitting during the tutorial does not bring it
  // back.
  prefs.SetInt(FlagKey, 1);
  prefs.Save();
  Page::Show();
}

}  // namespace Kit::UI
