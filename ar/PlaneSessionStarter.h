#pragma once
// Starts the plane framework's session each time the plane back-end's object becomes active: once
// the framework's availability check has answered, an unsupported device is reported and the
// session stays off; otherwise the session and the camera background are switched on and the
// placer gets ready. Deactivation switches them off again.
#include "ar/Placer.h"
#include "platform/ar/CameraBackground.h"
#include "platform/ar/PlaneFramework.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/render/Camera.h"

class PlaneSessionStarter : public engine::Component {
  ENGINE_COMPONENT(PlaneSessionStarter)
 public:
  engine::Ref<engine::Camera> arCam;
  engine::Ref<engine::ar::ARSession> session;
  engine::Ref<engine::ar::ARCameraBackground> camBcg;
  engine::Ref<Placer> placer;
  // Raised when the framework reports that AR is not supported on this device.
  engine::Event<> unsupported;

  void OnEnable() override;
  void OnDisable() override;
  void VisitFields(engine::Fields& f) override {
    f("arCam", arCam)("session", session)("camBcg", camBcg)("placer", placer);
  }

 private:
  engine::Routine Begin();
};
