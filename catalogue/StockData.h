#pragma once
// The dealer's stock as the backend publishes it (one record per car, grouped into model groups)
// and the binder that ties model groups to 3D car models and cars to interior panoramas.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/Vocabulary.h"
#include "platform/core/json/Json.h"

namespace Client::Models::Data {

struct Photo {
  std::string ID;  // media id of the full-size image
  bool IsMain = false;
  std::string LastUpdate;

  // Media id of the thumbnail.
  std::string ID_Thumbnail() const { return "thumb_" + ID; }
};

// One car for sale, with the provider's field names. Numbers come as text.
struct CarData {
  std::string car_id;
  std::string date_in;
  std::string price;
  std::string engine_volume;
  std::string engine_power;
  std::string mileage;
  std::string category;
  std::string kind;
  std::string color_klic;
  std::string fuel_text;
  std::string body_text;
  std::string type_info;
  std::string manufacturer;
  std::string model;
  std::string variant;
  std::string shortDescription;
  std::string longDescription;
  std::vector<Photo> photos;

  // manufacturer + " " + model + " " + variant.
  std::string FullName() const;
  // manufacturer + " " + model.
  std::string GroupName() const;
  // The first photo marked main, or nullptr.
  const Photo* MainPhoto() const;
  // Reads color_klic as a colour code. False (and WB) when it is not one.
  bool ParaseColor(TC_Color& color) const;
};

// One model group; its first car is the default variant.
struct CarGroupData {
  std::string fullName;
  std::string brand;
  std::vector<CarData> Car_Data;
};

// The stock document.
struct ShowroomCarData {
  std::vector<CarGroupData> Car_Group_Data;
};

// An interior panorama.
struct Car360 {
  std::string Name;     // media id of the equirectangular image
  int32_t Rotace = 0;   // horizontal rotation offset in degrees
};

// The binder document.
struct CarBinder {
  std::map<std::string, std::string, std::less<>> assetBundles;  // group fullName -> bundle id
  std::map<std::string, std::string, std::less<>> car360;
  std::map<std::string, Car360, std::less<>> car360Updated;     // car_id -> panorama
};

// Reading the two documents. Refusals are logged; `out` changes only on Ok.
engine::json::Status ReadShowroomCarData(std::string_view text, ShowroomCarData& out);
engine::json::Status ReadCarBinder(std::string_view text, CarBinder& out);
// The record types the stock and binder documents may name in "$type".
const engine::json::TypeRegistry& StockTypes();

}  // namespace Client::Models::Data
