#include "catalogue/CarStore.h"

#include "platform/core/Log.h"

namespace Client {

using engine::json::Status;

bool CarStore::ReadBinder(std::string_view text) {
  Models::Data::CarBinder read;
  Status s = Models::Data::ReadCarBinder(text, read);
  if (s != Status::Ok) {
    // A null binder binds nothing and is as unusable as one that does not parse.
    engine::Log::Error("[DATA] binder can't be read");
    return false;
  }
  binder_ = std::move(read);
  hasBinder_ = true;
  engine::Log::Infof("[DATA] Binder| Assets: {}, 360: {}\n{}", binder_.assetBundles.size(), binder_.car360.size(),
                     text);
  return true;
}

CarStore::StockRead CarStore::ReadStock(std::string_view text) {
  Models::Data::ShowroomCarData read;
  Status s = Models::Data::ReadShowroomCarData(text, read);
  if (s == Status::Null) {
    engine::Log::Error("[DATA] showroomData are null");
    return StockRead::Null;
  }
  if (s == Status::Refused) {
    engine::Log::Error("[DATA] stock document can't be read");
    return StockRead::Failed;
  }
  ClearIndexes();
  stock_ = std::move(read);
  hasStock_ = true;
  if (!BuildIndexes()) return StockRead::Failed;
  engine::Log::Infof("[DATA] unique groups: {}, asset groups: {}", groups.size(), assetGroups.size());
  return StockRead::Indexed;
}

void CarStore::ClearIndexes() {
  groups.Clear();
  structuredAllCars.Clear();
  assetGroups.Clear();
  brands.Clear();
  allCars.Clear();
}

namespace {
void RepeatedKey(std::string_view index, std::string_view key) {
  engine::Log::Errorf("[DATA] {} repeats the key \"{}\"; the stock is read up to it", index, key);
}
}  // namespace

bool CarStore::BuildIndexes() {
  // Each index is built aside and kept only when complete: a repeated key stops the reading with
  // the earlier indexes in place and this one and the later ones empty.
  size_t carCount = 0;
  for (const auto& g : stock_.Car_Group_Data) carCount += g.Car_Data.size();
  {
    OrderedIndex<const CarGroupData*> index;
    index.Reserve(stock_.Car_Group_Data.size());
    for (const auto& g : stock_.Car_Group_Data) {
      if (!index.Add(g.fullName, &g)) return RepeatedKey("groups", g.fullName), false;
    }
    groups = std::move(index);
  }
  {
    OrderedIndex<std::vector<const CarGroupData*>> index;
    for (const CarGroupData* g : groups.Values()) {
      if (g->Car_Data.empty()) {
        // A group without cars has no make to be listed under.
        engine::Log::Warningf("[DATA] group {} has no cars", g->fullName);
        continue;
      }
      index.At(g->Car_Data.front().manufacturer).push_back(g);
    }
    structuredAllCars = std::move(index);
  }
  {
    OrderedIndex<const CarGroupData*> index;
    for (const auto& g : stock_.Car_Group_Data) {
      auto bound = binder_.assetBundles.find(g.fullName);
      if (bound == binder_.assetBundles.end()) continue;
      if (!index.Add(bound->second, &g)) return RepeatedKey("assetGroups", bound->second), false;
    }
    assetGroups = std::move(index);
  }
  {
    // brands, then allCars. Both are built in one walk over the cars, which is what the building
    // costs (the records are large and no longer in cache); brands is complete even when allCars
    // stops at a repeated key, as when built one after the other.
    OrderedIndex<std::vector<const CarData*>> makes;
    OrderedIndex<const CarData*> cars;
    cars.Reserve(carCount);
    const CarData* repeated = nullptr;
    // Cars of one make mostly come together: the list of the previous car's make is reused.
    const Models::Data::Text* make = nullptr;
    std::vector<const CarData*>* ofMake = nullptr;
    // The texts a car is indexed by lie elsewhere than its record, where the processor does not
    // foresee the reads: those of a car a few ahead are fetched while this one is indexed.
    constexpr size_t kAhead = 4;
    for (const auto& g : stock_.Car_Group_Data) {
      const size_t n = g.Car_Data.size();
      for (size_t i = 0; i < n; ++i) {
        const CarData& c = g.Car_Data[i];
        if (i + kAhead < n) {
          const CarData& ahead = g.Car_Data[i + kAhead];
          __builtin_prefetch(ahead.car_id.data());
          __builtin_prefetch(ahead.manufacturer.data());
        }
        if (!make || c.manufacturer != *make) {
          make = &c.manufacturer;
          ofMake = &makes.At(c.manufacturer);
        }
        ofMake->push_back(&c);
        if (!repeated && !cars.Add(c.car_id, &c)) repeated = &c;
      }
    }
    brands = std::move(makes);
    if (repeated) return RepeatedKey("allCars", repeated->car_id), false;
    allCars = std::move(cars);
  }
  return true;
}

const CarStore::CarGroupData* CarStore::GetGroup(std::string_view assetName) const {
  const auto* g = assetGroups.Find(assetName);
  return g ? *g : nullptr;
}

const CarStore::CarData* CarStore::GetCarData(std::string_view tipcarsId) const {
  const auto* c = allCars.Find(tipcarsId);
  return c ? *c : nullptr;
}

std::optional<std::string> CarStore::GetAssetID(std::string_view tipcarsID) const {
  const CarData* car = GetCarData(tipcarsID);
  if (!car) {
    engine::Log::Infof("[DATA] no car data for tipcars id: {}", tipcarsID);
    return std::nullopt;
  }
  auto it = binder_.assetBundles.find(car->GroupName());
  if (it == binder_.assetBundles.end()) return std::nullopt;
  return it->second;
}

const std::vector<CarStore::CarData>* CarStore::GetTypeCars(std::string_view type) const {
  const auto* g = groups.Find(type);
  return g ? &(*g)->Car_Data : nullptr;
}

bool CarStore::TryGet360(std::string_view carID, Car360& data360) const {
  data360 = Car360{};
  if (!hasBinder_) return false;
  auto it = binder_.car360Updated.find(carID);
  if (it == binder_.car360Updated.end()) return false;
  data360 = it->second;
  return true;
}

}  // namespace Client
