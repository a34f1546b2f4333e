/*
 * Switches toggles on and off and keeps grouped ones exclusive. A click or setter leads to
 * Toggle::Set, which may refuse, stores the state, has the group switch the others off, updates
 * the graphic and then notifies. Toggles belong to their group's list only while enabled.
 */
#include "platform/ui/Toggle.h"

#include <algorithm>

namespace engine::ui {

void ToggleGroup::Register(Toggle* t) {
  for (auto& r : toggles_)
    if (r.get() == t) return;
  toggles_.emplace_back(t);
}
void ToggleGroup::Unregister(Toggle* t) {
  toggles_.erase(
      std::remove_if(toggles_.begin(), toggles_.end(), [t](const Ref<Toggle>& r) { return !r || r.get() == t; }),
      toggles_.end());
}
void ToggleGroup::NotifyToggleOn(Toggle* toggle) {
  // A copy, because SetIsOn runs listeners that may enable or disable toggles and so change
  // toggles_.
  auto list = toggles_;
  for (auto& r : list)
    if (Toggle* t = r.get(); t && t != toggle) t->SetIsOn(false);
}
bool ToggleGroup::AnyOtherOn(const Toggle* self) const {
  for (auto& r : toggles_)
    if (r && r.get() != self && r->isOn()) return true;
  return false;
}
bool ToggleGroup::AnyTogglesOn() const {
  for (auto& r : toggles_)
    if (r && r->isOn()) return true;
  return false;
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::Set(bool on, bool notify) {
  if (isOn_ == on) return;
  if (!on && group && !group->allowSwitchOff && isActiveAndEnabled()) {
    // The last toggle of a group that must keep one on stays on.
    if (!group->AnyOtherOn(this)) return;
  }
  // Stored before the group is told: each toggle switched off asks AnyOtherOn, and would refuse if
  // this one were not yet on.
  isOn_ = on;
  if (on && group && isActiveAndEnabled()) group->NotifyToggleOn(this);
  UpdateGraphic();
  if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::UpdateGraphic() {
  if (Graphic* g = graphic.get()) {
    Color t = g->tint();
    // Only alpha changes, so the graphic hides without being deactivated and keeps its tint
    // colour.
    t.a = isOn_ ? 1.0f : 0.0f;
    g->SetTint(t);
  }
}

void Toggle::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left || !isActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  if (group) group->Register(this);
  UpdateGraphic();
}
void Toggle::OnDisable() {
  Selectable::OnDisable();
  if (group) group->Unregister(this);
}

void Toggle::VisitFields(Fields& f) {
  VisitSelectable(f);
  f("isOn", isOn_)("graphic", graphic)("group", group);
}

}  // namespace engine::ui

namespace engine::ui {}  // namespace engine::ui
