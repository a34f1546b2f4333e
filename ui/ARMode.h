#pragma once
// The AR mode panel: while a car stands in AR, a colour list of all its paint jobs repaints it.
#include "platform/core/Event.h"
#include "ui/ColorConfigurator.h"
#include "ui/Page.h"

class ARMode : public Kit::UI::Page {
  ENGINE_COMPONENT(ARMode)
 public:
  engine::Ref<Kit::UI::ColorConfigurator> colorConfigurator;

  void Initialize() override;
  // Fills the colour list with the selected car's paint jobs.
  void ShowARMode();
  void ColorSelected(Kit::UI::ColorConfigButton* button);

  void OnDestroy() override;
  void VisitFields(engine::Fields& f) override;

 private:
  engine::EventToken colorToken_ = 0;
};
