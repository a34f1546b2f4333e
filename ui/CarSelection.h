#pragma once
// What the interface reads of the visitor's selection, and the few things it asks of the showroom
// world. The world keeps the selection and the panorama viewer; it hands these in when it starts.
#include <functional>
#include <string>

#include "catalogue/Car.h"
#include "catalogue/StockData.h"

struct CarSelection {
  using CarGroupData = Client::Models::Data::CarGroupData;
  using CarData = Client::Models::Data::CarData;

  std::function<Client::Car*()> CurrentCar;
  std::function<const CarGroupData*()> CurrentGroup;
  std::function<const CarData*()> CurrentVariant;
  std::function<void(const CarData*)> SelectVariant;
  // Fetches and shows a panorama: media name, turn in degrees, then success and failure.
  std::function<void(const std::string&, int, std::function<void()>, std::function<void()>)> ShowPanorama;
  std::function<void()> ExitPanorama;

  Client::Car* car() const { return CurrentCar ? CurrentCar() : nullptr; }
  const CarGroupData* group() const { return CurrentGroup ? CurrentGroup() : nullptr; }
  const CarData* variant() const { return CurrentVariant ? CurrentVariant() : nullptr; }
  void Select(const CarData* v) const {
    if (SelectVariant) SelectVariant(v);
  }
};
