/*
 * Ties each toggle to an optional group through references in both directions. The group knows its
 * enabled members, and a toggle consults it before switching off and after switching on.
 */
#pragma once
// Toggle and ToggleGroup: on/off controls, optionally grouped so that one at most is on.
#include <vector>

#include "platform/ui/Selectable.h"

namespace engine::ui {

class Toggle;

class ToggleGroup : public Component {
  ENGINE_COMPONENT(ToggleGroup)
 public:
  // When false, the last toggle that is on refuses to switch off, by click or by setter, while it
  // is enabled.
  bool allowSwitchOff = false;
  void NotifyToggleOn(Toggle* toggle);
  void Register(Toggle* t);
  void Unregister(Toggle* t);
  bool AnyTogglesOn() const;
  bool AnyOtherOn(const Toggle* self) const;
  void VisitFields(Fields& f) override { f("allowSwitchOff", allowSwitchOff); }

 private:
  std::vector<Ref<Toggle>> toggles_;
};

class Toggle : public Selectable, public IPointerClickHandler {
  ENGINE_COMPONENT(Toggle)
 public:
  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  Ref<Graphic> graphic;  // shown while on
  // Joined in OnEnable and left in OnDisable, so assign it before the toggle is enabled.
  Ref<ToggleGroup> group;
  UIEvent<bool> onValueChanged;
  void OnPointerClick(PointerEventData& e) override;
  void VisitFields(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Set(bool on, bool notify);
  void UpdateGraphic();
  bool isOn_ = true;
};

}  // namespace engine::ui
