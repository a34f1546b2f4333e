#pragma once
// The car models of the demo content: their proportions, how their bundles are built, and the
// paint jobs each offers.
#include <string>
#include <vector>

#include "tools/contentgen/Bundle.h"
#include "tools/contentgen/Rng.h"

namespace contentgen {

enum class BodyStyle { Sedan, Liftback, Hatchback, Estate, Suv, SuvCoupe, Coupe, Van };

struct EngineOption {
  std::string variant;   // trim and engine, as the stock provider writes it
  std::string typeInfo;  // short tag shown beside the name
  std::string fuel;
  int volume;  // ccm
  int power;   // kW
};

struct CarModel {
  std::string bundleId;
  std::string manufacturer;
  std::string model;
  std::string bodyText;
  BodyStyle style;
  float length, width, height, wheelbase, wheelRadius, clearance;
  std::string signatureColor;  // colour code the model is shown in before it is painted
  std::array<float, 3> rimColor;
  float rimMetallic;
  int spokes;
  int priceMin, priceMax;  // Kč without VAT
  std::vector<EngineOption> engines;

  std::string GroupName() const { return manufacturer + " " + model; }
};

// The ten models that have a 3D bundle, in showroom order.
const std::vector<CarModel>& CarModels();
// The configurable car of the configurator room.
const CarModel& ConfiguratorCarModel();
// Stock groups without a 3D model.
const std::vector<CarModel>& StocklessModels();

struct CarNodes {
  int root = -1;
  int suspension = -1;
  int body = -1;     // paint in slot 0, side and rear windows in slot 4
  int mirrors = -1;  // paint in slot 1
  int wheels = -1;   // parent of the wheel objects
  std::vector<int> wheelNodes;
};

// Builds a car under `parent` (or as the root when negative) at the given local position and yaw.
// The root carries the car's behaviour, its paint configuration and its colliders. With
// `configurable` the car gets the configurator's parts: ride height, window tint, paint types, three
// wheel sets and three rear spoilers (none, a lip, a wing).
CarNodes BuildCar(Bundle& bundle, const CarModel& model, int parent, Vec3 position, float yawDegrees, bool configurable,
                  Rng rng);

// A whole car bundle (kind "object", root named after the bundle id).
void WriteCarBundle(const CarModel& model, const std::filesystem::path& path, Rng rng);

// Curtain bundles that dress the placeholders of cars not yet downloaded.
struct CurtainSpec {
  std::string bundleId;
  std::array<float, 3> color;
  Vec3 size;
};
const std::vector<CurtainSpec>& Curtains();
void WriteCurtainBundle(const CurtainSpec& spec, const std::filesystem::path& path);

}  // namespace contentgen
