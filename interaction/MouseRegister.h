#pragma once
// Whether pointer input belongs to the 3D view (rather than to a panel of the interface). The
// full-screen catcher behind the panels sets it valid when the pointer enters and invalid when it
// leaves; the invalid verdict lands two frames later, so the release that ends a touch (which also
// leaves the catcher) still counts for the 3D view.
#include "platform/core/Component.h"

namespace Kit::StandardInput {

class MouseRegister : public engine::Component {
  ENGINE_COMPONENT(MouseRegister)
 public:
  bool IsValid = false;

  void Awake() override;

  void SetValid();
  // Lands after two frames; a SetValid in between does not cancel it.
  void SetInvalid();

 private:
  engine::Routine Invalidate();
};

}  // namespace Kit::StandardInput
