/*
 * Raises onClick for left clicks and direct presses alike, provided the button is enabled and
 * interactable.
 */
#include "platform/ui/Button.h"

namespace engine::ui {

void Button::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  Press();
}

void Button::Press() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

}  // namespace engine::ui
