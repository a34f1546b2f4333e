/*
 * Picks a paint job for a car by comparing the colours of its configuration with the colours in
 * stock. Both sides are compared as human colours, so each stock code is converted first. The
 * order of the stock list and the order of the configuration's materials both decide the result.
 */
#include "showroom/StockPaint.h"

#include <algorithm>
#include <vector>

#include "catalogue/CarConfiguration.h"
#include "catalogue/DataManager.h"
#include "catalogue/Vocabulary.h"
#include "core/Hub.h"
#include "platform/core/Log.h"

using Client::Models::TC_Color;
using Client::Models::TC_ColorHuman;

void PaintFromStock(engine::GameObject& car, const std::string& assetID) {
  const auto* config = car.GetComponent<Client::CarConfiguration>();
  if (!config) return;
  auto* data = Base::InstanceManifest::GetInstance<Client::DataManager>();
  const auto* group = data ? data->GetGroup(assetID) : nullptr;
  if (!group) return;

  // The colours this model is in stock in; a value that is no colour code counts as the first code.
  std::vector<TC_ColorHuman> available;
  // A stock car with an unreadable colour is logged but still counted, so the list has one entry
  // per stock car and may hold duplicates.
  for (const auto& stock : group->Car_Data) {
    TC_Color code = TC_Color::BE;
    if (!Client::Models::TryParse(std::string_view(stock.color_klic), code)) {
      engine::Log::Error("Unexpected color in Data: " + std::string(std::string_view(stock.color_klic)) + " (" +
                         std::string(std::string_view(stock.car_id)) + ")");
      // Set again because a failed parse may have changed the variable.
      code = TC_Color::BE;
    }
    available.push_back(Client::Models::TipCarsModels::ToHuman(code));
  }
  auto holds = [](const Client::CarMaterial& m, TC_ColorHuman c) {
    return std::find(m.Colors.begin(), m.Colors.end(), c) != m.Colors.end();
  };

  if (group->Car_Data.empty()) return;
  TC_Color first;
  // Stricter than the loop above: if the first stock car's colour cannot be read, the car keeps
  // the paint it has.
  if (!Client::Models::TryParse(std::string_view(group->Car_Data.front().color_klic), first)) return;
  const TC_ColorHuman target = Client::Models::TipCarsModels::ToHuman(first);

  for (const Client::CarMaterial& material : config->Materials) {
    const bool candidate =
        std::any_of(available.begin(), available.end(), [&](TC_ColorHuman c) { return holds(material, c); });
    if (!candidate || !holds(material, target)) continue;
    if (!material.Material) {
      engine::Log::Error("[CONTENT] paint job " + material.HumanName + " of " + assetID + " has no material");
      // The search ends here; a later paint job of the same colour is not tried in place of the
      // one lacking a material.
      return;
    }
    config->ApplyMaterial(material.Material);
    return;
  }
}
