#pragma once
// The top of the interface: the manager that the other subsystems reach through the registry to
// show the overlays and pages of the interface scene. This part holds the overlays; the rest of the
// manager joins it later.
#include "platform/core/Component.h"
#include "ui/Loading.h"

class UIManager : public engine::Component {
  ENGINE_COMPONENT(UIManager)
 public:
  engine::Ref<LoadingScreenManager> LoadingManager;
  engine::Ref<StopperController> Stopper;
  engine::Ref<StopperController> AutStopper;

  void Awake() override;
  void VisitFields(engine::Fields& f) override;
};
