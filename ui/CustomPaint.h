#pragma once
// The selected car in a colour of the visitor's own choosing: the colour picker's colour tints a
// copy of the paint the car wears, which takes the place of that paint in the car's paint slots.
// Picking a paint job or a variant afterwards puts a stock paint back; the next change of the
// picker copies that one.
#include <memory>

#include "catalogue/Car.h"
#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "ui/ColorPicker.h"

namespace Kit::UI {

class CustomPaint : public engine::Component {
  ENGINE_COMPONENT(CustomPaint)
 public:
  static inline const std::string PaintName = "Custom";

  engine::Ref<ColorPicker> picker;

  void Start() override;
  void OnDestroy() override;
  // Tints the selected car (bound to the picker's colour).
  void Apply(const engine::Color& color);
  void VisitFields(engine::Fields& f) override { f("picker", picker); }

 private:
  // True when the car's first paint slot still holds the tinted copy.
  bool Worn(const Client::Car& car) const;
  engine::Ref<Client::Car> car_;
  std::shared_ptr<engine::Material> paint_;
  engine::EventToken token_ = 0;
};

}  // namespace Kit::UI
