#pragma once
// Button: a selectable that raises onClick when clicked or pressed.
#include "platform/ui/Selectable.h"

namespace engine::ui {

class Button : public Selectable, public IPointerClickHandler {
  ENGINE_COMPONENT(Button)
 public:
  UIEvent<> onClick;
  void OnPointerClick(PointerEventData& e) override;
  // Presses the button as a click would (when active and interactable).
  void Press();
  void VisitFields(Fields& f) override { VisitSelectable(f); }
};

}  // namespace engine::ui
