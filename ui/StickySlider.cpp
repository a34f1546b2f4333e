/*
 * Turns a plain slider into one with evenly spaced stops. The slider's change event reaches
 * ValueChanged, which picks the nearest stop as the target. While no pointer is down, Update moves
 * the slider towards that target and reports the values on the way.
 */
#include "ui/StickySlider.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "ui/FrameRate.h"

namespace Kit::UI {

using engine::ui::RectTransform;

void StickySlider::Start() {
  if (!slider) slider.Reset(GetComponentInChildren<engine::ui::Slider>(true));
  if (engine::ui::Slider* s = slider.get())
    listener_ = s->onValueChanged.AddListener([this](float v) { ValueChanged(v); });
  RectTransform* own = GetComponent<RectTransform>();
  if (!Snaps() || !referencePoint || !points || !own) return;
  // The first value gets no clone. With width 416, padding 8 and 5 values the span is 400 and the
  // clones stand at 100, 200, 300 and 400.
  const float span = own->rect().width - 2 * pointPadding;
  for (int k = 1; k < numberOfValues; ++k) {
    engine::GameObject* marker = engine::Object::Instantiate(referencePoint->gameObject(), points.get(), false);
    marker->SetActive(true);
    RectTransform* rt = RectTransform::Of(marker);
    rt->SetAnchoredPosition(
        {static_cast<float>(k) * span / static_cast<float>(numberOfValues - 1), rt->anchoredPosition().y});
  }
}

void StickySlider::ValueChanged(float value) {
  engine::ui::Slider* s = slider.get();
  // One value or none: nothing to snap to, the slider behaves as a plain one.
  if (!Snaps() || !s || s->maxValue() == 0) {
    target = value;
    onValueChanged.Invoke(value);
    return;
  }
  // Steps count from zero. With a maximum of 1 and 5 values the step is 0.25, so 0.6 gives 2.4,
  // index 2 and target 0.5.
  const float step = s->maxValue() / static_cast<float>(numberOfValues - 1);
  // Halves go to the even neighbour.
  const int index = static_cast<int>(std::nearbyint(value / step));
  // An index outside the range keeps the last one. The index event is raised on every change, even
  // if the index stays the same.
  if (index >= 0 && index < numberOfValues) currentIndex = index;
  target = step * static_cast<float>(currentIndex);
  onIndexChanged.Invoke(currentIndex);
  onValueChanged.Invoke(value);
}

void StickySlider::Update() {
  engine::ui::Slider* s = slider.get();
  if (dragging || !s || !Snaps()) return;
  const float value = s->value();
  if (std::fabs(target - value) < tollerance) return;
  const float next = value + (target - value) * PerSecondFactor(inertia, engine::Time::deltaTime);
  // Notifying would run ValueChanged on every glide step and choose the target anew, so listeners
  // are told directly instead.
  s->SetValueWithoutNotify(next);
  onValueChanged.Invoke(next);
}

void StickySlider::VisitFields(engine::Fields& f) {
  f("slider", slider)("referencePoint", referencePoint)("points", points)("pointPadding", pointPadding)(
      "numberOfValues", numberOfValues)("inertia", inertia)("tollerance", tollerance)("currentIndex", currentIndex)(
      "target", target)("dragging", dragging);
}

}  // namespace Kit::UI
