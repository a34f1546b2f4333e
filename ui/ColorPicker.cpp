/*
 * Keeps a colour as hue, saturation and brightness, each from 0 to 1, and derives everything shown
 * from these three. Slider events come in through the Changed methods, while code calls the Set
 * methods, which also move the slider. Both paths end in Apply, which recomputes the colour,
 * repaints the images and gradients and notifies the listeners.
 */
#include "ui/ColorPicker.h"

namespace Kit::UI {

using engine::Color;
using engine::Mathf::Clamp01;

ColorPicker::ColorPicker() {
  onColorChanged.Add([](Color) {});
}

void ColorPicker::HueChanged(float value) {
  hue_ = Clamp01(value);
  Apply();
}
void ColorPicker::SaturationChanged(float value) {
  saturation_ = Clamp01(value);
  Apply();
}
void ColorPicker::BrightnessChanged(float value) {
  brightness_ = Clamp01(value);
  Apply();
}

void ColorPicker::MoveSlider(engine::ui::Slider* slider, float value) {
  // Scales the 0 to 1 value to the slider's range: 0.25 on a slider with maximum 2 lands at 0.5.
  // Moving it silently keeps the slider's event from coming back through a Changed method and
  // applying twice.
  if (slider) slider->SetValueWithoutNotify(value * slider->maxValue());
}

void ColorPicker::SetHue(float value) {
  hue_ = Clamp01(value);
  MoveSlider(linearHueSlider.get(), hue_);
  Apply();
}
void ColorPicker::SetSaturation(float value) {
  saturation_ = Clamp01(value);
  MoveSlider(saturationSlider.get(), saturation_);
  Apply();
}
void ColorPicker::SetBrightness(float value) {
  brightness_ = Clamp01(value);
  MoveSlider(brightnessSlider.get(), brightness_);
  Apply();
}

// Each setter applies on its own, so listeners hear three changes, and the first two can mix new
// and old components.
void ColorPicker::SetHSB(float h, float s, float b) {
  SetHue(h);
  SetSaturation(s);
  SetBrightness(b);
}

void ColorPicker::SetColor(const Color& c) {
  color_ = c;
  float h = 0, s = 0, v = 0;
  Color::RGBToHSV(c, h, s, v);
  SetHSB(h, s, v);
}

void ColorPicker::Apply() {
  color_ = Color::HSVToRGB(hue_, saturation_, brightness_);
  // The gradients depend on the hue alone. With hue 0, saturation 0.5 and brightness 1, the colour
  // is (1, 0.5, 0.5) but the gradients still end in pure red.
  const Color pure = Color::HSVToRGB(hue_, 1, 1);
  for (auto* image : {colorImage.get(), saturationHandle.get(), brightnessHandle.get()})
    if (image) image->SetColor(color_);
  auto paint = [](engine::ui::UIGradient* g, Color from, Color to) {
    if (!g) return;
    g->color1 = from;
    g->color2 = to;
  };
  const Color opaquePure{pure.r, pure.g, pure.b, 1};
  paint(saturationBackgroundGradient.get(), Color::white(), opaquePure);
  paint(saturationFillGradient.get(), Color::white(), opaquePure);
  paint(brightnessBackgroundGradient.get(), Color::black(), opaquePure);
  paint(brightnessFillGradient.get(), Color::black(), opaquePure);
  // Comes last, so a listener that calls GetColor reads the same colour it was handed.
  onColorChanged.Invoke(color_);
}

void ColorPicker::VisitFields(engine::Fields& f) {
  f("colorImage", colorImage)("linearHueSlider", linearHueSlider)("saturationSlider", saturationSlider)(
      "brightnessSlider", brightnessSlider)("saturationHandle", saturationHandle)("brightnessHandle", brightnessHandle)(
      "saturationBackgroundGradient", saturationBackgroundGradient)("saturationFillGradient", saturationFillGradient)(
      "brightnessBackgroundGradient", brightnessBackgroundGradient)("brightnessFillGradient", brightnessFillGradient);
}

}  // namespace Kit::UI
