#pragma once
// Augmented reality: the mode that shows a car through the device camera, standing in the
// visitor's own room. Each start picks a back-end (the plane framework where the AR services are
// installed, else instant tracking), waits for the camera permission, makes the back-end's camera
// set current and shows the AR content. While the mode is on it fades a group of the interface with
// the device's distance from the rig and keeps the interface's scale label up to date.
//
// It is also the interfaces' way in and out (Client::ARControl): lending the car, hiding the
// showroom, holding input off and back. A showroom change ends the mode.
#include <memory>
#include <string>

#include "ar/InstantPlacementController.h"
#include "ar/Placer.h"
#include "core/ARControl.h"
#include "interaction/CameraSet.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

class ARManager : public engine::Component, public Client::ARControl {
  ENGINE_COMPONENT(ARManager)
 public:
  // The name under which AR holds camera input and taps off.
  static constexpr const char* kHold = "AR";

  engine::Ref<engine::GameObject> root;  // the AR content, shown while the mode is on
  // Where a car lent to AR is put (handed to the content manager as its AR root).
  engine::Ref<engine::Transform> carMount;
  engine::Ref<engine::Transform> rig;  // its world scale sets how large the real world looks
  std::shared_ptr<CameraSet> planeSet = std::make_shared<CameraSet>();
  engine::Ref<Placer> planeLogic;
  std::shared_ptr<CameraSet> instantSet = std::make_shared<CameraSet>();
  engine::Ref<InstantPlacementController> instantLogic;
  bool arMode = false;
  bool PlaneTrackingSupport = false;
  float startFadeDistance = 0.3f;
  float fadeDistance = 0.8f;
  engine::Ref<engine::ui::CanvasGroup> group;
  // The reference of the scale label: the length of the rig's world scale at which it reads 1:1.
  float planeReferenceScale = 1.7320508f;

  void StartAR();
  void StopAR();
  void StartAR_Cheap();
  void ResetCurrentSDK();
  // The permission wait of a start is under way.
  bool IsStarting() const { return static_cast<bool>(starting_); }

  // The scale label for a rig whose world scale vector is `rigScaleLength` long: "1:" and the
  // ratio in "#.##"; empty for a rig scaled to nothing.
  static std::string ScaleLabel(float reference, float rigScaleLength);
  // The distance fade's opacity for a camera `d` from the rig (k: the rig's scale length).
  static float FadeAlpha(float d, float k, float start, float fade);

  // Client::ARControl
  bool EnterAR(engine::GameObject* car, ReturnTo back) override;
  void LeaveAR() override;
  void ResetAR() override { ResetCurrentSDK(); }
  bool InAR() const override { return entered_; }
  engine::GameObject* CarInAR() const override { return entered_ ? car_.get() : nullptr; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Update() override;
  void VisitFields(engine::Fields& f) override;

 private:
  void StopSession();
  void InitializeSDK(bool forceInstantTracking);
  engine::Routine PermissionWait();
  engine::Routine ScaleLabels();
  void OnMapExit();

  engine::RoutineHandle starting_{};
  bool entered_ = false;
  ReturnTo back_ = ReturnTo::Showroom;
  engine::Ref<engine::GameObject> car_;
  engine::EventToken mapExit_ = 0;
  std::string shownScale_;
};
