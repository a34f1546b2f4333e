#pragma once
// A name-tag marker on a scene object: the text and kind of the floating tag shown there.
#include <string>

#include "catalogue/Manifest.h"
#include "platform/core/Component.h"

namespace Commons::Client {

class NameTag : public engine::Component {
  ENGINE_COMPONENT(NameTag)
 public:
  std::string Name;
  NameTagType Type = NameTagType::none;

  void VisitFields(engine::Fields& f) override { f("Name", Name)("Type", Type); }
};

}  // namespace Commons::Client
