/*
 * Fills stock and binder records from JSON and derives names, main photo and paint colour from a
 * car. Each Record specialisation pairs JSON member names with fields, StockTypes gathers the
 * record types, and the two readers hand both to ReadDocument. Cars and photos hold Text that
 * lives in a separate buffer, so the stock reader also has to pass that buffer on to the record;
 * the binder needs none.
 */
#include "catalogue/StockData.h"

namespace Client::Models::Data {

std::string CarData::FullName() const {
  std::string s;
  // The 2 is for the two blanks. Empty parts keep their blank: "A", "B" and an empty variant give
  // "A B " with one at the end.
  s.reserve(manufacturer.size() + model.size() + variant.size() + 2);
  s.append(manufacturer).append(" ").append(model).append(" ").append(variant);
  return s;
}

std::string CarData::GroupName() const {
  std::string s;
  s.reserve(manufacturer.size() + model.size() + 1);
  s.append(manufacturer).append(" ").append(model);
  return s;
}

const Photo* CarData::MainPhoto() const {
  for (const auto& p : photos) {
    // The result points into photos, so it is valid only until that vector changes or the car goes
    // away.
    if (p.IsMain) return &p;
  }
  return nullptr;
}

bool CarData::ParaseColor(TC_Color& color) const {
  // The fallback is set first, so a caller that ignores the result still has a defined colour.
  // TryParse writes to parsed only on success, which is why parsed is read only after the check.
  color = TC_Color::WB;
  TC_Color parsed;
  if (!TryParse(color_klic, parsed)) return false;
  color = parsed;
  return true;
}

}  // namespace Client::Models::Data

namespace engine::json {
using namespace Client::Models::Data;

// The Record specialisations must stand before StockTypes and the readers, whose code instantiates
// them.
template <>
struct Record<Photo> {
  static constexpr std::string_view type = "Client.Models.Data.Photo";
  static void Describe(Members<Photo>& m) {
    m("ID", &Photo::ID)("IsMain", &Photo::IsMain)("LastUpdate", &Photo::LastUpdate);
  }
};

template <>
struct Record<CarData> {
  static constexpr std::string_view type = "Client.Models.Data.CarData";
  static void Describe(Members<CarData>& m) {
    m("car_id", &CarData::car_id)("date_in", &CarData::date_in)("price", &CarData::price)(
        "engine_volume", &CarData::engine_volume)("engine_power", &CarData::engine_power)("mileage", &CarData::mileage)(
        "category", &CarData::category)("kind", &CarData::kind)("color_klic", &CarData::color_klic)(
        "fuel_text", &CarData::fuel_text)("body_text", &CarData::body_text)("type_info", &CarData::type_info)(
        "manufacturer", &CarData::manufacturer)("model", &CarData::model)("variant", &CarData::variant)(
        "shortDescription", &CarData::shortDescription)("longDescription", &CarData::longDescription)("photos",
                                                                                                      &CarData::photos);
  }
};

template <>
struct Record<CarGroupData> {
  static constexpr std::string_view type = "Client.Models.Data.CarGroupData";
  static void Describe(Members<CarGroupData>& m) {
    m("fullName", &CarGroupData::fullName)("brand", &CarGroupData::brand)("Car_Data", &CarGroupData::Car_Data);
  }
};

template <>
struct Record<ShowroomCarData> {
  static constexpr std::string_view type = "Client.Models.Data.ShowroomCarData";
  static void Describe(Members<ShowroomCarData>& m) { m("Car_Group_Data", &ShowroomCarData::Car_Group_Data); }
};

template <>
struct Record<Car360> {
  static constexpr std::string_view type = "Client.Models.Data.Car360";
  static void Describe(Members<Car360>& m) { m("Name", &Car360::Name)("Rotace", &Car360::Rotace); }
};

template <>
struct Record<CarBinder> {
  static constexpr std::string_view type = "Client.Models.Data.CarBinder";
  static void Describe(Members<CarBinder>& m) {
    m("assetBundles", &CarBinder::assetBundles)("car360", &CarBinder::car360)("car360Updated",
                                                                              &CarBinder::car360Updated);
  }
};

}  // namespace engine::json

namespace Client::Models::Data {

const engine::json::TypeRegistry& StockTypes() {
  static const engine::json::TypeRegistry types = [] {
    engine::json::TypeRegistry t;
    // A new record type needs its own Record above and an Add here. The registry is a function
    // static, built on the first call, so the pointer the readers put into their options stays
    // valid.
    t.Add<ShowroomCarData>().Add<CarGroupData>().Add<CarData>().Add<Photo>().Add<CarBinder>().Add<Car360>();
    return t;
  }();
  return types;
}

engine::json::Status ReadShowroomCarData(std::string_view text, ShowroomCarData& out) {
  // Each read fills a new buffer, so the texts out already refers to are not touched while
  // parsing.
  auto texts = std::make_shared<engine::json::TextBuffer>();
  // Cars read before into the same record keep their texts.
  texts->Hold(out.texts);
  engine::json::Options options;
  options.document = "stock document";
  options.types = &StockTypes();
  options.texts = texts.get();
  const engine::json::Status s = engine::json::ReadDocument(text, out, options);
  // Only a successful read hands the new buffer to out. On any other status it is released on
  // return, and out keeps its old cars together with their old buffer.
  if (s == engine::json::Status::Ok) out.texts = std::move(texts);
  return s;
}

engine::json::Status ReadCarBinder(std::string_view text, CarBinder& out) {
  // The binder's maps own their strings, so no text buffer is passed.
  engine::json::Options options;
  options.document = "binder";
  options.types = &StockTypes();
  return engine::json::ReadDocument(text, out, options);
}

}  // namespace Client::Models::Data
