#pragma once
// The showroom camera: orbits a pivot on an ellipse, driven by drags and pinches, drifts on its own
// after a while without touch, and flies in eased transitions to a selected object (focus), back
// out to the nearest exit point (defocus) and to a tapped floor point.
//
// Scene objects: `root` is the pivot, `camHolder` its orbiting child, `cam` the camera inside the
// holder (displaced by the local offset). Angles are radians; posY is measured from straight up.
// The smoothing is written for 60 frames a second and gives the same motion at any frame rate.
#include <memory>
#include <utility>

#include "interaction/CameraController.h"
#include "interaction/Interactable.h"
#include "platform/core/Routine.h"

namespace Kit::Interactions {
class SelectionManager;
class InteractionManager;
}  // namespace Kit::Interactions

namespace Kit::StandardCamera {

class OrbitalCamera : public CameraController {
  ENGINE_COMPONENT(OrbitalCamera)
 public:
  // The most the zoom smoothing may feed back per frame; more never settles.
  static constexpr float kMaxZoomFeedback = 0.9f;

  engine::Ref<Interactions::SelectionManager> selectManager;
  engine::Ref<Interactions::InteractionManager> interactionManager;
  engine::Ref<engine::Transform> camHolder;
  engine::Ref<engine::Transform> cam;
  Interactions::SelectableCameraSettings targetSettings;   // live limits and orbit shape
  Interactions::SelectableCameraSettings defaultSettings;  // limits when nothing is focused
  bool animatingCamera = false;
  float posX = 0;
  float posY = 1.5707964f;
  float fixedHeight = 0;
  bool cursorOverUI = false;
  float deltaX = 0, deltaY = 0;  // radians per reference frame
  engine::Vector3 localOffset = engine::Vector3::zero();
  float idleRotationSpeed = 0.01f;  // radians per reference frame, before sensitivity
  float idleRotationTime = 5;
  bool idleRotation = false;
  bool focused = false;
  float oldScroll = 0;

  void Awake() override;
  void Start() override;

  void Tick(float x, float y, float scroll) override;
  // False while the camera moves between views or the pointer is over a panel: taps wait.
  bool Validate() const;
  void MouseEnter() { cursorOverUI = false; }
  void MouseExit() { cursorOverUI = true; }

  void FocusCamera(Interactions::Selectable* selectable, const engine::RaycastHit& hit);
  void DeFocusCamera(Interactions::Selectable* selectable, const engine::RaycastHit& hit);
  void ChangeCameraSettings(std::shared_ptr<CameraSettings> newSettings,
                            const Interactions::SelectableCameraSettings& selectableSettings);
  std::pair<std::shared_ptr<CameraSettings>, Interactions::SelectableCameraSettings*> GetSettings() {
    return {currentPreset, &targetSettings};
  }
  void ForceCamera(const engine::Vector3& position, float heigth, float horziontal, float vertical);
  void SetLocalOffset(const engine::Vector3& offset);
  void FocusIdleStart();
  // Back to the unfocused defaults at once: no flight, no running transition, no selection feel.
  void ResetToDefaults();

  void VisitFields(engine::Fields& f) override {
    CameraController::VisitFields(f);
    f("camHolder", camHolder)("cam", cam)("defaultSettings", defaultSettings)("idleRotationSpeed", idleRotationSpeed)(
        "idleRotationTime", idleRotationTime);
  }

 private:
  void DragStep(float x, float y, float n);
  void ZoomStep(float scroll, float n);
  void PlaceHolder();
  void Fly(const engine::Vector3& pivotPosition, const engine::Quaternion& pivotRotation, float h, float v,
           const Interactions::SelectableCameraSettings& record, const std::shared_ptr<CameraSettings>& preset);
  void StopTransitions();
  void KeepFinite();
  float ZoomFeedback(const CameraSettings& preset) const;
  void CheckZoomFeedback(const CameraSettings& preset) const;
  engine::Routine IdleWait(float seconds);

  engine::RoutineHandle idleRoutine_;
};

}  // namespace Kit::StandardCamera
