#pragma once
// The description of the selected variant: price, figures, equipment icons and the link to the
// dealer's page of the car.
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "ui/CarInfoTag.h"

class DescriptionTab : public engine::Component {
  ENGINE_COMPONENT(DescriptionTab)
 public:
  engine::Ref<CarInfoTag> carInfo;
  engine::Ref<engine::ui::Text> longDescription;
  engine::Ref<engine::ui::Text> provoz, tachometr, objem, vykon, palivo, karoserie;
  engine::Ref<engine::ui::Button> externalProfileLink;
  std::vector<engine::Ref<IkonaVybavy>> ikony;
  engine::Color iconActiveColor = engine::Color::white();
  engine::Color iconDisabledColor = engine::Color::gray();
  engine::Ref<engine::GameObject> fullContent;
  engine::Ref<engine::GameObject> noRefContent;

  // Fills the view from the selected variant (bound to the showing of the description tab).
  void Show();
  void VisitFields(engine::Fields& f) override;
};
