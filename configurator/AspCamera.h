#pragma once
// The configurator's camera. The car's stand turns under a camera that only rides up and down an
// arc and in and out: a horizontal drag turns the stand, a vertical drag moves the camera along the
// arc, a pinch changes the distance. The interface flies the view to the car's preset angles and
// shifts the picture sideways or up to make room for its panels.
//
// Smoothing is tuned in frames of a 60 Hz reference and applied over the reference frames each
// frame holds, so a drag feels the same at any frame rate.
#include <vector>

#include "interaction/Interactable.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Transform.h"
#include "platform/math/Math.h"
#include "platform/tween/Ease.h"

namespace ASP {

class CameraController : public engine::Component {
  ENGINE_COMPONENT(CameraController)
 public:
  // A preset view's distance and picture offset, by the car's entry-point index.
  struct CameraBind {
    int index = 0;
    float distance = 0;
    float offsetX = 0;
    float offsetY = 0;
    template <typename F>
    void VisitFields(F& f) {
      f("index", index)("distance", distance)("offsetX", offsetX)("offsetY", offsetY);
    }
  };

  engine::Ref<engine::Transform> _camera;                // positioned and turned
  engine::Ref<engine::Transform> cameraOffsetTransform;  // under _camera; its local x and y shift the picture
  engine::Ref<engine::Transform> target;                 // the stand, turned by horizontal movement
  engine::Ref<engine::Transform> lookAt;                 // the car
  engine::Ref<Kit::Interactions::Selectable> car;        // its entry points are the preset views

  float distance = 3;
  float distanceMin = 2;
  float distanceMax = 4;
  float vertical = 1.2f;  // radians from straight up
  float minVerticalAngle = 1;
  float maxVerticalAngle = 1.5f;
  float horizontal = 0;  // radians: the stand's turn

  float horizontalSensitivity = 1;
  float verticalSensitivity = 1;
  float pinchSensitivity = 1;
  // The position of vertical within its range (0..1) to a factor on vertical input.
  engine::EaseCurve smoothClamp{[](float) { return 1.0f; }};
  float rotationSmoothness = 10;  // per second
  float verticalInertia = 10;     // per second
  float horizontalInertia = 10;   // per second
  float pinchInertia = 10;        // per second
  bool axisByTouchPos = false;

  float targetX = 0, targetY = 1.2f, targetDis = 3;  // the view of AnimateTo()
  float animationTime = 1;
  engine::EaseCurve animationEase{engine::Ease::InOutQuad};
  std::vector<CameraBind> cameraEntryBinds;
  engine::Vector3 cameraTargetOffset = engine::Vector3::zero();
  float defaultDistance = 3;
  float defaultHorizontal = 0;
  float defaultVertical = 1.2f;

  // Runtime state.
  bool isInputVertical = false;
  bool animating = false;
  float deltaVertical = 0, deltaHorizontal = 0, deltaZoom = 0;  // smoothed movement per reference frame

  // The input manager's listener: pointer movement of the frame (fractions of the screen) and zoom.
  void HandleInput(float x, float y, float z);

  // Flies to a view; the stand turns the short way round. A flight replaces any flight under way.
  void AnimateTo(float _horizontal, float _vertical, float _distance);
  void AnimateTo() { AnimateTo(targetX, targetY, targetDis); }
  // The car's first entry point, seen from the other side, at the current distance.
  void AnimateToCar();
  // A preset view of the car with its bound distance and picture offset.
  void AnimateToCar(int index);

  void SetCameraOffset(float offsetX, float offsetY);
  void SetCameraOffsetY(float offset);
  void SetCameraOffsetX(float offset);

  void SetReferences(engine::Transform* _lookAt, engine::Transform* _target, Kit::Interactions::Selectable* _car);
  void SetDefaultCamera();

  void Start() override;
  void OnDestroy() override;
  void VisitFields(engine::Fields& f) override;

 private:
  void DistanceStep(float delta, float n);
  void VerticalStep(float delta, float n);
  void HorizontalStep(float delta, float n);
  void KillFlight();
  engine::EventToken inputToken_ = 0;
  bool moved_ = false;  // input moved the camera since the last lift of a finger
};

}  // namespace ASP
