/*
 * Fills the AR panel's colour list and turns its taps into paint changes. The preShow event runs
 * ShowARMode, which passes the selected car's materials to the list; a tapped button comes back
 * through OnColorButton to ColorSelected, which hands its material to the configurator. Where a
 * lookup on that path gives null, the step is skipped.
 */
#include "ui/ARMode.h"

#include "catalogue/Car.h"
#include "configurator/Configurator.h"
#include "core/Hub.h"
#include "platform/core/Log.h"
#include "ui/UIManager.h"

void ARMode::Initialize() {
  Page::Initialize();
  engine::Ref<ARMode> self(this);
  if (auto* colors = colorConfigurator.get())
    colorToken_ = colors->OnColorButton.Add([self](Kit::UI::ColorConfigButton* button) {
      if (self) self->ColorSelected(button);
    });
  preShow.Add([this] { ShowARMode(); });
}

void ARMode::OnDestroy() {
  if (auto* colors = colorConfigurator.get()) colors->OnColorButton.Remove(colorToken_);
}

void ARMode::ShowARMode() {
  auto* ui = Base::InstanceManifest::GetInstance<UIManager>();
  // A missing manager and an empty selection take the same way out, and the list keeps its earlier
  // colours.
  Client::Car* car = ui ? ui->selection.car() : nullptr;
  if (!car) {
    engine::Log::Info("[UI] no car selected");
    return;
  }
  // A car model without its paint record has no paint jobs to offer: the list stays as it was.
  const Client::CarConfiguration* configuration = car->CarConfiguration.get();
  if (!configuration) {
    engine::Log::Warning("[UI] the car " + car->ID() + " has no paint configuration");
    return;
  }
  if (auto* colors = colorConfigurator.get()) colors->GenerateColors(configuration->Materials);
}

void ARMode::ColorSelected(Kit::UI::ColorConfigButton* button) {
  if (!button) return;
  if (auto* cfg = Platform::P::Configurator()) cfg->SetPaintjob(button->CarMaterial());
}

void ARMode::VisitFields(engine::Fields& f) {
  Page::VisitFields(f);
  f("colorConfigurator", colorConfigurator);
}
