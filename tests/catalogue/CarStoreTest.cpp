// The stock store: indexes, queries and the rule that a repeated key stops the reading.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "catalogue/CarStore.h"
#include "platform/core/Log.h"

namespace {

using Client::CarStore;
using nlohmann::json;

// Feeds hand-built JSON documents to a CarStore and checks the return values, the log lines, the
// sizes of the indexes and what the queries answer. Load is the usual path: the binder is read
// first and the stock second, because indexing the stock uses the binder's map from group name to
// bundle name. The failure tests change one value in a fresh copy of the documents and then
// compare index sizes, which show how far the indexing got. The last tests cover unreadable
// documents and a group with an empty car list.
json Car(const char* id, const char* make, const char* model, const char* variant = "Base") {
  return {{"car_id", id}, {"manufacturer", make}, {"model", model}, {"variant", variant}, {"color_klic", "WB"}};
}

// Octavia and X5 have 3D models; Fabia has none. The X5 group holds a car of another make.
json Stock() {
  return {{"Car_Group_Data",
           {{{"fullName", "Škoda Octavia"},
             {"brand", "Škoda"},
             {"Car_Data", {Car("c1", "Škoda", "Octavia", "Style"), Car("c2", "Škoda", "Octavia", "RS")}}},
            {{"fullName", "BMW X5"},
             {"brand", "BMW"},
             {"Car_Data", {Car("c3", "BMW", "X5", "xDrive30d"), Car("c4", "Alpina", "X5", "B5")}}},
            {{"fullName", "Škoda Fabia"}, {"brand", "Škoda"}, {"Car_Data", {Car("c5", "Škoda", "Fabia")}}}}}};
}

// Two of the three groups are bound, which leaves Škoda Fabia as the unbound case, and only c1 has
// a panorama. The keys of assetBundles must equal a group's fullName byte for byte, including the
// Š.
json Binder() {
  return {{"assetBundles", {{"Škoda Octavia", "skoda_octavia"}, {"BMW X5", "bmw_x5"}}},
          {"car360", {{"c1", "pano_c1"}}},
          {"car360Updated", {{"c1", {{"Name", "pano_c1"}, {"Rotace", 90}}}}}};
}

// Load hands this out through a unique_ptr, so the store stays at one address while a test holds
// the record pointers that its queries return.
struct Loaded {
  CarStore store;
  CarStore::StockRead result;
};

// The binder is expected to read in each use, but the stock result is only stored, since several
// tests want it to be Failed. Swapping the two reads would index the stock with no bindings
// present.
std::unique_ptr<Loaded> Load(const json& stock, const json& binder) {
  auto l = std::make_unique<Loaded>();
  EXPECT_TRUE(l->store.ReadBinder(binder.dump()));
  l->result = l->store.ReadStock(stock.dump());
  return l;
}

// A null list gives an empty result, so a missing make shows up as a failed comparison in the test
// and not as a crash.
std::vector<std::string> Ids(const std::vector<const Client::Models::Data::CarData*>* cars) {
  std::vector<std::string> ids;
  if (cars) {
    for (auto* c : *cars) ids.emplace_back(c->car_id);
  }
  return ids;
}

TEST(CarStore, IndexesAndQueries) {
  engine::LogCapture cap;
  auto l = Load(Stock(), Binder());
  ASSERT_EQ(l->result, CarStore::StockRead::Indexed);
  const CarStore& s = l->store;
  // The summary is followed by the binder text itself, in the same compact form that Load passed
  // in. The 360 figure counts car360 and not car360Updated; both have one entry here, while
  // DataManagerTest has zero and one and expects 0.
  EXPECT_TRUE(cap.Has("[DATA] Binder| Assets: 2, 360: 1\n" + Binder().dump()));
  EXPECT_TRUE(cap.Has("[DATA] unique groups: 3, asset groups: 2"));

  EXPECT_EQ(s.GetAllGroups(), (std::vector<std::string>{"Škoda Octavia", "BMW X5", "Škoda Fabia"}));
  // Makes come from each car's manufacturer, in order of first appearance. Alpina is listed
  // because of c4, although c4 sits in a group whose brand is BMW.
  EXPECT_EQ(s.GetAllBrands(), (std::vector<std::string>{"Škoda", "BMW", "Alpina"}));
  // A make gathers its cars across groups in document order: c1 and c2 from the first group, c5
  // from the third.
  EXPECT_EQ(Ids(s.GetBrand("Škoda")), (std::vector<std::string>{"c1", "c2", "c5"}));
  EXPECT_EQ(Ids(s.GetBrand("Alpina")), (std::vector<std::string>{"c4"}));
  EXPECT_EQ(s.GetAllBrandsData().size(), 3u);

  // Groups are listed under the make of their first car.
  ASSERT_NE(s.GetSctructuredBrand("Škoda"), nullptr);
  // Octavia (first car c1) and Fabia (first car c5) both fall under Škoda, in stock order, so
  // Fabia is at index 1.
  ASSERT_EQ(s.GetSctructuredBrand("Škoda")->size(), 2u);
  EXPECT_EQ(s.GetSctructuredBrand("Škoda")->at(1)->fullName, "Škoda Fabia");
  EXPECT_EQ(s.GetSctructuredBrand("BMW")->size(), 1u);
  // Null, although GetBrand finds c4 under this make: c4 is the second car of the X5 group, and c3
  // before it decides that the group belongs to BMW.
  EXPECT_EQ(s.GetSctructuredBrand("Alpina"), nullptr);

  // Only bound groups have a 3D model.
  ASSERT_NE(s.GetGroup("skoda_octavia"), nullptr);
  EXPECT_EQ(s.GetGroup("skoda_octavia")->fullName, "Škoda Octavia");
  EXPECT_EQ(s.GetGroup("Škoda Fabia"), nullptr);
  ASSERT_NE(s.GetTypeCars("Škoda Fabia"), nullptr);
  // GetTypeCars takes the group's fullName and needs no binding, whereas GetGroup takes the bundle
  // name. That is why Fabia is found here and not above.
  EXPECT_EQ(s.GetTypeCars("Škoda Fabia")->size(), 1u);
  EXPECT_NE(s.GetCarData("c5"), nullptr);

  // The lookup goes from the car to its manufacturer and model, then through the binder: c2 gives
  // "Škoda Octavia", which is bound to skoda_octavia. For c5 the name "Škoda Fabia" is a real
  // group with no bundle, so the result is empty.
  EXPECT_EQ(s.GetAssetID("c2"), "skoda_octavia");
  EXPECT_EQ(s.GetAssetID("c5"), std::nullopt);
  EXPECT_EQ(s.GetAssetID("c4"), std::nullopt);  // "Alpina X5" is not a group name
  // This has to run before the c9 lookup. A known car without a bundle is an ordinary result and
  // logs nothing; only an unknown id produces the message.
  EXPECT_FALSE(cap.Contains("no car data"));
  EXPECT_EQ(s.GetAssetID("c9"), std::nullopt);
  EXPECT_TRUE(cap.Has("[DATA] no car data for tipcars id: c9"));

  Client::Models::Data::Car360 pano;
  EXPECT_TRUE(s.TryGet360("c1", pano));
  EXPECT_EQ(pano.Name, "pano_c1");
  EXPECT_EQ(pano.Rotace, 90);
  EXPECT_FALSE(s.TryGet360("c2", pano));
  // A failed lookup also clears the output record: pano still held "pano_c1" from the successful
  // call, and a caller never sees that stale value.
  EXPECT_EQ(pano.Name, "");
}

TEST(CarStore, KeysAreCaseSensitive) {
  auto l = Load(Stock(), Binder());
  const CarStore& s = l->store;
  EXPECT_EQ(s.GetCarData("C1"), nullptr);
  EXPECT_EQ(s.GetBrand("škoda"), nullptr);
  EXPECT_EQ(s.GetGroup("SKODA_OCTAVIA"), nullptr);
  EXPECT_EQ(s.GetTypeCars("bmw x5"), nullptr);
}

TEST(CarStore, EmptyUntilRead) {
  // Queries may be called before any document is read; they answer with an empty list, null or
  // false.
  CarStore s;
  EXPECT_TRUE(s.GetAllBrands().empty());
  EXPECT_EQ(s.GetCarData("c1"), nullptr);
  EXPECT_EQ(s.Stock(), nullptr);
  Client::Models::Data::Car360 pano;
  EXPECT_FALSE(s.TryGet360("c1", pano));
}

TEST(CarStore, RepeatedKeyStopsReadingAndKeepsEarlierIndexes) {
  struct Case {
    const char* what;
    std::function<void(json& stock, json& binder)> change;
    size_t groups, structured, assetGroups, brands, allCars;
    const char* line;
  };
  // The counts show the order of building: groups, structuredAllCars, assetGroups, brands,
  // allCars. The index that meets the repeat ends up empty, those before it stay complete and
  // those after it are not started. In the first case two distinct names precede the repeat, yet
  // groups is 0; in the last, c5 takes the id c1, so allCars is 0 while brands keeps its 3.
  const Case cases[] = {
      {"two groups with one fullName", [](json& s, json&) { s["Car_Group_Data"][2]["fullName"] = "BMW X5"; }, 0, 0, 0,
       0, 0, "[DATA] groups repeats the key \"BMW X5\"; the stock is read up to it"},
      {"two groups bound to one bundle", [](json&, json& b) { b["assetBundles"]["Škoda Fabia"] = "bmw_x5"; }, 3, 2, 0,
       0, 0, "[DATA] assetGroups repeats the key \"bmw_x5\"; the stock is read up to it"},
      {"two cars with one id", [](json& s, json&) { s["Car_Group_Data"][2]["Car_Data"][0]["car_id"] = "c1"; }, 3, 2, 2,
       3, 0, "[DATA] allCars repeats the key \"c1\"; the stock is read up to it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    json stock = Stock(), binder = Binder();
    c.change(stock, binder);
    engine::LogCapture cap;
    auto l = Load(stock, binder);
    EXPECT_EQ(l->result, CarStore::StockRead::Failed);
    EXPECT_TRUE(cap.Has(engine::LogLevel::Error, c.line));
    // The summary line belongs to a completed indexing, so its absence shows that the reading
    // stopped early.
    EXPECT_FALSE(cap.Contains("unique groups"));
    EXPECT_EQ(l->store.groups.size(), c.groups);
    EXPECT_EQ(l->store.structuredAllCars.size(), c.structured);
    EXPECT_EQ(l->store.assetGroups.size(), c.assetGroups);
    EXPECT_EQ(l->store.brands.size(), c.brands);
    EXPECT_EQ(l->store.allCars.size(), c.allCars);
  }
}

// Stocks large enough to be indexed on more than one thread keep the same rules: every car is
// found, and a repeated key stops the reading where it would in a small stock.
TEST(CarStore, LargeStocksKeepTheRules) {
  // Makes 40 groups of 10 cars with ids 100000 to 100399; group 3, car 7 gets 100037. The make is
  // g % 3, so Škoda has 14 groups and the other two have 13 each.
  auto large = [] {
    static const char* makes[] = {"Škoda", "BMW", "Volkswagen"};
    json groups = json::array();
    for (int g = 0; g < 40; ++g) {
      json cars = json::array();
      const std::string model = "Model " + std::to_string(g);
      for (int c = 0; c < 10; ++c)
        cars.push_back(Car(std::to_string(100000 + g * 10 + c).c_str(), makes[g % 3], model.c_str()));
      groups.push_back({{"fullName", std::string(makes[g % 3]) + " " + model}, {"Car_Data", std::move(cars)}});
    }
    return json{{"Car_Group_Data", std::move(groups)}};
  };
  struct Case {
    const char* what;
    std::function<void(json& stock)> change;
    CarStore::StockRead result;
    size_t groups, brands, allCars;
  };
  // Both faults sit at the far end of the stock and repeat its very first key, so the two equal
  // keys are as far apart as they can be. Group 39 is a Škoda (39 % 3 is 0), which makes "Škoda
  // Model 0" a plausible name for it. The binder names groups that this stock lacks, and the first
  // case shows that such bindings do not stop the indexing.
  const Case cases[] = {
      {"as made", [](json&) {}, CarStore::StockRead::Indexed, 40, 3, 400},
      {"the last car repeats the first one's id",
       [](json& s) { s["Car_Group_Data"][39]["Car_Data"][9]["car_id"] = "100000"; }, CarStore::StockRead::Failed, 40, 3,
       0},
      {"the last group repeats the first one's name",
       [](json& s) { s["Car_Group_Data"][39]["fullName"] = "Škoda Model 0"; }, CarStore::StockRead::Failed, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    json stock = large();
    c.change(stock);
    auto l = Load(stock, Binder());
    EXPECT_EQ(l->result, c.result);
    EXPECT_EQ(l->store.groups.size(), c.groups);
    EXPECT_EQ(l->store.brands.size(), c.brands);
    EXPECT_EQ(l->store.allCars.size(), c.allCars);
  }
  auto l = Load(large(), Binder());
  for (int id = 100000; id < 100400; ++id) {
    const auto* car = l->store.GetCarData(std::to_string(id));
    ASSERT_NE(car, nullptr) << id;
    EXPECT_EQ(car->car_id, std::to_string(id));
  }
  // 13 BMW groups of 10 cars make 130. The first BMW group is g = 1, so its first id is 100010,
  // which also shows that document order survives.
  EXPECT_EQ(Ids(l->store.GetBrand("BMW")).size(), 130u);
  EXPECT_EQ(Ids(l->store.GetBrand("BMW")).front(), "100010");
}

TEST(CarStore, DocumentsThatCannotBeRead) {
  CarStore s;
  {
    engine::LogCapture cap;
    EXPECT_FALSE(s.ReadBinder("{\"assetBundles\": "));
    EXPECT_TRUE(cap.Has(engine::LogLevel::Error, "[DATA] binder can't be read"));
    // A bare null is well-formed JSON but still counts as a failed read, and Binder() stays null
    // after both attempts.
    EXPECT_FALSE(s.ReadBinder("null"));
    EXPECT_EQ(s.Binder(), nullptr);
  }
  ASSERT_TRUE(s.ReadBinder(Binder().dump()));
  // The same store is used from here on, so the five cars indexed now are what the later failures
  // must leave in place.
  ASSERT_EQ(s.ReadStock(Stock().dump()), CarStore::StockRead::Indexed);
  {
    // A null document is reported and changes nothing.
    engine::LogCapture cap;
    EXPECT_EQ(s.ReadStock("null"), CarStore::StockRead::Null);
    EXPECT_TRUE(cap.Has(engine::LogLevel::Error, "[DATA] showroomData are null"));
    EXPECT_EQ(s.allCars.size(), 5u);
  }
  {
    engine::LogCapture cap;
    // Both texts fail while the document is being read, one on a number where a name belongs and
    // one on bytes that are not valid UTF-8. Indexing has not begun at that point, so the old
    // indexes remain.
    EXPECT_EQ(s.ReadStock("{\"Car_Group_Data\": [{\"fullName\": 1}]}"), CarStore::StockRead::Failed);
    EXPECT_EQ(s.ReadStock("\xFF\xFE{}"), CarStore::StockRead::Failed);
    EXPECT_TRUE(cap.Has(engine::LogLevel::Error, "[DATA] stock document can't be read"));
    EXPECT_EQ(s.allCars.size(), 5u);
  }
}

TEST(CarStore, GroupWithoutCarsIsListedButHasNoMake) {
  json stock = Stock();
  // json::array() spells out an empty list, which a bare {} would not give.
  stock["Car_Group_Data"].push_back({{"fullName", "Tatra 603"}, {"Car_Data", json::array()}});
  engine::LogCapture cap;
  auto l = Load(stock, Binder());
  ASSERT_EQ(l->result, CarStore::StockRead::Indexed);
  EXPECT_TRUE(cap.Has(engine::LogLevel::Warning, "[DATA] group Tatra 603 has no cars"));
  EXPECT_EQ(l->store.groups.size(), 4u);
  // With no first car there is no make to file the group under, so only Škoda and BMW have
  // entries, while groups itself grows to 4.
  EXPECT_EQ(l->store.structuredAllCars.size(), 2u);
  ASSERT_NE(l->store.GetTypeCars("Tatra 603"), nullptr);
  // An empty list, not null: the group exists, and null is kept for names that the stock does not
  // contain.
  EXPECT_TRUE(l->store.GetTypeCars("Tatra 603")->empty());
}

}  // namespace
