#pragma once
// The controls pack: a horizontal selector of named items, an on/off switch, a progress bar that
// shows a percentage, a slider with its value label, a two-stop gradient and a translucent image
// that shows a blurred copy of what a camera sees behind it.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIEvent.h"

namespace engine::ui {

class HorizontalSelector : public Component {
  ENGINE_COMPONENT(HorizontalSelector)
 public:
  struct Item {
    std::string itemTitle;
    template <typename F>
    void VisitFields(F& f) {
      f("itemTitle", itemTitle);
    }
  };
  std::vector<Item> items;
  int defaultIndex = 0;
  bool loopSelection = true;
  bool invokeAtStart = false;
  Ref<Text> label;
  // Raised with the new index when the visitor moves the selection.
  UIEvent<int> onValueChanged;

  int index() const { return index_; }
  void CreateNewItem(const std::string& title);
  void RemoveAllItems();
  // Selects without raising onValueChanged.
  void SelectItem(int index);
  // Move the selection (and raise onValueChanged).
  void ForwardClick();
  void PreviousClick();
  void UpdateUI();

  void Start() override;
  void VisitFields(Fields& f) override;

 private:
  int index_ = 0;
};

class Switch : public Component, public IPointerClickHandler {
  ENGINE_COMPONENT(Switch)
 public:
  bool isOn() const { return isOn_; }
  void SetOn(bool on, bool notify = true);
  void AnimateSwitch() { SetOn(!isOn_); }
  bool interactable = true;
  UIEvent<bool> onValueChanged;
  UIEvent<> onEvents;
  UIEvent<> offEvents;
  Ref<Graphic> onGraphic;   // shown while on
  Ref<Graphic> offGraphic;  // shown while off
  void OnPointerClick(PointerEventData& e) override;
  void OnEnable() override { UpdateUI(); }
  void VisitFields(Fields& f) override;

 private:
  void UpdateUI();
  bool isOn_ = false;
};

class ProgressBar : public Component {
  ENGINE_COMPONENT(ProgressBar)
 public:
  Ref<Image> loadingBar;  // filled to the percentage
  Ref<Text> textPercent;  // "<n>%"
  float currentPercent() const { return currentPercent_; }
  // Clamped to 0..100.
  void SetPercent(float percent);
  void UpdateUI();
  void OnEnable() override { UpdateUI(); }
  void VisitFields(Fields& f) override;

 private:
  float currentPercent_ = 0;
};

// A slider with a label showing its value; the value runs from 0 (or the minimum) to maxValue.
class PackSlider : public Component {
  ENGINE_COMPONENT(PackSlider)
 public:
  Ref<Slider> mainSlider;
  Ref<Text> valueText;
  bool usePercent = false;
  int decimals = 0;
  float maxValue() const;
  void SetMaxValue(float v);
  void UpdateUI();
  void Start() override;
  void VisitFields(Fields& f) override;

 private:
  EventToken listener_ = 0;
};

// A two-stop gradient over a graphic: colour1 at the start, colour2 at the end of the direction
// given by angle (degrees, 0 = left to right, 90 = bottom to top).
class UIGradient : public Component {
  ENGINE_COMPONENT(UIGradient)
 public:
  Color color1 = Color::white();
  Color color2 = Color::white();
  float angle = 0;
  // The colour at a point given as fractions (0..1) of the rectangle.
  Color ColorAt(Vector2 normalizedPoint) const;
  void VisitFields(Fields& f) override { f("color1", color1)("color2", color2)("angle", angle); }
};

// Put on a camera: the renderer keeps a blurred copy of that camera's image in blurredTexture.
class TranslucentImageSource : public Component {
  ENGINE_COMPONENT(TranslucentImageSource)
 public:
  float strength = 5;
  int iterations = 4;
  int downsample = 1;
  std::shared_ptr<Texture> blurredTexture;
  void VisitFields(Fields& f) override { f("strength", strength)("iterations", iterations)("downsample", downsample); }
};

class TranslucentImage : public Image {
  ENGINE_COMPONENT(TranslucentImage)
 public:
  Ref<TranslucentImageSource> source;
  float vibrancy = 1;
  float brightness = 0;
  float flatten = 0.1f;
  float spriteBlending = 0.65f;
  std::shared_ptr<Texture> mainTexture() const override;
  void VisitFields(Fields& f) override;
};

}  // namespace engine::ui
