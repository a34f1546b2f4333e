/*
 * Builds the colour chooser in code: a preview swatch on the left and three sliders stacked to its
 * right. MakeSlider makes each slider and hands back the parts that BuildColorPicker then wires
 * into the picker component. From there slider events flow into the picker, which paints the
 * swatch, the handles and the gradients. The listeners are attached before the starting values are
 * set, so those are set silently.
 */
#include "ui/ColorPickerBuilder.h"

#include "platform/ui/Build.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Pack.h"
#include "platform/ui/Slider.h"
#include "ui/CustomPaint.h"

namespace ui {

using namespace engine;
using namespace engine::ui;

namespace {

// The parts of a slider that the picker needs later. The handle is the inner knob that takes the
// chosen colour, not the dark frame around it.
struct BuiltSlider {
  Slider* slider = nullptr;
  Image* background = nullptr;
  Image* handle = nullptr;
};

// A horizontal slider from 0 to 1 across the band between `bottom` and `top` (fractions of the
// parent's height), with a round-cornered handle.
BuiltSlider MakeSlider(GameObject* parent, const std::string& name, float bottom, float top) {
  BuiltSlider b;
  RectTransform* rt = Node(name, parent);
  // Starting at 0.3 of the width keeps the sliders clear of the preview, which ends at 0.24.
  rt->Set({0.3f, bottom}, {1, top}, {0, 0}, {0, 0});
  b.background = Fill(rt, Color::white());
  RectTransform* area = Stretched("HandleArea", rt->gameObject());
  // A dark frame with the colour inside it.
  RectTransform* handle = Node("Handle", area->gameObject());
  handle->Set({0, 0}, {0, 1}, {0, 0}, {30, 16});
  Fill(handle, {0.05f, 0.05f, 0.06f, 0.95f})->raycastTarget = false;
  RectTransform* knob = Node("Knob", handle->gameObject());
  // The knob spans the frame but is 8 units smaller each way, which leaves a dark border visible
  // around the colour.
  knob->Set({0, 0}, {1, 1}, {0, 0}, {-8, -8});
  b.handle = Fill(knob, Color::white());
  // Neither frame nor knob takes pointer hits, so a press on them goes through to what lies
  // behind.
  b.handle->raycastTarget = false;
  b.slider = rt->gameObject()->AddComponent<Slider>();
  b.slider->handleRect.Reset(handle);
  b.slider->SetMaxValue(1);
  return b;
}

// The hue band: six two-colour stretches from red round to red.
void HueBand(GameObject* parent) {
  // Six stretches need seven stops, as stretch i runs from stop i to stop i + 1. Stretch 2 covers
  // 2/6 to 3/6 of the width, from green to cyan, which matches hues 1/3 to 1/2.
  const Color stops[] = {{1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}, {0, 1, 1, 1},
                         {0, 0, 1, 1}, {1, 0, 1, 1}, {1, 0, 0, 1}};
  for (int i = 0; i < 6; ++i) {
    RectTransform* part = Node("Hue " + std::to_string(i), parent);
    part->Set({i / 6.0f, 0}, {(i + 1) / 6.0f, 1}, {0, 0}, {0, 0});
    Fill(part, Color::white())->raycastTarget = false;
    auto* g = part->gameObject()->AddComponent<UIGradient>();
    g->color1 = stops[i];
    g->color2 = stops[i + 1];
    // The handle area already exists as a child here. Moving each stretch to the front of the
    // sibling order draws it behind the handle.
    part->transform()->SetAsFirstSibling();
  }
}

}  // namespace

Kit::UI::ColorPicker* BuildColorPicker(GameObject* parent) {
  RectTransform* rt = Stretched("ColorPicker", parent);
  GameObject* go = rt->gameObject();
  RectTransform* preview = Node("Preview", go);
  preview->Set({0, 0.1f}, {0.24f, 0.9f}, {0, 0}, {0, 0});
  Image* swatch = Fill(preview, Color::red());
  swatch->raycastTarget = false;

  BuiltSlider hue = MakeSlider(go, "Hue", 0.7f, 0.9f);
  // Fully transparent, as the stretches of HueBand supply the colours.
  hue.background->SetColor({1, 1, 1, 0});
  HueBand(hue.background->gameObject());
  BuiltSlider saturation = MakeSlider(go, "Saturation", 0.4f, 0.6f);
  BuiltSlider brightness = MakeSlider(go, "Brightness", 0.1f, 0.3f);
  // No colours are set here, because the picker's Apply paints both gradients from the current
  // hue. The fill gradients stay unset, and Apply skips them.
  auto* satGradient = saturation.background->gameObject()->AddComponent<UIGradient>();
  auto* briGradient = brightness.background->gameObject()->AddComponent<UIGradient>();

  auto* picker = go->AddComponent<Kit::UI::ColorPicker>();
  picker->colorImage.Reset(swatch);
  picker->linearHueSlider.Reset(hue.slider);
  picker->saturationSlider.Reset(saturation.slider);
  picker->brightnessSlider.Reset(brightness.slider);
  picker->saturationHandle.Reset(saturation.handle);
  picker->brightnessHandle.Reset(brightness.handle);
  picker->saturationBackgroundGradient.Reset(satGradient);
  picker->brightnessBackgroundGradient.Reset(briGradient);
  // The listeners hold a checked reference, so a slider that outlives the picker calls nothing.
  Ref<Kit::UI::ColorPicker> target(picker);
  hue.slider->onValueChanged.AddListener([target](float v) {
    if (target) target->HueChanged(v);
  });
  saturation.slider->onValueChanged.AddListener([target](float v) {
    if (target) target->SaturationChanged(v);
  });
  brightness.slider->onValueChanged.AddListener([target](float v) {
    if (target) target->BrightnessChanged(v);
  });
  // The picker starts at pure red: the sliders show it.
  hue.slider->SetValueWithoutNotify(0);
  // These match the picker's initial saturation and brightness of 1, and its Start applies them,
  // so no event is needed.
  saturation.slider->SetValueWithoutNotify(1);
  brightness.slider->SetValueWithoutNotify(1);
  go->AddComponent<Kit::UI::CustomPaint>()->picker.Reset(picker);
  return picker;
}

}  // namespace ui
