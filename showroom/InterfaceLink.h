#pragma once
// Hands the showroom world's selection, panorama viewer, showroom type and VIP room to the
// interface and the paint configurator, and the entered showroom, the way into another and the
// content root to the configurator mode, which sit below the world and cannot reach it
// themselves. The interface scene loads beside the main scene, so the link is made on the first
// frame both stand.
#include "platform/core/Component.h"
#include "platform/core/Event.h"

class InterfaceLink : public engine::Component {
  ENGINE_COMPONENT(InterfaceLink)
 public:
  bool linked() const { return linked_; }
  void Update() override;
  void OnDestroy() override;

 private:
  bool TryLink();
  bool LinkConfigurator();
  bool linked_ = false;
  bool configuratorLinked_ = false;
  engine::EventToken select_ = 0, deselect_ = 0, mapEnter_ = 0, vipEnable_ = 0, vipDisable_ = 0;
};
