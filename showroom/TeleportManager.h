#pragma once
// Teleports take the visitor to another showroom (behind the passcode gate for VIP rooms), and after
// every showroom load the showroom camera goes to the requested entrance view, or to the default
// one. The view promise is the view asked for at the next load (a teleport sets it); it is used
// once and then emptied.
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/physics/Physics.h"

class Teleport;

class TeleportManager : public engine::Component {
  ENGINE_COMPONENT(TeleportManager)
 public:
  std::string defaultViewID = "Entrence_0";
  std::string viewPromise;
  // Opens the passcode gate; onAccepted runs once a code is accepted (set by the interface).
  std::function<void(std::function<void()> onAccepted)> OpenPasscodeGate;

  // Registers the teleport handler and the entrance view for OnMapEnter.
  void Start() override;
  void OnDestroy() override;
  // A tapped teleport: its showroom (through the gate when it is a VIP room) at its view.
  void UseTeleport(Teleport* teleport, const engine::RaycastHit& hit);
  // Enters the showroom and promises its view.
  void EnterShowroom(const std::string& showroomID, const std::string& viewID);
  // Places the camera at the promised view (the default one when none is promised). A showroom
  // without that view leaves the camera where it is.
  void ShowEntranceView();

  void VisitFields(engine::Fields& f) override { f("defaultViewID", defaultViewID); }

 private:
  engine::EventToken mapEnterToken_ = 0;
};
