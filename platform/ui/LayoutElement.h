#pragma once
// LayoutElement: overrides the sizes an object reports, or takes it out of its parent's layout.
#include "platform/core/Component.h"
#include "platform/ui/LayoutCore.h"

namespace engine::ui {

// Overrides the sizes an object reports, or takes it out of its parent's layout.
class LayoutElement : public Component, public ILayoutElement {
  ENGINE_COMPONENT(LayoutElement)
 public:
  bool ignoreLayout() const { return ignoreLayout_; }
  void SetIgnoreLayout(bool on);
  float minWidth() const override { return minWidth_; }
  float minHeight() const override { return minHeight_; }
  float preferredWidth() const override { return preferredWidth_; }
  float preferredHeight() const override { return preferredHeight_; }
  float flexibleWidth() const override { return flexibleWidth_; }
  float flexibleHeight() const override { return flexibleHeight_; }
  int layoutPriority() const override { return layoutPriority_; }
  void SetMinWidth(float v) { Assign(minWidth_, v); }
  void SetMinHeight(float v) { Assign(minHeight_, v); }
  void SetPreferredWidth(float v) { Assign(preferredWidth_, v); }
  void SetPreferredHeight(float v) { Assign(preferredHeight_, v); }
  void SetFlexibleWidth(float v) { Assign(flexibleWidth_, v); }
  void SetFlexibleHeight(float v) { Assign(flexibleHeight_, v); }
  void SetLayoutPriority(int p);

  void VisitFields(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Assign(float& field, float v);
  void Dirty();
  bool ignoreLayout_ = false;
  float minWidth_ = -1, minHeight_ = -1, preferredWidth_ = -1, preferredHeight_ = -1;
  float flexibleWidth_ = -1, flexibleHeight_ = -1;
  int layoutPriority_ = 1;
};

}  // namespace engine::ui
