#include "showroom/TeleportManager.h"

#include "catalogue/ObjectReferences.h"
#include "core/Hub.h"
#include "core/InitManager.h"
#include "interaction/CameraSet.h"
#include "interaction/OrientationReference.h"
#include "showroom/ShowroomManager.h"
#include "platform/core/Transform.h"

void TeleportManager::Start() {
  engine::Ref<TeleportManager> self(this);
  Base::InitManager<Client::Stage>::AddFunction(
      [self] {
        if (self) self->ShowEntranceView();
      },
      Client::Stage::OnMapEnter);
}

void TeleportManager::ShowEntranceView() {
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
  viewPromise.clear();
  if (!view) return;
  auto* cameras = Platform::P::CameraManager();
  if (!cameras) return;
  auto* orientation = view->GetComponent<OrientationReference>();
  if (!orientation) return;
  float horizontal = 0, vertical = 0, height = 0;
  orientation->GetOrientation(horizontal, vertical, height);
  cameras->SetFPSCamera(horizontal, vertical, height, view->transform()->position());
}
