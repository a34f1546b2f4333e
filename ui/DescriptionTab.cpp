/*
 * Fills the description view from the selected variant when Show runs. Without a variant it only
 * switches to the panel for that case and leaves the old texts as they were. The figures are
 * formatted by CarFigures, the equipment flags colour the icons, and the link button gets a
 * listener for this car.
 */
#include "ui/DescriptionTab.h"

#include <algorithm>
#include <string>

#include "catalogue/Vocabulary.h"
#include "core/Hub.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/os/Browser.h"
#include "ui/CarFigures.h"
#include "ui/UIManager.h"

namespace {
void SetText(const engine::Ref<engine::ui::Text>& t, const std::string& s) {
  if (t) t->SetText(s);
}
}  // namespace

void DescriptionTab::Show() {
  auto* ui = Platform::P::UIManager();
  const auto* v = ui ? ui->selection.variant() : nullptr;
  if (fullContent) fullContent->SetActive(v != nullptr);
  if (noRefContent) noRefContent->SetActive(v == nullptr);
  if (!v) return;
  if (carInfo) carInfo->SetText(v->FullName(), CarFigures::WholeNumber(v->price), std::string(v->type_info));
  SetText(longDescription, std::string(v->longDescription) + "\r\n\r\n" + std::string(v->shortDescription));
  SetText(provoz, CarFigures::InService(v->date_in));
  SetText(tachometr, CarFigures::Kilometres(v->mileage));
  SetText(objem, CarFigures::EngineVolume(v->engine_volume));
  SetText(vykon, CarFigures::EnginePower(v->engine_power));
  SetText(palivo, CarFigures::Lower(v->fuel_text));
  SetText(karoserie, CarFigures::Lower(v->body_text));
  const std::vector<bool> flags = Client::Models::EquipmentDataHelper::GetIcons(v);
  // Flags and icons are paired by position, up to the shorter list: with 10 flags and 8 icons the
  // last two flags are not shown.
  for (size_t i = 0; i < std::min(flags.size(), ikony.size()); ++i)
    if (IkonaVybavy* icon = ikony[i].get()) icon->Set(flags[i] ? iconActiveColor : iconDisabledColor);
  if (engine::ui::Button* link = externalProfileLink.get()) {
    // Show may run many times; without this, one press would also open the pages of cars shown
    // earlier.
    link->onClick.RemoveAllListeners();
    const std::string site = UIManager::ProductWebsite;
    const std::string carId(v->car_id);
    // Site and id are captured by value, so the press does not depend on the variant still being
    // there.
    link->onClick.AddListener([site, carId] {
      auto address = CarFigures::ProfileAddress(site, carId);
      if (!address) {
        engine::Log::Warning("[UI] no dealer page for car \"" + carId + "\"");
        return;
      }
      engine::os::OpenURL(*address);
    });
  }
}

void DescriptionTab::VisitFields(engine::Fields& f) {
  f("carInfo", carInfo)("longDescription", longDescription)("provoz", provoz)("tachometr", tachometr)("objem", objem)(
      "vykon", vykon)("palivo", palivo)("karoserie", karoserie)("externalProfileLink", externalProfileLink)(
      "ikony", ikony)("iconActiveColor", iconActiveColor)("iconDisabledColor", iconDisabledColor)(
      "fullContent", fullContent)("noRefContent", noRefContent);
}
