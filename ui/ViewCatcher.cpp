/*
 * Turns pointer enter and exit events into signals for the mouse register and the camera. The
 * register changes at once, while the camera's exit waits two frames in a routine that a new enter
 * stops.
 */
#include "ui/ViewCatcher.h"

#include "core/Hub.h"
#include "interaction/MouseRegister.h"
#include "interaction/OrbitalCamera.h"

namespace ui {

void ViewCatcher::OnPointerEnter(engine::ui::PointerEventData& e) {
  over_.insert(e.pointerId);
  if (leaving_) StopRoutine(leaving_);
  leaving_ = {};
  if (auto* reg = Platform::P::MouseRegister()) reg->SetValid();
  if (auto* camera = Platform::P::OrbitalCamera()) camera->MouseEnter();
}

void ViewCatcher::OnPointerExit(engine::ui::PointerEventData& e) {
  over_.erase(e.pointerId);
  if (!over_.empty()) return;
  if (auto* reg = Platform::P::MouseRegister()) reg->SetInvalid();
  if (leaving_) StopRoutine(leaving_);
  leaving_ = StartRoutine(LeaveLater());
}

engine::Routine ViewCatcher::LeaveLater() {
  co_await engine::NextFrame{};
  co_await engine::NextFrame{};
  // Clearing the handle first keeps a later enter from stopping a routine that is already
  // finishing.
  leaving_ = {};
  if (auto* camera = Platform::P::OrbitalCamera()) camera->MouseExit();
}

}  // namespace ui
