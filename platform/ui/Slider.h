/*
 * Adds a range, a value and dragging to the shared control behaviour. The value and its limits
 * change through setters that clamp and redraw, while direction and wholeNumbers are plain fields
 * that take effect at the next update.
 */
#pragma once
// Slider: a value between a minimum and a maximum, set by dragging a handle along a fill.
#include "platform/ui/Selectable.h"

namespace engine::ui {

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
  ENGINE_COMPONENT(Slider)
 public:
  enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  Direction direction = Direction::LeftToRight;
  float minValue() const { return minValue_; }
  float maxValue() const { return maxValue_; }
  void SetMinValue(float v);
  void SetMaxValue(float v);
  // Switching this on does not round the current value until it is next set or the slider is
  // enabled.
  bool wholeNumbers = false;
  float value() const { return value_; }
  void SetValue(float v);
  // Clamps and redraws like SetValue but leaves onValueChanged alone.
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float v);
  UIEvent<float> onValueChanged;

  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  // A drag follows the pointer from its first movement instead of waiting for a threshold
  // distance.
  void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }
  void VisitFields(Fields& f) override;
  void OnEnable() override;

 private:
  void Set(float v, bool notify);
  float ClampValue(float v) const;
  void UpdateVisuals();
  void UpdateDrag(const PointerEventData& e);
  float minValue_ = 0, maxValue_ = 1, value_ = 0;
};

}  // namespace engine::ui
