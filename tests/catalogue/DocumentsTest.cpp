// The smaller documents: the showroom directory, translation packages and their manifest, and the
// stock records' own reading and derived values.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "catalogue/Manifest.h"
#include "catalogue/StockData.h"
#include "catalogue/TranslationPackage.h"
#include "platform/core/Log.h"

namespace {

using engine::json::Status;
using namespace Client::Models::Data;
using Client::Models::TC_Color;

// Passes JSON texts straight to the reader functions, without a store or a network. Each reader
// fills a record owned by the caller and returns a Status; a refusal logs the path to the
// offending value and leaves the record as it was. The stock tests go further, with derived
// values, type names, lists long enough to be read in parts, and how long the texts of a car
// remain valid.
TEST(ShowroomDirectory, ReadsWithPlainSettings) {
  Client::ShowroomDataManifest d;
  ASSERT_EQ(Client::ReadShowroomDataManifest(R"({"Showrooms": []})", d), Status::Ok);
  EXPECT_TRUE(d.Showrooms.empty());

  ASSERT_EQ(Client::ReadShowroomDataManifest(R"({"$type": "Whatever, Else", "Showrooms": [
      {"ShowroomID": "sr-1", "Assets": ["skoda_octavia", "bmw_x5"]}, {"ShowroomID": "sr-2"}]})",
                                             d),
            Status::Ok);
  ASSERT_EQ(d.Showrooms.size(), 2u);
  EXPECT_EQ(d.Showrooms[0].Assets, (std::vector<std::string>{"skoda_octavia", "bmw_x5"}));
  EXPECT_TRUE(d.Showrooms[1].Assets.empty());

  engine::LogCapture cap;
  EXPECT_EQ(Client::ReadShowroomDataManifest(R"({"Showrooms": [{"Assets": [1]}]})", d), Status::Refused);
  EXPECT_TRUE(cap.Contains("[JSON] showroom directory refused: Showrooms[0].Assets[0]: expected a string"));
}

TEST(TranslationPackage, MembersMatchWithoutCaseAndKeysStayExact) {
  Kit::UI::Localization l;
  // Member names are matched without regard to case, so languagecode and TRANSLATION are found,
  // and the unknown Version is passed over. Keys inside the map are data: "Hello" and "hello"
  // remain two entries.
  ASSERT_EQ(Kit::UI::ReadLocalization(R"({"languagecode": "lang_czech", "TRANSLATION": {"Hello": "Ahoj",
      "hello": "ahoj"}, "Version": 3})",
                                      l),
            Status::Ok);
  EXPECT_EQ(l.LanguageCode, "lang_czech");
  EXPECT_EQ(l.Translation.size(), 2u);
  EXPECT_EQ(l.Translation.at("Hello"), "Ahoj");

  engine::LogCapture cap;
  Kit::UI::Localization bad;
  EXPECT_EQ(Kit::UI::ReadLocalization(R"({"LanguageCode": "lang_english", "Translation": {"a": 1}})", bad),
            Status::Refused);
  EXPECT_EQ(Kit::UI::ReadLocalization("{\"LanguageCode\": \"lang_\xFF\"}", bad), Status::Refused);
  // The first refused text had a valid LanguageCode ahead of the faulty value, yet nothing of it
  // reaches the record: a read is kept whole or not at all.
  EXPECT_EQ(bad.LanguageCode, "");

  std::vector<std::string> names;
  // This document is a bare array of names, so an object at the top level is refused.
  ASSERT_EQ(Kit::UI::ReadTranslationManifest(R"(["lang_cs", "lang_en"])", names), Status::Ok);
  EXPECT_EQ(names.size(), 2u);
  EXPECT_EQ(Kit::UI::ReadTranslationManifest(R"({"lang": 1})", names), Status::Refused);
}

