/*
 * Keeps the selected car's configuration and stock group, and answers from them which paint jobs
 * to offer. OnCarSelect() and OnCarDeselect() set and clear that state; GetMaterials() and
 * SetPaintjob() do nothing useful without a configuration. Paint jobs are matched to stock by
 * human colour, so the stock cars' colour codes are converted first.
 */
#include "configurator/Configurator.h"

#include <algorithm>
#include <string>

#include "core/Hub.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/text/TextFormat.h"

using Client::Models::TC_Color;
using Client::Models::TC_ColorHuman;

void Configurator::Awake() { Base::InstanceManifest::Register(this); }

void Configurator::OnCarSelect(Client::Car* car, const CarGroupData* group) {
  currentCfg_.Reset(car ? car->CarConfiguration.get() : nullptr);
  // The car's own reference comes first; the component on its object is the fallback when that is
  // empty.
  if (!currentCfg_ && car) currentCfg_.Reset(car->GetComponent<Client::CarConfiguration>());
  // Only the pointer is kept, so the group has to outlive the selection.
  currentGroup_ = group;
  // Follows the car, not the configuration: a car without one still counts as configurable, while
  // currentCfg() returns nullptr.
  isConfigurable_ = car != nullptr;
}

void Configurator::OnCarDeselect() {
  isConfigurable_ = false;
  currentCfg_.Reset(nullptr);
  currentGroup_ = nullptr;
}

void Configurator::GetMaterials(std::vector<CarMaterial>& available, std::vector<CarMaterial>& other) const {
  available.clear();
  other.clear();
  const Client::CarConfiguration* cfg = currentCfg_.get();
  if (!cfg) return;
  if (!currentGroup_) {
    available = cfg->Materials;
    return;
  }
  std::vector<TC_ColorHuman> stockColors;
  for (const auto& car : currentGroup_->Car_Data) {
    TC_Color code = static_cast<TC_Color>(0);
    if (!Client::Models::TryParse(car.color_klic, code)) {
      engine::Log::Error("Unexpected color in Data: " + std::string(car.color_klic) + " (" + std::string(car.car_id) +
                         ")");
      // A code that can't be read is logged and set back to 0, so the car still adds a colour to
      // the list instead of being left out.
      code = static_cast<TC_Color>(0);
    }
    stockColors.push_back(Client::Models::TipCarsModels::ToHuman(code));
  }
  // One shared colour is enough. A paint job without colours never matches, and a group without
  // cars puts every paint job into other.
  auto stocked = [&](const CarMaterial& m) {
    return std::any_of(m.Colors.begin(), m.Colors.end(), [&](TC_ColorHuman c) {
      return std::find(stockColors.begin(), stockColors.end(), c) != stockColors.end();
    });
  };
  for (const auto& m : cfg->Materials)
    if (stocked(m)) available.push_back(m);
  for (const auto& m : cfg->Materials) {
    if (stocked(m)) continue;
    // Repeats are told by material and name together, so one material under two names is listed
    // twice. With red in stock, the paint jobs red, blue, blue give one available and one other.
    const bool listed = std::any_of(other.begin(), other.end(), [&](const CarMaterial& o) {
      return o.Material == m.Material && o.HumanName == m.HumanName;
    });
    if (!listed) other.push_back(m);
  }
  engine::Log::Info(engine::text::Format("[CFG] Paintjob ({0}): {1} available, {2} other", currentGroup_->fullName,
                                         available.size(), other.size()));
}

void Configurator::SetPaintjob(const CarMaterial& cMat) {
  std::string colors;
  for (size_t i = 0; i < cMat.Colors.size(); ++i) {
    if (i) colors += ", ";
    colors += std::string(Client::Models::ToString(cMat.Colors[i]));
  }
  // Logged before the configuration is tested, so the choice shows up even when no car is
  // selected. A paint job without a material is logged with an empty name.
  engine::Log::Info("[CFG] Paintjob: " + cMat.HumanName + " (" + (cMat.Material ? cMat.Material->name : std::string()) +
                    ") (" + colors + ")");
  const Client::CarConfiguration* cfg = currentCfg_.get();
  // Without a selected car there are no paint slots to act on.
  if (!cfg) return;
  // Slots outside a renderer's material list are skipped with a warning.
  cfg->ApplyMaterial(cMat.Material);
}
