#pragma once
// After every showroom load, puts the showroom camera at the requested entrance view, or at the
// default one. The view promise is the view asked for at the next load (a teleport sets it); it is
// used once and then emptied.
#include <string>

#include "platform/core/Component.h"

class TeleportManager : public engine::Component {
  ENGINE_COMPONENT(TeleportManager)
 public:
  std::string defaultViewID = "Entrence_0";
  std::string viewPromise;

  void Start() override;
  // Places the camera at the promised view (the default one when none is promised). A showroom
  // without that view leaves the camera where it is.
  void ShowEntranceView();

  void VisitFields(engine::Fields& f) override { f("defaultViewID", defaultViewID); }
};
