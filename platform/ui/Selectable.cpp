/*
 * Tracks pointer, selection and interactability for a control and tints its target graphic to
 * match. The event handlers update a flag and call ApplyState, which derives the state afresh
 * through currentSelectionState and paints only when it differs from the one last shown.
 * LateUpdate makes the same call, so changes that arrive without an event show too.
 */
#include "platform/ui/Selectable.h"

namespace engine::ui {

void Selectable::SetInteractable(bool on) {
  if (interactable_ == on) return;
  interactable_ = on;
  if (!on && EventSystem::currentSelectedGameObject() == gameObject()) EventSystem::SetSelectedGameObject(nullptr);
  ApplyState();
}

void Selectable::SetColors(const ColorBlock& block) {
  colors = block;
  // The state may be the same while its colour is not, so ApplyState's early return has to be
  // bypassed.
  shownOnce_ = false;
  ApplyState();
}

bool Selectable::IsInteractable() const { return interactable_ && CanvasGroup::StateAt(gameObject()).interactable; }

// The order of the tests is the priority: a selected control under the pointer is Selected, and a
// held one is Pressed even though the press also selected it.
Selectable::SelectionState Selectable::currentSelectionState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pointerDown_) return SelectionState::Pressed;
  if (hasSelection_) return SelectionState::Selected;
  if (pointerInside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::ApplyState() {
  SelectionState s = currentSelectionState();
  if (shownOnce_ && s == shownState_) return;
  shownOnce_ = true;
  shownState_ = s;
  if (transition != Transition::ColorTint) return;
  Graphic* g = targetGraphic.get();
  if (!g) return;
  Color c = colors.normalColor;
  switch (s) {
    case SelectionState::Normal: c = colors.normalColor; break;
    case SelectionState::Highlighted: c = colors.highlightedColor; break;
    case SelectionState::Pressed: c = colors.pressedColor; break;
    case SelectionState::Selected: c = colors.selectedColor; break;
    case SelectionState::Disabled: c = colors.disabledColor; break;
  }
  g->SetTint(c * colors.colorMultiplier);
}

void Selectable::OnPointerDown(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  if (IsInteractable()) Select();
  // Set even when not interactable, so a control that becomes interactable while the button is
  // held shows Pressed.
  pointerDown_ = true;
  ApplyState();
}
void Selectable::OnPointerUp(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  pointerDown_ = false;
  ApplyState();
}
void Selectable::OnPointerEnter(PointerEventData&) {
  pointerInside_ = true;
  ApplyState();
}
void Selectable::OnPointerExit(PointerEventData&) {
  pointerInside_ = false;
  ApplyState();
}
void Selectable::OnSelect() {
  hasSelection_ = true;
  ApplyState();
}
void Selectable::OnDeselect() {
  hasSelection_ = false;
  ApplyState();
}
void Selectable::Select() { EventSystem::SetSelectedGameObject(gameObject()); }

void Selectable::Awake() {
  RectTransform::Of(gameObject());
  if (!targetGraphic) targetGraphic.Reset(GetComponent<Graphic>());
}
void Selectable::OnEnable() {
  // OnDisable painted the graphic white without touching shownState_, so the next ApplyState must
  // paint.
  shownOnce_ = false;
  ApplyState();
}
void Selectable::OnDisable() {
  // Without this, a control disabled in mid-press would come back as Pressed.
  pointerDown_ = pointerInside_ = hasSelection_ = false;
  if (Graphic* g = targetGraphic.get(); g && transition == Transition::ColorTint) g->SetTint(Color::white());
}
// A canvas group can change without calling this control, so its effect is polled here.
void Selectable::LateUpdate() { ApplyState(); }

void Selectable::VisitSelectable(Fields& f) {
  f("interactable", interactable_)("transition", transition)("colors", colors)("targetGraphic", targetGraphic);
}

}  // namespace engine::ui
