/*
 * Holds the flags, colours and event handlers that derived controls share. The flags are the
 * inputs, and the state is computed from them on demand rather than stored. Overrides of
 * OnPointerDown, OnEnable and OnDisable need to call the base version, which keeps the flags and
 * the tint in step.
 */
#pragma once
// Selectable: an interactable control with colour transitions between its states (normal,
// highlighted, pressed, selected, disabled); the base of every control.
#include <string>
#include <vector>

#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UIEvent.h"

namespace engine::ui {

struct ColorBlock {
  Color normalColor = Color::white();
  Color highlightedColor{0.9608f, 0.9608f, 0.9608f, 1};
  Color pressedColor{0.7843f, 0.7843f, 0.7843f, 1};
  Color selectedColor{0.9608f, 0.9608f, 0.9608f, 1};
  // The same grey as pressed; only the lower alpha tells the two apart.
  Color disabledColor{0.7843f, 0.7843f, 0.7843f, 0.502f};
  float colorMultiplier = 1;
  float fadeDuration = 0.1f;
  template <typename F>
  void VisitFields(F& f) {
    f("normalColor", normalColor)("highlightedColor", highlightedColor)("pressedColor", pressedColor)(
        "selectedColor", selectedColor)("disabledColor", disabledColor)("colorMultiplier", colorMultiplier)(
        "fadeDuration", fadeDuration);
  }
};

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
 public:
  enum class Transition { None = 0, ColorTint = 1 };
  // The numbers are not the priority: Pressed (2) wins over Selected (3) in currentSelectionState.
  enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

  bool interactable() const { return interactable_; }
  void SetInteractable(bool on);
  // Interactable itself and under no canvas group that refuses interaction.
  bool IsInteractable() const;
  // With None the state is still tracked, but the graphic's tint is left alone, on disable as
  // well.
  Transition transition = Transition::ColorTint;
  // Writing this directly repaints nothing until the state next changes; SetColors repaints at
  // once.
  ColorBlock colors;
  // Replaces the colours and tints the graphic for the state it is in now.
  void SetColors(const ColorBlock& block);
  // Awake falls back to the Graphic on the same object when this is empty; it may stay empty, and
  // then nothing is tinted.
  Ref<Graphic> targetGraphic;
  SelectionState currentSelectionState() const;

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  void OnSelect() override;
  void OnDeselect() override;
  void Select();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 protected:
  // Derived classes call this from their own VisitFields to include the shared fields; the runtime
  // flags are left out.
  void VisitSelectable(Fields& f);
  void ApplyState();
  bool interactable_ = true;
  bool pointerDown_ = false;
  bool pointerInside_ = false;
  bool hasSelection_ = false;
  // Means something only while shownOnce_ is true.
  SelectionState shownState_ = SelectionState::Normal;
  // False forces the next ApplyState to paint, whatever shownState_ holds.
  bool shownOnce_ = false;
};

}  // namespace engine::ui
