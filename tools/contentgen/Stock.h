#pragma once
// The dealer's stock: model groups and cars with the provider's Czech fields, and the binder that
// ties groups to car-model bundles and cars to interior panoramas.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/contentgen/Cars.h"
#include "tools/contentgen/Rng.h"

namespace contentgen {

struct StockPhoto {
  std::string id;
  bool isMain;
  std::string lastUpdate;
  int view;
};

struct StockCar {
  std::string carId;
  const CarModel* model;
  const EngineOption* engine;
  std::string colorCode;
  std::string dateIn;
  int price, mileage;
  std::string kind, category;
  std::string shortDescription, longDescription;
  std::vector<StockPhoto> photos;
  bool drawPhotos;       // false: the photos are shared with a car that draws them
  std::string panorama;  // media id, or empty
  int panoramaRotation = 0;
};

struct StockGroup {
  const CarModel* model;
  std::string bundleId;  // empty for groups without a 3D model
  std::vector<StockCar> cars;
};

struct StockPlan {
  std::vector<StockGroup> groups;
};

// The demo stock has about sixty cars; `totalCars` other than that scales it for benchmarks.
constexpr int kDemoStockCars = 60;
StockPlan PlanStock(Rng rng, int totalCars);

std::string StockDocument(const StockPlan& plan, const std::string& typeModule);
std::string BinderDocument(const StockPlan& plan);

}  // namespace contentgen
