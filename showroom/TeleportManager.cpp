/*
 * Sends the visitor to another showroom and places the camera once it has loaded. The two halves
 * meet in viewPromise: EnterShowroom writes it, and ShowEntranceView, run at OnMapEnter, uses it
 * and empties it.
 */
#include "showroom/TeleportManager.h"

#include "catalogue/ObjectReferences.h"
#include "core/Hub.h"
#include "core/InitManager.h"
#include "interaction/CameraSet.h"
#include "interaction/InteractionManager.h"
#include "interaction/OrientationReference.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "showroom/ShowroomManager.h"
#include "showroom/Teleport.h"

void TeleportManager::Start() {
  engine::Ref<TeleportManager> self(this);
  if (auto* interaction = Platform::P::InteractionManager()) {
    interaction->RegisterInteractHandler<Teleport>([self](Teleport* t, const engine::RaycastHit& hit) {
      if (self) self->UseTeleport(t, hit);
    });
  }
  mapEnterToken_ = Base::InitManager<Client::Stage>::AddFunction(
      [self] {
        if (self) self->ShowEntranceView();
      },
      Client::Stage::OnMapEnter);
}

void TeleportManager::OnDestroy() {
  Base::InitManager<Client::Stage>::RemoveFunction(mapEnterToken_, Client::Stage::OnMapEnter);
}

void TeleportManager::UseTeleport(Teleport* teleport, const engine::RaycastHit&) {
  if (!teleport) return;
  // Copied out of the teleport because the gate's callback may run much later, when the teleport
  // itself may no longer exist.
  const std::string target = teleport->TargetShowroomID, view = teleport->TargetViewID;
  if (!teleport->IsVIP) {
    EnterShowroom(target, view);
    return;
  }
  if (!OpenPasscodeGate) {
    engine::Log::Warning("[Kyvo] [TeleportManager] no passcode gate to open; " + target + " stays closed");
    return;
  }
  engine::Ref<TeleportManager> self(this);
  OpenPasscodeGate([self, target, view] {
    if (self) self->EnterShowroom(target, view);
  });
}

void TeleportManager::EnterShowroom(const std::string& showroomID, const std::string& viewID) {
  auto* showroom = Platform::P::ShowroomManager();
  if (!showroom) return;
  // Set before the load is requested, so it is ready when OnMapEnter comes. An empty id also
  // overwrites an older promise, which makes the default view apply.
  viewPromise = viewID;
  showroom->EnterShowroom(showroomID);
}

void TeleportManager::ShowEntranceView() {
  // A teleport without a view, or a load not started by one, falls back here; with defaultViewID
  // empty too, the fixed name is used.
  if (viewPromise.empty()) viewPromise = defaultViewID.empty() ? "Entrence_0" : defaultViewID;
  // A car is about to be focused: the camera goes to it, and the view asked for is given up rather
  // than kept for some later, unrelated load.
  if (auto* showroom = Platform::P::ShowroomManager(); showroom && showroom->IsPromisingCar()) {
    viewPromise.clear();
    return;
  }
  auto* references = Platform::P::ReferenceManager();
  Client::ObjectReference* view =
      references ? references->GetReference(Client::ObjectReferenceType::EntrenceViews, viewPromise) : nullptr;
  // Emptied right after the lookup and before the early returns, so a view this showroom lacks is
  // not tried again at the next load.
  viewPromise.clear();
  if (!view) return;
  auto* cameras = Platform::P::CameraManager();
  if (!cameras) return;
  auto* orientation = view->GetComponent<OrientationReference>();
  if (!orientation) return;
  float horizontal = 0, vertical = 0, height = 0;
  orientation->GetOrientation(horizontal, vertical, height);
  // The angles and height come from the orientation component, the place from the view object's
  // own transform.
  cameras->SetFPSCamera(horizontal, vertical, height, view->transform()->position());
}
