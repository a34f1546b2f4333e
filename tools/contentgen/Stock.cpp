/*
 * Plans a dealer's stock from a seeded generator and writes it out as two JSON documents.
 * PlanStock decides everything random: how many cars each model group gets, then each car's
 * colour, price, equipment, photos and panorama. StockDocument and BinderDocument only read the
 * finished plan, so both must be given the same one for their car ids and group names to agree.
 * The plan points into the model tables instead of copying them, so those tables must outlive it.
 */
#include "tools/contentgen/Stock.h"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "tools/contentgen/Vocabulary.h"

namespace contentgen {
namespace {

using json = nlohmann::ordered_json;

// Repeated codes act as weights: WB, CBM, SBM and EBM each stand twice among the 18 entries, so an
// even pick lands on them twice as often as on the others. Each code must also exist in
// StockColors().
const std::vector<std::string>& PopularColors() {
  static const std::vector<std::string> codes = {"WB",  "CB",  "CBM", "SBM", "SBM", "EBM", "EBM", "BBM", "RB",
                                                 "RBM", "WBM", "ECM", "BCM", "EDM", "GDM", "BDM", "CBM", "WB"};
  return codes;
}

// Gives midnight of the day, as in 2025-03-07T00:00:00. PlanStock cuts this text by position, the
// first 4 characters for the year and the first 11 for the date with its T, so the layout must
// stay fixed.
std::string Date(int year, int month, int day) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT00:00:00", year, month, day);
  return buf;
}

// The separator depends on the text so far, not on the position, so an empty list gives an empty
// string and empty leading parts leave no stray comma.
std::string Join(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) {
    if (!out.empty()) out += ", ";
    out += p;
  }
  return out;
}

}  // namespace

