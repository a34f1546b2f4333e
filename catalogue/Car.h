#pragma once
// The behaviour on the root of a spawned car model: it makes the car selectable and links the 3D
// model to the manifest object that placed it.
#include <string>

#include "catalogue/CarConfiguration.h"
#include "catalogue/Manifest.h"
#include "interaction/Interactable.h"

namespace Client {

class Car : public Kit::Interactions::Selectable {
  ENGINE_COMPONENT(Car)
 public:
  // The model's paint and part references (authored on the same object).
  engine::Ref<::Client::CarConfiguration> CarConfiguration;
  // The manifest object that placed this car; set when the car arrives in a showroom.
  Models::Objects::ShowroomObject ObjectData;

  // The car model's content-bundle id, from the manifest object.
  const std::string& ID() const { return ObjectData.ID; }

  void VisitFields(engine::Fields& f) override {
    Selectable::VisitFields(f);
    f("CarConfiguration", CarConfiguration);
  }
};

}  // namespace Client