TEST(StockRecords, DerivedValues) {
  CarData car;
  car.manufacturer = "Škoda";
  car.model = "Octavia";
  car.variant = "RS 2.0 TSI";
  EXPECT_EQ(car.FullName(), "Škoda Octavia RS 2.0 TSI");
  EXPECT_EQ(car.GroupName(), "Škoda Octavia");
  // Both separators are written even when the three parts are empty, which leaves two spaces.
  EXPECT_EQ(CarData().FullName(), "  ");

  EXPECT_EQ(car.MainPhoto(), nullptr);
  // Two photos are marked as main, and the first in list order wins.
  car.photos = {{"p1", false, ""}, {"p2", true, ""}, {"p3", true, ""}};
  ASSERT_NE(car.MainPhoto(), nullptr);
  EXPECT_EQ(car.MainPhoto()->ID, "p2");
  EXPECT_EQ(car.photos[0].ID_Thumbnail(), "thumb_p1");

  // Only the exact name of a colour is accepted: lower case, a leading space and digits are
  // refused. "45" fails although 45 is the numeric value of QBM, checked at the end of this test.
  // Each refusal sets the output to WB.
  const std::pair<const char*, std::pair<bool, TC_Color>> colours[] = {
      {"QBM", {true, TC_Color::QBM}}, {"BE", {true, TC_Color::BE}},  {"", {false, TC_Color::WB}},
      {"qbm", {false, TC_Color::WB}}, {"45", {false, TC_Color::WB}}, {" QBM", {false, TC_Color::WB}},
  };
  for (const auto& [text, expected] : colours) {
    SCOPED_TRACE(text);
    car.color_klic = text;
    // Starts from a value that no case expects, so an output left unwritten would be noticed on
    // success and on failure.
    TC_Color c = TC_Color::YB;
    EXPECT_EQ(car.ParaseColor(c), expected.first);
    EXPECT_EQ(c, expected.second);
  }
  car.color_klic = "QBM";
  // Needs no starting value, because ParaseColor writes its output whether or not it recognises
  // the text.
  TC_Color c;
  car.ParaseColor(c);
  EXPECT_EQ(static_cast<int>(c), 45);
}

TEST(StockRecords, ReadsStockAndBinderWithTypeNames) {
  ShowroomCarData stock;
  // The group list comes wrapped in an object with $type and $values, while the car lists inside
  // it are plain arrays; the reader accepts both forms in one document.
  ASSERT_EQ(ReadShowroomCarData(R"({
      "$type": "Client.Models.Data.ShowroomCarData, Vellmora.Client",
      "Car_Group_Data": {"$type": "Client.Models.Data.CarGroupData[], Vellmora.Client", "$values": [
        {"fullName": "Škoda Octavia", "brand": "Škoda", "Car_Data": [
          {"car_id": "1001", "price": "350000", "manufacturer": "Škoda", "model": "Octavia",
           "photos": [{"ID": "a", "IsMain": true, "LastUpdate": "2023-01-01"}, {"ID": "b"}]},
          {"car_id": "1002", "photos": null}]}]}})",
                                stock),
            Status::Ok);
  ASSERT_EQ(stock.Car_Group_Data.size(), 1u);
  const auto& cars = stock.Car_Group_Data[0].Car_Data;
  ASSERT_EQ(cars.size(), 2u);
  EXPECT_EQ(cars[0].price, "350000");
  EXPECT_EQ(cars[0].photos.size(), 2u);
  EXPECT_FALSE(cars[0].photos[1].IsMain);
  // A null list reads as an empty one, and the members missing from this car read as empty text.
  EXPECT_TRUE(cars[1].photos.empty());
  EXPECT_EQ(cars[1].manufacturer, "");

  CarBinder binder;
  ASSERT_EQ(ReadCarBinder(R"({"assetBundles": {"Škoda Octavia": "skoda_octavia"}, "car360": {"1001": "p"},
      "car360Updated": {"1001": {"$type": "Client.Models.Data.Car360, Vellmora.Client", "Name": "pano", "Rotace": -45}}})",
                          binder),
            Status::Ok);
  EXPECT_EQ(binder.assetBundles.at("Škoda Octavia"), "skoda_octavia");
  EXPECT_EQ(binder.car360Updated.at("1001").Rotace, -45);

  struct Refusal {
    const char* what;
    bool binder;
    const char* json;
  };
  // Values are not converted to fit: a price must be text, a flag must be a JSON boolean and a
  // rotation must be whole. A type name must suit its place even when it is a known record, and
  // the last case is refused for its declared value type alone, as the map has no entries.
  const Refusal refusals[] = {
      {"price as a number", false, R"({"Car_Group_Data": [{"Car_Data": [{"price": 350000}]}]})"},
      {"manifest record in the stock", false,
       R"({"Car_Group_Data": [{"$type": "Client.Models.Objects.ShowroomObject, Vellmora.Client"}]})"},
      {"photo flag as text", false, R"({"Car_Group_Data": [{"Car_Data": [{"photos": [{"IsMain": "true"}]}]}]})"},
      {"rotation as a fraction", true, R"({"car360Updated": {"1": {"Rotace": 12.5}}})"},
      {"map of the wrong values", true,
       R"({"assetBundles": {"$type": "System.Collections.Generic.Dictionary`2[[System.String, mscorlib],[System.Int32, mscorlib]], mscorlib"}})"},
  };
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.what);
    engine::LogCapture cap;
    ShowroomCarData s;
    CarBinder b;
    // The flag in the case picks the reader, and each case reads into new records.
    EXPECT_EQ(c.binder ? ReadCarBinder(c.json, b) : ReadShowroomCarData(c.json, s), Status::Refused);
    EXPECT_TRUE(cap.Contains(c.binder ? "[JSON] binder refused: " : "[JSON] stock document refused: "));
  }
}

}  // namespace

namespace {

// A stock long enough to be read in parts, every group as the read should leave it.
std::string LongStock(size_t groups, const std::map<size_t, std::string>& replaced = {}) {
  std::string text =
      R"({"Car_Group_Data": {"$type": "System.Collections.Generic.List`1[[Client.Models.Data.CarGroupData, Vellmora.Client]], mscorlib", "$values": [)";
  for (size_t g = 0; g < groups; ++g) {
    if (g) text += ",";
    auto it = replaced.find(g);
    // A replacement stands for the whole group object, so a test can plant a fault at a chosen
    // index. The other groups carry their index in both name and car id, which lets the order be
    // checked after the read.
    text += it != replaced.end()
                ? it->second
                : R"({"fullName": "Make Model )" + std::to_string(g) + R"(", "Car_Data": [{"car_id": ")" +
                      std::to_string(g) + R"(", "photos": [{"ID": "p", "IsMain": true}]}]})";
  }
  // Closes the $values array, the wrapper object and the document, in that order.
  return text + "]}}";
}