// Sizes the groups first, then fills them car by car. Each car draws from its own fork, labelled
// with its serial number, so an extra draw for one car does not shift the values of the next.
StockPlan PlanStock(Rng rng, int totalCars) {
  StockPlan plan;
  // Cars per group in the demo stock; larger stocks keep the proportions.
  const std::vector<int> modelledWeights = {7, 5, 5, 5, 4, 4, 4, 4, 3, 3};
  const std::vector<int> stocklessWeights = {3, 3, 2, 3, 3, 2};
  std::vector<int> weights;
  for (size_t i = 0; i < CarModels().size(); ++i) {
    plan.groups.push_back({&CarModels()[i], CarModels()[i].bundleId, {}});
    // The weights wrap round, so a model list longer than the weight list repeats the pattern.
    weights.push_back(modelledWeights[i % modelledWeights.size()]);
  }
  for (size_t i = 0; i < StocklessModels().size(); ++i) {
    plan.groups.push_back({&StocklessModels()[i], "", {}});
    weights.push_back(stocklessWeights[i % stocklessWeights.size()]);
  }
  int weightSum = 0;
  for (int w : weights) weightSum += w;
  std::vector<int> counts(weights.size(), 0);
  int assigned = 0;
  for (size_t g = 0; g < weights.size(); ++g) {
    // The division rounds down, but no group is left empty. One full run of both weight lists sums
    // to 44 + 16 = 60, so 60 cars reproduce the weights, while 100 cars give a group of weight 7
    // 100 * 7 / 60 = 11.
    counts[g] = std::max(1, totalCars * weights[g] / weightSum);
    assigned += counts[g];
  }
  // Cars lost to rounding go one each to the groups from the front, starting over at the end if
  // needed.
  for (size_t g = 0; assigned < totalCars; g = (g + 1) % counts.size(), ++assigned) ++counts[g];
  // The minimum of one can overshoot a small total, so cars are taken back from the last group
  // forwards. No group drops below one, so a total smaller than the number of groups still yields
  // one car per group.
  for (size_t g = counts.size(); assigned > totalCars && g-- > 0;)
    while (counts[g] > 1 && assigned > totalCars) --counts[g], --assigned;

  // Every equipment phrase appears in the demo stock at least once, spread over the cars.
  std::vector<std::string> featurePhrases;
  for (const auto& feature : EquipmentPhrases())
    for (const std::string& phrase : feature) featurePhrases.push_back(phrase);

  int serial = 0;
  int demoIndex = 0;
  std::vector<const StockCar*> demoCars;
  for (size_t g = 0; g < plan.groups.size(); ++g) {
    StockGroup& group = plan.groups[g];
    const CarModel& m = *group.model;
    for (int i = 0; i < counts[g]; ++i, ++serial) {
      Rng r = rng.Fork("car" + std::to_string(serial));
      StockCar car;
      // Ids cannot collide: the step of 17 is wider than the random offset of 0 to 16. Car 0 falls
      // in 4817000 to 4817016 and car 1 starts at 4817017.
      car.carId = std::to_string(4817000 + serial * 17 + r.Int(0, 16));
      car.model = &m;
      car.engine = &m.engines[size_t(r.Int(0, int(m.engines.size()) - 1))];
      if (i == 0 && !group.bundleId.empty())
        car.colorCode = m.signatureColor;  // the model's stock leader shows the bundle's own colour
      else if (r.Chance(0.15)) car.colorCode = StockColors()[size_t(r.Int(0, kColorCount - 1))].code;
      else car.colorCode = r.Pick(PopularColors());
      // Rolls 0 to 5 make a used car, 6 and 7 a demonstration car, 8 and 9 a new one. Days stop at
      // 28 below so that every month is valid.
      const int roll = r.Int(0, 9);
      car.kind = roll < 6 ? "ojeté" : (roll < 8 ? "předváděcí" : "nové");
      car.category = m.style == BodyStyle::Van ? "užitkové" : "osobní";
      if (car.kind == "nové") {
        car.dateIn = Date(2025, r.Int(1, 6), r.Int(1, 28));
        car.mileage = r.Int(1, 9) * 5;
      } else if (car.kind == "předváděcí") {
        car.dateIn = Date(2024, r.Int(1, 12), r.Int(1, 28));
        car.mileage = r.Int(20, 90) * 100;
      } else {
        const int year = r.Int(2016, 2023);
        car.dateIn = Date(year, r.Int(1, 12), r.Int(1, 28));
        car.mileage = std::max(5000, (2025 - year) * r.Int(90, 260) * 100);
      }
      // Only used cars lose value with age: one from 2016 has age 9 / 9 = 1 and loses the full 45
      // percent. This reads the year back from dateIn, which must be set by now.
      const double age = car.kind == "ojeté" ? (2025 - std::stoi(car.dateIn.substr(0, 4))) / 9.0 : 0.0;
      const double price = m.priceMin + (m.priceMax - m.priceMin) * r.Unit();
      // Cuts to whole thousands and adds 900, so 1,234,567 becomes 1,234,900.
      car.price = int(price * (1.0 - 0.45 * age) / 1000.0) * 1000 + 900;

      // Equipment: a few plain items, a few features, and this car's share of every phrase.
      std::vector<std::string> shortItems = {r.Chance(0.5) ? "1. majitel" : "servisní knížka", "nehavarováno"};
      std::vector<std::string> longItems;
      std::vector<std::string> plain = PlainEquipment();
      r.Shuffle(plain);
      // The limit is drawn afresh at each test, so at least four and at most eight items go in.
      // Drawing it once before the loop would change all later draws of the car.
      for (int k = 0; k < r.Int(4, 8); ++k) longItems.push_back(plain[size_t(k)]);
      for (int k = 0; k < r.Int(1, 3); ++k) {
        const auto& feature = EquipmentPhrases()[size_t(r.Int(0, int(EquipmentPhrases().size()) - 1))];
        longItems.push_back(r.Pick(feature));
      }
      // Car d takes phrases d, d + 30 and so on, so any 30 successive cars from the start cover
      // the whole list. Car 3 takes phrases 3 and 33; odd numbers go to the short text, even ones
      // to the long.
      if (demoIndex < kDemoStockCars)
        for (size_t p = size_t(demoIndex); p < featurePhrases.size(); p += kDemoStockCars / 2)
          (p % 2 ? shortItems : longItems).push_back(featurePhrases[p]);
      if (r.Chance(0.3)) shortItems.push_back("záruka 12 měsíců");
      r.Shuffle(longItems);
      car.shortDescription = Join(shortItems);
      car.longDescription = Join(longItems);

      // Photos: the demo cars draw their own; a large stock shares the demo cars' pictures.
      car.drawPhotos = demoIndex < kDemoStockCars;
      if (car.drawPhotos) {
        int photoCount = r.Int(2, 6);
        if (serial == 0) photoCount = 10;  // more photos than the gallery shows
        if (serial == 9 || serial == 47) photoCount = 0;
        const int main = serial == 23 ? -1 : 0;  // one car has photos but none marked main
        for (int k = 0; k < photoCount; ++k)
          car.photos.push_back(
              {"p" + car.carId + "_" + std::to_string(k + 1), k == main,
               Date(2025, r.Int(1, 6), r.Int(1, 28)).substr(0, 11) + "10:" + std::to_string(10 + k) + ":00",
               k == 0 ? 1 : (k % 4)});
        // Only groups with a bundle get panoramas: the leader unrotated, and in every third group
        // also the third car, turned by -90, 0, 90 or 180 degrees.
        if (!group.bundleId.empty() && (i == 0 || (i == 2 && g % 3 == 0))) {
          car.panorama = "pano_" + car.carId;
          car.panoramaRotation = (i == 0) ? 0 : 90 * r.Int(-1, 2);
        }
      } else if (!demoCars.empty()) {
        // Copies the list with the donor's photo ids, going round the donors by serial number.
        // While no donor is listed the car keeps an empty list.
        car.photos = demoCars[size_t(serial) % demoCars.size()]->photos;
      }
      // A modelless group carries one car whose colour the provider left out.
      if (group.bundleId.empty() && g == CarModels().size() + 1 && i == 1) car.colorCode = "";
      group.cars.push_back(car);
      ++demoIndex;
    }
    // Pointers are taken only once the group is full, because a growing vector could move its cars
    // and leave them dangling.
    if (demoCars.size() < size_t(kDemoStockCars))
      for (const StockCar& c : group.cars)
        if (c.drawPhotos && !c.photos.empty()) demoCars.push_back(&c);
  }
  return plan;
}

