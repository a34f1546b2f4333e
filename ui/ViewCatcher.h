#pragma once
// The full-screen catcher behind every panel of the interface. The pointer is over the 3D view
// exactly while it is over the catcher: entering it marks pointer input valid and tells the camera
// the pointer left the panels; leaving it does the opposite two frames later, so the release that
// ends a touch (which also leaves the catcher) still counts as a tap on the 3D view. The view is
// left when the last pointer over it leaves.
#include <set>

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
  // The pointers (the mouse, fingers) over the catcher now: a finger lifted elsewhere does not
  // take the view away from a mouse still over it.
  std::set<int> over_;
};

}  // namespace ui
