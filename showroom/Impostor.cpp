/*
 * Switches a placeholder between two states, standing in for the car or hidden behind it, and
 * fades its progress overlay. Show and Hide set graphics, hit box and flags together, while
 * Progress moves just the overlay. Fades go through FadeOverlay, which ends the running one first
 * so that two never pull at the same alpha.
 */
#include "showroom/Impostor.h"

#include "platform/core/Log.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UITween.h"

void Impostor::Awake() {
  decal_ = std::make_shared<engine::Texture2D>(1, 1, false);
  decal_->name = "ImpostorDecal";
  for (const auto& r : depthRenderers)
    if (engine::MeshRenderer* renderer = r.get())
      for (const auto& m : renderer->materials())
        if (m) m->SetInt("_ZWrite", 1);
  for (const auto& r : queueRenderers)
    if (engine::MeshRenderer* renderer = r.get())
      for (const auto& m : renderer->materials())
        if (m) m->SetRenderQueue(kRenderQueue);
  Show();
}

void Impostor::FadeOverlay(float alpha, float duration) {
  engine::ui::CanvasGroup* group = overlay.get();
  if (!group) return;
  engine::KillTweensOf(group);
  engine::ui::TweenFade(group, alpha, duration);
}

void Impostor::SetPlaceholder(bool shown) {
  if (engine::GameObject* gfx = placeholderGfx.get()) gfx->SetActive(shown);
}

void Impostor::Show(std::function<void()> onFinish) {
  FadeOverlay(0, showHideDuration);
  overlayShown_ = false;
  SetPlaceholder(true);
  // Runs at once, without waiting for the fade, and before the hit box and isCarShown_ change, so
  // a callback still sees IsCarShown() as it was.
  if (onFinish) onFinish();
  if (engine::GameObject* box = hitBox.get()) box->SetActive(true);
  isCarShown_ = false;
}

void Impostor::Hide(std::function<void()> onFinish) {
  FadeOverlay(0, showHideDuration);
  overlayShown_ = false;
  SetPlaceholder(false);
  if (onFinish) onFinish();
  if (engine::GameObject* box = hitBox.get()) box->SetActive(false);
  isCarShown_ = true;
}

void Impostor::Progress(float fraction) {
  // A report of 1 or more is the end of the download, also when no earlier report came.
  if (fraction < 1.0f) {
    // Reports of 0.1, 0.5 and 1.0 start two fades, in at 0.1 and out at 1.0. Without this return
    // each report would kill the fade and begin it again.
    if (overlayShown_) return;
    overlayShown_ = true;
    FadeOverlay(1, progressDuration);
  } else if (overlayShown_) {
    overlayShown_ = false;
    FadeOverlay(0, progressDuration);
  }
}

void Impostor::SetCurtainGfx(engine::GameObject* curtain) {
  engine::GameObject* gfx = placeholderGfx.get();
  if (!curtain || !gfx) return;
  engine::Transform* t = curtain->transform();
  // Below the placeholder graphics the curtain is shown and hidden along with them by
  // SetPlaceholder.
  t->SetParent(gfx->transform(), true);
  t->SetPositionAndRotation(gfx->transform()->position(), gfx->transform()->rotation());
}

void Impostor::SetUI(engine::ui::CanvasGroup* group) {
  // FadeOverlay ends tweens of the current group alone, so a fade on the old one has to be stopped
  // before it is replaced.
  if (engine::ui::CanvasGroup* old = overlay.get()) engine::KillTweensOf(old);
  overlay.Reset(group);
}

bool Impostor::SetTexture(const std::vector<uint8_t>& bytes) {
  // Lets a decal be set before Awake has made the texture.
  if (!decal_) decal_ = std::make_shared<engine::Texture2D>(1, 1, false);
  if (!decal_->LoadImage(bytes)) {
    engine::Log::Error("[Kyvo] [ImpostorManager] decal of " + gameObject()->name + " is not a PNG or JPEG image");
    return false;
  }
  for (const auto& r : decalRenderers)
    if (engine::MeshRenderer* renderer = r.get())
      for (const auto& m : renderer->materials())
        if (m) m->SetMainTexture(decal_);
  return true;
}