// Writes the outer object by hand and serialises one group at a time, so the whole stock never
// sits in one JSON tree. Up to 1000 cars are indented; larger stocks are compact.
std::string StockDocument(const StockPlan& plan, const std::string& typeModule) {
  size_t cars = 0;
  for (const StockGroup& g : plan.groups) cars += g.cars.size();
  const int indent = cars <= 1000 ? 2 : -1;
  std::string out = indent > 0 ? "{\n  \"$type\": " : "{\"$type\":";
  out += json("Client.Models.Data.ShowroomCarData, " + typeModule).dump();
  out += indent > 0 ? ",\n  \"Car_Group_Data\": [" : ",\"Car_Group_Data\":[";
  for (size_t gi = 0; gi < plan.groups.size(); ++gi) {
    const StockGroup& g = plan.groups[gi];
    json group = {{"fullName", g.model->GroupName()}, {"brand", g.model->manufacturer}, {"Car_Data", json::array()}};
    for (const StockCar& c : g.cars) {
      json photos = json::array();
      for (const StockPhoto& p : c.photos)
        photos.push_back({{"ID", p.id}, {"IsMain", p.isMain}, {"LastUpdate", p.lastUpdate}});
      // Price, mileage and engine figures go out as strings, while IsMain stays a boolean. The
      // ordered JSON type keeps the fields in this sequence.
      group["Car_Data"].push_back({{"car_id", c.carId},
                                   {"date_in", c.dateIn},
                                   {"price", std::to_string(c.price)},
                                   {"engine_volume", std::to_string(c.engine->volume)},
                                   {"engine_power", std::to_string(c.engine->power)},
                                   {"mileage", std::to_string(c.mileage)},
                                   {"category", c.category},
                                   {"kind", c.kind},
                                   {"color_klic", c.colorCode},
                                   {"fuel_text", c.engine->fuel},
                                   {"body_text", c.model->bodyText},
                                   {"type_info", c.engine->typeInfo},
                                   {"manufacturer", c.model->manufacturer},
                                   {"model", c.model->model},
                                   {"variant", c.engine->variant},
                                   {"shortDescription", c.shortDescription},
                                   {"longDescription", c.longDescription},
                                   {"photos", photos}});
    }
    if (gi) out += ",";
    if (indent > 0) {
      // indent the group one level deeper than the document's members
      std::string text = group.dump(indent);
      std::string shifted = "\n    ";
      // Raw newlines here come only from the indentation, since dump() escapes those inside
      // strings, so the shift cannot alter a value.
      for (char ch : text) {
        shifted += ch;
        if (ch == '\n') shifted += "    ";
      }
      out += shifted;
    } else {
      out += group.dump();
    }
  }
  out += indent > 0 ? "\n  ]\n}\n" : "]}";
  return out;
}

// Groups without a bundle and cars without a panorama are left out. Each car with a panorama is
// entered twice, as a bare name and as a name with its rotation. The maps start as objects, so
// empty ones print as {} and not null.
std::string BinderDocument(const StockPlan& plan) {
  json assets = json::object(), car360 = json::object(), updated = json::object();
  for (const StockGroup& g : plan.groups) {
    if (!g.bundleId.empty()) assets[g.model->GroupName()] = g.bundleId;
    for (const StockCar& c : g.cars) {
      if (c.panorama.empty()) continue;
      car360[c.carId] = c.panorama;
      updated[c.carId] = {{"Name", c.panorama}, {"Rotace", c.panoramaRotation}};
    }
  }
  return json{{"assetBundles", assets}, {"car360", car360}, {"car360Updated", updated}}.dump(2) + "\n";
}

}  // namespace contentgen
