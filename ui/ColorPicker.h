#pragma once
// The free colour chooser: hue, saturation and brightness sliders, a preview swatch, and slider
// backgrounds that show the colours each slider reaches.
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Pack.h"

namespace Kit::UI {

class ColorPicker : public engine::Component {
  ENGINE_COMPONENT(ColorPicker)
 public:
  engine::Ref<engine::ui::Image> colorImage;
  engine::Ref<engine::ui::Slider> linearHueSlider;
  engine::Ref<engine::ui::Slider> saturationSlider;
  engine::Ref<engine::ui::Slider> brightnessSlider;
  engine::Ref<engine::ui::Image> saturationHandle;
  engine::Ref<engine::ui::Image> brightnessHandle;
  engine::Ref<engine::ui::UIGradient> saturationBackgroundGradient;
  engine::Ref<engine::ui::UIGradient> saturationFillGradient;
  engine::Ref<engine::ui::UIGradient> brightnessBackgroundGradient;
  engine::Ref<engine::ui::UIGradient> brightnessFillGradient;
  engine::Event<engine::Color> onColorChanged;

  ColorPicker();

  // Bound to the sliders' value events: values are clamped to 0..1.
  void HueChanged(float value);
  void SaturationChanged(float value);
  void BrightnessChanged(float value);
  // Also move the slider.
  void SetHue(float value);
  void SetSaturation(float value);
  void SetBrightness(float value);
  void SetHSB(float h, float s, float b);
  void SetColor(const engine::Color& c);

  engine::Color GetColor() const { return color_; }
  float GetHue() const { return hue_; }
  float GetSaturation() const { return saturation_; }
  float GetBrightness() const { return brightness_; }

  void Start() override { Apply(); }
  void VisitFields(engine::Fields& f) override;

 private:
  void Apply();
  static void MoveSlider(engine::ui::Slider* slider, float value);
  float hue_ = 0;
  float saturation_ = 1;
  float brightness_ = 1;
  engine::Color color_ = engine::Color::red();
};

}  // namespace Kit::UI
