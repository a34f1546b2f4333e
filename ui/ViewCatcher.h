#pragma once
// The full-screen catcher behind every panel of the interface. The pointer is over the 3D view
// exactly while it is over the catcher: entering it marks pointer input valid and tells the camera
// the pointer left the panels; leaving it does the opposite two frames later, so the release that
// ends a touch (which also leaves the catcher) still counts as a tap on the 3D view.
#include "platform/core/Routine.h"
#include "platform/ui/EventSystem.h"

namespace ui {

class ViewCatcher : public engine::Component,
                    public engine::ui::IPointerEnterHandler,
                    public engine::ui::IPointerExitHandler {
  ENGINE_COMPONENT(ViewCatcher)
 public:
  void OnPointerEnter(engine::ui::PointerEventData&) override;
  void OnPointerExit(engine::ui::PointerEventData&) override;

 private:
  engine::Routine LeaveLater();
  engine::RoutineHandle leaving_;
};

}  // namespace ui
