#pragma once
// A slider that snaps to a fixed number of evenly spaced values: after release it glides to the
// nearest one. Markers show where the values lie.
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/ui/Controls.h"
#include "platform/ui/EventSystem.h"

namespace Kit::UI {

class StickySlider : public engine::Component,
                     public engine::ui::IPointerDownHandler,
                     public engine::ui::IPointerUpHandler {
  ENGINE_COMPONENT(StickySlider)
 public:
  engine::Event<int> onIndexChanged;
  engine::Event<float> onValueChanged;
  engine::Ref<engine::ui::Slider> slider;  // found among the children when unset
  engine::Ref<engine::ui::RectTransform> referencePoint;
  engine::Ref<engine::Transform> points;
  float pointPadding = 8;
  int numberOfValues = 5;
  // Glide speed: the fraction of the remaining way per second is inertia x frame time at 60 fps.
  float inertia = 20;
  float tollerance = 0.001f;
  int currentIndex = 0;
  float target = 0;
  // Nothing glides before the first release.
  bool dragging = true;

  int CurrentIndex() const { return currentIndex; }
  // Bound to the slider's change event.
  void ValueChanged(float value);

  void Start() override;
  void Update() override;
  void OnPointerDown(engine::ui::PointerEventData&) override { dragging = true; }
  void OnPointerUp(engine::ui::PointerEventData&) override { dragging = false; }
  void VisitFields(engine::Fields& f) override;

 private:
  bool Snaps() const { return numberOfValues > 1; }
  engine::EventToken listener_ = 0;
};

}  // namespace Kit::UI
