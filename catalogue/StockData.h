#pragma once
// The dealer's stock as the backend publishes it (one record per car, grouped into model groups)
// and the binder that ties model groups to 3D car models and cars to interior panoramas.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/Vocabulary.h"
#include "platform/json/Json.h"

namespace Client::Models::Data {

// The texts of photos and cars are kept in the text buffer of the stock document they were read
// into (ShowroomCarData::texts) and are valid as long as that document.
using engine::json::Text;

struct Photo {
  Text ID;  // media id of the full-size image
  bool IsMain = false;
  Text LastUpdate;

  // Media id of the thumbnail.
  std::string ID_Thumbnail() const { return std::string("thumb_").append(ID); }
};

// One car for sale, with the provider's field names. Numbers come as text.
struct CarData {
  Text car_id;
  Text date_in;
  Text price;
  Text engine_volume;
  Text engine_power;
  Text mileage;
  Text category;
  Text kind;
  Text color_klic;
  Text fuel_text;
  Text body_text;
  Text type_info;
  Text manufacturer;
  Text model;
  Text variant;
  Text shortDescription;
  Text longDescription;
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
  // Holds the texts of the cars and photos (of every read into this record).
  std::shared_ptr<const engine::json::TextBuffer> texts;
};

// An interior panorama.
struct Car360 {
  std::string Name;    // media id of the equirectangular image
  int32_t Rotace = 0;  // horizontal rotation offset in degrees
};

// The binder document.
struct CarBinder {
  std::map<std::string, std::string, std::less<>> assetBundles;  // group fullName -> bundle id
  std::map<std::string, std::string, std::less<>> car360;
  std::map<std::string, Car360, std::less<>> car360Updated;  // car_id -> panorama
};

// Reading the two documents. Refusals are logged; `out` changes only on Ok.
engine::json::Status ReadShowroomCarData(std::string_view text, ShowroomCarData& out);
engine::json::Status ReadCarBinder(std::string_view text, CarBinder& out);
// The record types the stock and binder documents may name in "$type".
const engine::json::TypeRegistry& StockTypes();

}  // namespace Client::Models::Data
