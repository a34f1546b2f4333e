#include "catalogue/CarStore.h"

#include <exception>
#include <system_error>
#include <thread>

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
  // The stock's groups are bound through this index rather than the binder's ordered map.
  bundles_.Clear();
  bundles_.Reserve(binder_.assetBundles.size());
  for (const auto& [group, bundle] : binder_.assetBundles) bundles_.Add(group, &bundle);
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

namespace {
// Calls visit(car) for every car in list order, fetching ahead what the visit reads: the records of
// the cars a few places on and, when their records are in, the texts they point to.
template <typename Visit>
void EachCar(const std::vector<const Models::Data::CarData*>& cars, Models::Data::Text Models::Data::CarData::*text,
             Visit visit) {
  constexpr size_t kRecordsAhead = 8, kTextsAhead = 4;
  const size_t n = cars.size();
  for (size_t i = 0; i < n; ++i) {
    if (i + kRecordsAhead < n) __builtin_prefetch(&(cars[i + kRecordsAhead]->*text));
    if (i + kTextsAhead < n) __builtin_prefetch((cars[i + kTextsAhead]->*text).data());
    visit(*cars[i]);
  }
}
}  // namespace

bool CarStore::BuildIndexes() {
  // Each index is built aside and kept only when complete: a repeated key stops the reading with
  // the earlier indexes in place and this one and the later ones empty.
  std::vector<const CarData*> everyCar;
  {
    size_t carCount = 0;
    for (const auto& g : stock_.Car_Group_Data) carCount += g.Car_Data.size();
    everyCar.reserve(carCount);
    for (const auto& g : stock_.Car_Group_Data) {
      for (const auto& c : g.Car_Data) everyCar.push_back(&c);
    }
  }

  // allCars, the largest index, is built on a thread of its own while the others are built here.
  OrderedIndex<const CarData*, std::string_view> cars;
  const CarData* repeated = nullptr;
  auto buildCars = [&] {
    cars.Reserve(everyCar.size());
    EachCar(everyCar, &CarData::car_id, [&](const CarData& c) {
      if (!repeated && !cars.Add(c.car_id, &c)) repeated = &c;
    });
  };
  std::exception_ptr carsFailure;
  std::thread carsThread;
  if (engine::json::detail::PartCount(everyCar.size()) > 1) {
    try {
      carsThread = std::thread([&] {
        try {
          buildCars();
        } catch (...) {
          carsFailure = std::current_exception();
        }
      });
    } catch (const std::system_error&) {
      // No thread to be had: built here below.
    }
  }
  // Whichever way this returns, the thread is done with the stock first.
  struct Join {
    std::thread& thread;
    ~Join() {
      if (thread.joinable()) thread.join();
    }
  } join{carsThread};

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
      const std::string* const* bound = bundles_.Find(g.fullName);
      if (!bound) continue;
      if (!index.Add(**bound, &g)) return RepeatedKey("assetGroups", **bound), false;
    }
    assetGroups = std::move(index);
  }
  {
    // brands is complete even when allCars stops at a repeated key.
    OrderedIndex<std::vector<const CarData*>> makes;
    // Cars of one make mostly come together: the list of the previous car's make is reused.
    const Models::Data::Text* make = nullptr;
    std::vector<const CarData*>* ofMake = nullptr;
    EachCar(everyCar, &CarData::manufacturer, [&](const CarData& c) {
      if (!make || !SameText(c.manufacturer, *make)) {
        make = &c.manufacturer;
        ofMake = &makes.At(c.manufacturer);
      }
      ofMake->push_back(&c);
    });
    brands = std::move(makes);
  }
  if (carsThread.joinable()) {
    carsThread.join();
  } else {
    buildCars();
  }
  if (carsFailure) std::rethrow_exception(carsFailure);
  if (repeated) return RepeatedKey("allCars", repeated->car_id), false;
  allCars = std::move(cars);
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
  const std::string* const* bundle = bundles_.Find(car->GroupName());
  if (!bundle) return std::nullopt;
  return **bundle;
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
