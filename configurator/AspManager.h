#pragma once
// The configurator mode. When a configurator showroom has been entered, the manager loads the
// configurator's own interface scene, finds the configurable car and its parts, paints it in the
// default colour, switches to the configurator camera and holds taps in the 3D view off. While the
// mode is on, the interface changes the car through it. Leaving the showroom undoes the mode.
//
// The operations act only on a complete entry: before one, after an incomplete one and after the
// showroom was left they log that there is no configured car and do nothing.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/Car.h"
#include "catalogue/Manifest.h"
#include "configurator/AspCamera.h"
#include "configurator/CarParts.h"
#include "configurator/MaterialConfigurator.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Routine.h"
#include "platform/math/Math.h"

class ASP_Manager : public engine::Component {
  ENGINE_COMPONENT(ASP_Manager)
 public:
  static constexpr const char* UISceneName = "ASP - UI";
  // The owner name of the configurator's hold on taps.
  static constexpr const char* TapHold = "configurator";

  // What the world above the configurator lends it: the entered showroom's type, a way into a
  // showroom, the content root's visibility and the loan of a car to augmented reality. The
  // showroom world fills these in; augmented reality fills in its own when it starts. Empty ones
  // are skipped with a log line.
  struct WorldLink {
    std::function<Client::Models::Objects::ShowroomType()> CurrentShowroomType;
    std::function<void(const std::string&)> EnterShowroom;
    std::function<void(bool)> SetContent;
    std::function<void(engine::GameObject*)> MountCar;
    std::function<void(engine::GameObject*)> ReturnCar;
    std::function<void()> StartAR;
    std::function<void()> StopAR;
    std::function<void()> ResetAR;
  };
  WorldLink world;

  engine::Ref<ASP::CameraController> cameraController;
  engine::Color defaultCarColor{0.55f, 0.02f, 0.02f, 1};
  engine::Ref<ASP_Configurable> CurrentASPCar;
  engine::Event<> OnShowroomEnter;
  engine::Event<> OnShowroomExit;
  engine::Ref<WheelScaler> wheelScaler;
  engine::Ref<ZatmaveniOken> windowTinter;
  engine::Ref<MaterialConfigurator> carMatConfig;
  bool active = false;
  std::vector<engine::Ref<ConfigurableGroup>> configurableGroups;
  engine::Ref<engine::Component> cameraScreenshotter;

  ASP_Manager();

  // Stage handlers, registered when the manager starts.
  void TryEnterMap();
  void OnMapExit();

  // Every step of the entry ran: the car and all its parts were found.
  bool Configured() const { return configured_; }

  void ColorChanged(const engine::Color& color);
  void MaterialTypeChanged(int index);
  // The first group with exactly this key, or nullptr.
  ConfigurableGroup* GetGroup(const std::string& key) const;
  // An unknown group or an index outside its sets changes nothing.
  void SetGroup(const std::string& group, int set);
  void SetWheelScale(float scale);
  void ElevationChanged(float value);
  void WindowTintChanged(float value);
  void AnimateCameraView(int index);
  void AnimateCameraOffset(float offset);
  void ResetCameraOffset();
  engine::Component* GetCameraScreenshotter() const;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void VisitFields(engine::Fields& f) override;

 private:
  void OnMapEntered();
  void LoadInterfaceScene();
  // False (with a log line naming the operation) without a complete entry.
  bool Ready(const char* operation) const;
  void Forget();
  engine::Routine RaiseEnterLater();

  bool configured_ = false;
  std::string lastHeightLine_, lastTintLine_;
  bool uiLoadPending_ = false;
  engine::RoutineHandle enterLater_;
  engine::EventToken mapEnter_ = 0, mapExit_ = 0;
};
