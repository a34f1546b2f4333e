/*
 * Declares two components that hold references to their widgets and pass given values on to them.
 */
#pragma once
// Small pieces of the car panels: the summary tag (name, price, type) and an equipment icon.
#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"

class CarInfoTag : public engine::Component {
  ENGINE_COMPONENT(CarInfoTag)
 public:
  engine::Ref<engine::ui::Text> carName;
  engine::Ref<engine::ui::Text> price;
  engine::Ref<engine::ui::Text> tag;
  // The price comes as a plain number and is worded by CarFigures::Price.
  void SetText(const std::string& _carName, int64_t _price, const std::string& _tag);
  // The visitor gets each reference under its field name.
  void VisitFields(engine::Fields& f) override { f("carName", carName)("price", price)("tag", tag); }
};

class IkonaVybavy : public engine::Component {
  ENGINE_COMPONENT(IkonaVybavy)
 public:
  engine::Ref<engine::ui::Text> text;
  engine::Ref<engine::ui::Image> image;
  // One colour goes to both the text and the image.
  void Set(engine::Color color);
  void VisitFields(engine::Fields& f) override { f("text", text)("image", image); }
};
