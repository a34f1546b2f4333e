#pragma once
// A page that belongs to the showroom it was opened in (the way out of a car's interior, say):
// leaving the showroom hides it at once, whatever closed what it stood over.
#include "platform/core/Event.h"
#include "ui/Page.h"

namespace Kit::UI {

class HideOnMapExit : public engine::Component {
  ENGINE_COMPONENT(HideOnMapExit)
 public:
  engine::Ref<Page> page;

  void Start() override;
  void OnDestroy() override;
  void VisitFields(engine::Fields& f) override { f("page", page); }

 private:
  engine::EventToken token_ = 0;
};

}  // namespace Kit::UI
