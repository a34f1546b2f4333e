#pragma once
// The configurator's interface: wires the colour picker, the part and wheel-size selectors, the
// ride-height and window-tint sliders to the configured car through the configurator mode, and
// offers the camera's preset views, screenshots, augmented reality for the configured car and the
// way back to the showroom. It lives in the interface scene that comes and goes with the
// configurator showroom.
#include <functional>
#include <string>
#include <vector>

#include "catalogue/Manifest.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Routine.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "ui/BetterSnappingScroll.h"
#include "ui/ColorPicker.h"
#include "ui/StickySlider.h"

class ASP_UI_Manager : public engine::Component {
  ENGINE_COMPONENT(ASP_UI_Manager)
 public:
  // A selector whose pages are the sets of one configurable group of the car.
  struct GroupSelector {
    std::string key;
    engine::Ref<Kit::UI::BetterSnappingScrollVertical> selector;
    template <typename F>
    void VisitFields(F& f) {
      f("key", key)("selector", selector);
    }
  };
  // One page of the wheel-size selector.
  struct WheelSize {
    std::string name;
    int indexRef = 0;
    float scale = 1;
    template <typename F>
    void VisitFields(F& f) {
      f("name", name)("indexRef", indexRef)("scale", scale);
    }
  };
  // The showroom "back to the showroom" enters (a deployment setting, handed in at start).
  static inline std::string ReturnShowroomID = "showroom_main";
  // The owner name of the holds on camera input and taps while the configured car is in AR.
  static constexpr const char* ARHold = "configurator AR";

  engine::Ref<Kit::UI::ColorPicker> colorPicker;
  engine::Ref<Kit::UI::BetterSnappingScrollVertical> snappingScrollRectWheels;
  engine::Ref<Kit::UI::BetterSnappingScrollVertical> snappingScrollRectSizes;
  engine::Ref<Kit::UI::BetterSnappingScrollVertical> categorySelector;
  engine::Ref<engine::GameObject> mainUI;
  engine::Ref<Kit::UI::StickySlider> elevationSlider;
  engine::Ref<Kit::UI::StickySlider> winTintSlider;
  engine::Ref<engine::ui::Text> elevationText;
  engine::Ref<engine::ui::Text> winTintText;
  std::vector<GroupSelector> selectors;
  std::vector<WheelSize> wheelSizes;
  engine::Event<> onShowroomEntered;
  bool isAR = false;
  std::vector<engine::Ref<engine::GameObject>> arEnableGO;
  engine::Ref<engine::ui::RawImage> arScreenshotTarget;
  engine::Event<> OnScreenshotTaken;

  void ColorChanged(const engine::Color& clr);
  void MaterialTypeChanged(int matType);
  void WheelsIndexChanged(int index);
  // An index without a wheel size is refused with a warning.
  void WheelSizeChanged(int index);
  void ElevationFloatChanged(float value);
  void ElevationIndexChanged(int index);
  void WindowTintChanged(float value);
  void SetWinTintText(float value);
  void AnimateCameraView(int index);
  void AnimateCameraOffset(float offset);
  void ResetCameraOffset();
  void TakeScreenshot();
  void TakeScreenshotAR();
  void SaveScreenshot();
  void ShareScreenshot();
  void StartAR();
  void StopAR();
  void ResetAR();
  void ReturnToHall1();
  void OnShowroomExit();
  void OnShowroomEnter() {}

  // The label texts, "{0} mm" of index x 10 and "{0:F0}%" of value x 95.
  static std::string ElevationLabel(int index);
  static std::string WinTintLabel(float value);

  void Start() override;
  void OnDestroy() override;
  void VisitFields(engine::Fields& f) override;

 private:
  void InitializeSelectors();
  engine::Routine RaiseEnteredLater();
  // AR has ended (or is ended here): the holds go and the car is back on its stand.
  void AfterAR();
  engine::EventToken enter_ = 0, exit_ = 0;
  engine::EventToken arLeft_ = 0;  // on AR's OnARLeft while AR shows the configured car
};
