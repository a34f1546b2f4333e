/*
 * Passes names, prices and colours on to the widgets, skipping references that are not set.
 */
#include "ui/CarInfoTag.h"

#include "platform/ui/Layout.h"
#include "ui/CarFigures.h"

void CarInfoTag::SetText(const std::string& _carName, int64_t _price, const std::string& _tag) {
  if (carName) carName->SetText(_carName);
  if (price) price->SetText(CarFigures::Price(_price));
  if (tag) tag->SetText(_tag);
  // New texts may need different room, so the layout is marked.
  if (auto* rt = GetComponent<engine::ui::RectTransform>()) engine::ui::LayoutRebuilder::MarkLayoutForRebuild(rt);
}

void IkonaVybavy::Set(engine::Color color) {
  if (text) text->SetColor(color);
  if (image) image->SetColor(color);
}
