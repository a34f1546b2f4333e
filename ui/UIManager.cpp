#include "ui/UIManager.h"

#include "core/Hub.h"

void UIManager::Awake() { Base::InstanceManifest::Register(this); }

void UIManager::VisitFields(engine::Fields& f) {
  f("LoadingManager", LoadingManager)("Stopper", Stopper)("AutStopper", AutStopper);
}
