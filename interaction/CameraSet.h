#pragma once
// The cameras of the application come in sets: a camera with its companions (its screenshot
// source and the source of the interface's background-blurring images). Exactly one set is
// current; only its camera renders. CameraManager keeps the current set and tells listeners
// when it changes.
#include <functional>
#include <memory>
#include <string>

#include "interaction/CameraSettings.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"

namespace Kit::StandardCamera {
class OrbitalCamera;
}
namespace Kit::Interactions {
class Selectable;
}

struct CameraSet {
  engine::Ref<engine::GameObject> Root;  // holds the camera and its companions
  engine::Ref<engine::Camera> Camera;
  engine::Ref<engine::Component> Screenshotter;   // the set's screenshot source
  engine::Ref<engine::Component> TransImgSource;  // blur source for translucent images, or none

  // The name the log uses: the root's, else the camera object's.
  std::string DisplayName() const;
};

class CameraManager : public engine::Component {
  ENGINE_COMPONENT(CameraManager)
 public:
  std::shared_ptr<CameraSet> normalCamSet = std::make_shared<CameraSet>();  // the showroom
  std::shared_ptr<CameraSet> aspCamSet = std::make_shared<CameraSet>();     // the configurator

  engine::Event<const std::shared_ptr<CameraSet>&> OnCameraSetChanged;

  // The showroom camera, and what its special views need.
  engine::Ref<Kit::StandardCamera::OrbitalCamera> fpsCamera;
  Kit::StandardCamera::SharedSettings<Kit::StandardCamera::CameraSettings> _360Settings;
  Kit::Interactions::SelectableCameraSettings _360SelSettings;
  engine::Vector3 offset = engine::Vector3::zero();  // the side offset while a panel covers part of the view
  // The showroom feel saved when the panorama view was entered.
  std::shared_ptr<Kit::StandardCamera::CameraSettings> oldSettings;
  Kit::Interactions::SelectableCameraSettings oldSelSettings;
  // The selection state's current car (set by the selection state when it starts).
  std::function<Kit::Interactions::Selectable*()> CurrentCar;

  // Registers with the service registry and makes the showroom set current at OnLateStart.
  void Awake() override;

  const std::shared_ptr<CameraSet>& CurrentSet() const { return current_; }
  // Disables the previous set's camera, enables the new one's and raises OnCameraSetChanged,
  // also when the set is already current. A missing set, or one whose camera is gone, is refused
  // with an error and the current set stays.
  void SetCurrentSet(const std::shared_ptr<CameraSet>& set);

  // The current set's camera and screenshot source; none before the first set is made current.
  engine::Camera* CurrentCamera() const;
  engine::Component* CurrentScreenshotter() const;

  // Puts the showroom camera's pivot at `pos` with horizontal angle `x` and vertical angle `y`
  // (radians, from straight up); `h` is the view's height, which the orbit does not keep.
  void SetFPSCamera(float x, float y, float h, engine::Vector3 pos);
  // Shifts the showroom camera sideways by `offset` (true) or back (false).
  void SetOffset(bool state);
  // The 360-degree panorama view: its own settings, and back to the showroom feel on leaving
  // (around the current car when there is one, else where the camera is).
  void Enter360();
  void Exit360();

  void ReturnToFPS() { SetCurrentSet(normalCamSet); }
  void ExitASP() { SetCurrentSet(normalCamSet); }
  void ReturnToASP() { SetCurrentSet(aspCamSet); }
  void EnterASP() { SetCurrentSet(aspCamSet); }

 private:
  std::shared_ptr<CameraSet> current_;
  bool in360_ = false;  // the showroom feel is saved
};
