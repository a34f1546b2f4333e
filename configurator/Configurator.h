#pragma once
// Paint jobs of the selected car in the showroom: sorted into the ones the dealer stocks the model
// in and the others, and applied to every paint slot of the car.
#include <vector>

#include "catalogue/Car.h"
#include "catalogue/CarConfiguration.h"
#include "catalogue/StockData.h"
#include "platform/core/Component.h"

class Configurator : public engine::Component {
  ENGINE_COMPONENT(Configurator)
 public:
  using CarMaterial = Client::CarMaterial;
  using CarGroupData = Client::Models::Data::CarGroupData;

  // A car is selected.
  bool IsConfigurable() const { return isConfigurable_; }
  // The selected car's configuration (nullptr: none).
  Client::CarConfiguration* currentCfg() const { return currentCfg_.get(); }

  // Follows the selection: the selected car and its stock group (nullptr when it has none).
  void OnCarSelect(Client::Car* car, const CarGroupData* group);
  void OnCarDeselect();

  // The paint jobs of the selected car: `available` in the colours the group's stock cars have (in
  // the configuration's order, repeats kept), `other` the rest, each once. Without a group every
  // paint job is available; without a selected car both are empty.
  void GetMaterials(std::vector<CarMaterial>& available, std::vector<CarMaterial>& other) const;
  // Puts the paint job's material into every paint slot of the selected car.
  void SetPaintjob(const CarMaterial& cMat);

  void Awake() override;

 private:
  bool isConfigurable_ = false;
  engine::Ref<Client::CarConfiguration> currentCfg_;
  const CarGroupData* currentGroup_ = nullptr;
};
