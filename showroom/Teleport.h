#pragma once
// A door or portal in an environment that takes the user to another showroom and puts the camera
// at one of its entrance views.
#include <string>

#include "interaction/Interactable.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Physics.h"

class Teleport : public Kit::Interactions::Interactable {
  ENGINE_COMPONENT(Teleport)
 public:
  std::string TargetShowroomID;
  // An entrance view of the target showroom; empty for its default view.
  std::string TargetViewID;
  // The target is behind the passcode gate.
  bool IsVIP = false;
  // Scene parts of the teleport; the client does not act on them.
  engine::Ref<engine::Collider> MainCollider;
  engine::Ref<engine::GameObject> VRTeleportMark;

  void VisitFields(engine::Fields& f) override {
    Interactable::VisitFields(f);
    f("TargetShowroomID", TargetShowroomID)("TargetViewID", TargetViewID)("IsVIP", IsVIP)("MainCollider", MainCollider)(
        "VRTeleportMark", VRTeleportMark);
  }
};
