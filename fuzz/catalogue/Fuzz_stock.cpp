/*
 * Fuzz entry that loads a fixed binder first, reads the input as the stock, and then runs the
 * brand, car, colour, photo, icon and asset queries over what was indexed.
 */
#include "catalogue/CarStore.h"
#include "fuzz/catalogue/FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* kBinder = R"({"assetBundles": {"Škoda Octavia": "skoda_octavia", "BMW X5": "bmw_x5"},
                                   "car360": {}, "car360Updated": {"1001": {"Name": "p", "Rotace": 90}}})";
  Client::CarStore store;
  store.ReadBinder(kBinder);
  // Only a Null result ends the run; every other read status goes on to the queries.
  if (store.ReadStock(fuzzing::Text(data, size)) == Client::CarStore::StockRead::Null) return 0;
  // The queries of the car list and the detail tabs over whatever was indexed.
  for (const auto& brand : store.GetAllBrands()) {
    if (const auto* cars = store.GetBrand(brand)) {
      for (const auto* car : *cars) {
        Client::Models::TC_Color colour;
        car->ParaseColor(colour);
        (void)car->FullName();
        (void)car->MainPhoto();
        (void)Client::Models::EquipmentDataHelper::GetIcons(car);
        (void)store.GetAssetID(car->car_id);
      }
    }
    (void)store.GetSctructuredBrand(brand);
  }
  return 0;
}
