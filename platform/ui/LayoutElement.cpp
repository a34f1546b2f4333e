/*
 * Stores the overriding sizes, the ignore flag and the priority, and marks the layout root only
 * when a value really changes, so setting the same number every frame costs no rebuild.
 */
#include "platform/ui/LayoutElement.h"

namespace engine::ui {

void LayoutElement::SetIgnoreLayout(bool on) {
  if (ignoreLayout_ == on) return;
  ignoreLayout_ = on;
  Dirty();
}
void LayoutElement::SetLayoutPriority(int p) {
  if (layoutPriority_ == p) return;
  layoutPriority_ = p;
  Dirty();
}
void LayoutElement::Assign(float& field, float v) {
  if (field == v) return;
  field = v;
  Dirty();
}
void LayoutElement::Dirty() {
  // An object without a RectTransform marks nothing; the new value is still stored.
  if (auto* rt = GetComponent<RectTransform>()) LayoutRebuilder::MarkLayoutForRebuild(rt);
}
void LayoutElement::VisitFields(Fields& f) {
  f("ignoreLayout", ignoreLayout_)("minWidth", minWidth_)("minHeight", minHeight_)("preferredWidth", preferredWidth_)(
      "preferredHeight", preferredHeight_)("flexibleWidth", flexibleWidth_)("flexibleHeight", flexibleHeight_)(
      "layoutPriority", layoutPriority_);
}
void LayoutElement::OnEnable() { Dirty(); }
void LayoutElement::OnDisable() { Dirty(); }

}  // namespace engine::ui
