/*
 * Builds the JSON texts that describe the showrooms: one manifest per showroom, a directory of all
 * showrooms, the remote configuration and the passcode list. ShowroomCars is the shared source of
 * which cars belong where; ShowroomManifest pairs that list by index with the places of the room,
 * and ShowroomDirectory writes only the bundle ids. The ordered JSON type keeps keys in the order
 * they are written here, so reordering them changes the output. Each document ends with a newline.
 */
#include "tools/contentgen/Manifests.h"

#include <map>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "tools/contentgen/Bundle.h"
#include "tools/contentgen/Cars.h"
#include "tools/contentgen/Environments.h"

namespace contentgen {
namespace {

using json = nlohmann::ordered_json;

// Linear search by bundle id. An unknown id throws, so a typing error in the car table stops the
// generation instead of leaving a car out.
const CarModel& ModelById(const std::string& id) {
  for (const CarModel& m : CarModels())
    if (m.bundleId == id) return m;
  throw std::out_of_range("no car model " + id);
}

json Vector(float x, float y, float z) { return json{{"x", Clean(x)}, {"y", Clean(y)}, {"z", Clean(z)}}; }

}  // namespace

// The position in the list matters: entry i stands on place i of the room, and entry 0 also gets
// the label in ShowroomManifest. An unknown showroom throws std::out_of_range from at(), while
// showroom_asp is known and simply has no cars.
std::vector<ManifestCar> ShowroomCars(const std::string& showroomId) {
  static const std::map<std::string, std::vector<ManifestCar>> cars = {
      {"showroom_main",
       {{"car_skoda_octavia", true, "curtain_silver"},
        {"car_skoda_kodiaq", true, "curtain_large"},
        {"car_skoda_fabia", true, "curtain_silver"},  // faces the entrance view
        {"car_vw_golf", false, "curtain_midnight"},
        {"car_vw_passat", false, "curtain_midnight"},
        {"car_hyundai_tucson", false, "curtain_large"},
        {"car_toyota_corolla", false, "curtain_silver"},
        {"car_bmw_x5", false, "curtain_large"},
        {"car_porsche_911", false, "curtain_midnight"},
        {"car_ford_transit", false, "curtain_large"}}},
      {"showroom_city",
       {{"car_skoda_fabia", true, "curtain_silver"},
        {"car_toyota_corolla", false, "curtain_midnight"},
        {"car_hyundai_tucson", false, "curtain_large"},
        {"car_vw_passat", true, "curtain_silver"}}},
      {"showroom_eko",
       {{"car_vw_golf", true, "curtain_silver"},
        {"car_toyota_corolla", false, "curtain_midnight"},
        {"car_hyundai_tucson", true, "curtain_large"}}},
      {"showroom_vip", {{"car_bmw_x5", true, "curtain_large"}, {"car_porsche_911", true, "curtain_midnight"}}},
      {"showroom_asp", {}},
  };
  return cars.at(showroomId);
}

std::string ShowroomManifest(const std::string& showroomId, const std::string& typeModule) {
  const ShowroomSpec& room = ShowroomById(showroomId);
  const std::string ns = "Client.Models.Objects.";
  // Joins namespace, record and module, so "CarComponent" becomes
  // "Client.Models.Objects.CarComponent, " followed by typeModule.
  auto type = [&](const std::string& record) { return ns + record + ", " + typeModule; };
  const std::vector<ManifestCar> cars = ShowroomCars(showroomId);
  // An explicit array is needed because a default json value is null; a showroom without cars
  // would otherwise write null instead of [].
  json objects = json::array();
  // Stops at the shorter list: surplus cars are left out and surplus places stay empty.
  for (size_t i = 0; i < cars.size() && i < room.places.size(); ++i) {
    const CarModel& m = ModelById(cars[i].bundleId);
    const CarPlace& place = room.places[i];
    json components = json::array();
    components.push_back({{"$type", type("CarComponent")},
                          {"IsVipOnly", room.kind == ShowroomKind::VIP},
                          {"DownloadImidiate", cars[i].immediate},
                          {"CurtainTextureID", ""},
                          {"CurtainAssetID", cars[i].curtain},
                          {"HumanName", m.GroupName()},
                          {"carYPos", Clean(m.height + 0.3f)}});
    if (i == 0)
      components.push_back(
          {{"$type", type("LabelComponent")}, {"Title", "Novinka"}, {"Text", m.GroupName() + " – nová generace"}});
    objects.push_back({{"ID", m.bundleId},
                       {"Orientation",
                        {{"$type", type("OrientationComponent")},
                         {"Position", Vector(place.position.x, place.position.y, place.position.z)},
                         {"Rotation", Vector(0, place.yaw, 0)},
                         {"Scale", Vector(1, 1, 1)}}},
                       {"Metadata", {{"$type", type("MetadataComponent")}, {"ObjectType", 1}}},
                       {"Components", components}});
  }
  json manifest = {{"$type", type("ShowroomManifest")},
                   {"Type", int(room.kind)},
                   {"Envrionment", room.environment},
                   {"Objects", objects}};
  // Two-space indentation keeps the document readable and easy to compare.
  return manifest.dump(2) + "\n";
}

// Every id from Showrooms() needs an entry in the table of ShowroomCars, even an empty one, or
// this throws. The whole car list is written here, without the limit by places that the manifest
// applies.
std::string ShowroomDirectory() {
  json rooms = json::array();
  for (const ShowroomSpec& room : Showrooms()) {
    json assets = json::array();
    for (const ManifestCar& c : ShowroomCars(room.id)) assets.push_back(c.bundleId);
    rooms.push_back({{"ShowroomID", room.id}, {"Assets", assets}});
  }
  return json{{"Showrooms", rooms}}.dump(2) + "\n";
}

std::string RemoteConfigDocument(const RemoteConfig& c) {
  return json{{"ServerIP", c.serverIp},
              {"ShowroomID", c.showroomId},
              {"CompanyID", c.companyId},
              {"AndroidVersion", c.androidVersion},
              {"IOSVersion", c.iosVersion}}
             .dump(2) +
         "\n";
}

// An empty list still gives a codes key, holding an empty array.
std::string PasscodesDocument(const std::vector<std::string>& codes) { return json{{"codes", codes}}.dump(2) + "\n"; }

}  // namespace contentgen