TEST(StockRecords, LongListsReadInPartsKeepOrderAndReportTheFirstFault) {
  ShowroomCarData stock;
  ASSERT_EQ(ReadShowroomCarData(LongStock(1500), stock), Status::Ok);
  ASSERT_EQ(stock.Car_Group_Data.size(), 1500u);
  for (size_t g = 0; g < 1500; ++g) {
    // Assertions that stop the test are used here, so one misplaced group does not produce up to
    // 1500 failures.
    ASSERT_EQ(stock.Car_Group_Data[g].fullName, "Make Model " + std::to_string(g));
    ASSERT_EQ(stock.Car_Group_Data[g].Car_Data.at(0).car_id, std::to_string(g));
    ASSERT_TRUE(stock.Car_Group_Data[g].Car_Data[0].photos.at(0).IsMain);
  }

  // Faults in several parts: the one earliest in the list is reported, and nothing is kept.
  engine::LogCapture cap;
  ShowroomCarData untouched;
  // The faults are at 700, 1100 and 1400, far enough apart to fall into different parts. Index 700
  // must be reported whichever part finishes first, and the 700 good groups before it are dropped
  // as well.
  EXPECT_EQ(ReadShowroomCarData(LongStock(1500, {{1400, R"({"fullName": 3})"},
                                                 {700, R"({"Car_Data": [{"photos": [{"IsMain": "yes"}]}]})"},
                                                 {1100, R"({"$type": "Foreign.Type, Vellmora.Client"})"}}),
                                untouched),
            Status::Refused);
  EXPECT_TRUE(cap.Has(
      engine::LogLevel::Error,
      "[JSON] stock document refused: Car_Group_Data[700].Car_Data[0].photos[0].IsMain: expected true or false"))
      << cap.Texts().back();
  EXPECT_TRUE(untouched.Car_Group_Data.empty());
}

TEST(StockRecords, CarTextsLiveAsLongAsTheDocument) {
  // Held by pointer so that the document can be destroyed in the middle of the test, while a copy
  // of it is still in use.
  auto stock = std::make_unique<ShowroomCarData>();
  ASSERT_EQ(ReadShowroomCarData(LongStock(1500), *stock), Status::Ok);
  // A second read appends to the same record; the cars read first keep their texts.
  ASSERT_EQ(ReadShowroomCarData(LongStock(2), *stock), Status::Ok);
  engine::LogCapture cap;
  // A refused read after two good ones must not disturb the 1502 groups already held.
  ASSERT_EQ(ReadShowroomCarData("{\"Car_Group_Data\": 1}", *stock), Status::Refused);
  ShowroomCarData copy = *stock;
  // From here only the copy remains, so its car texts must not depend on the lifetime of the
  // original record.
  stock.reset();
  ASSERT_EQ(copy.Car_Group_Data.size(), 1502u);
  for (size_t g = 0; g < 1502; ++g) {
    const CarData& car = copy.Car_Group_Data[g].Car_Data.at(0);
    // The second read was appended after the first 1500 groups and numbers its own from 0, so
    // group 1501 holds the id "1".
    ASSERT_EQ(car.car_id, std::to_string(g < 1500 ? g : g - 1500));
    ASSERT_EQ(car.photos.at(0).ID, "p");
  }
}

}  // namespace
