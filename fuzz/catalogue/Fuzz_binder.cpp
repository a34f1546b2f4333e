/*
 * Fuzz entry that feeds the input to a CarStore as its binder text, then reads a fixed two-car
 * stock over it and looks up a panorama, an asset and a group.
 */
#include "catalogue/CarStore.h"
#include "fuzz/catalogue/FuzzCommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* kStock = R"({"Car_Group_Data": [
      {"fullName": "Škoda Octavia", "Car_Data": [{"car_id": "1001", "manufacturer": "Škoda", "model": "Octavia"}]},
      {"fullName": "BMW X5", "Car_Data": [{"car_id": "1002", "manufacturer": "BMW", "model": "X5"}]}]})";
  Client::CarStore store;
  if (!store.ReadBinder(fuzzing::Text(data, size))) return 0;
  store.ReadStock(kStock);
  Client::Models::Data::Car360 pano;
  store.TryGet360("1001", pano);
  (void)store.GetAssetID("1002");
  (void)store.GetGroup("skoda_octavia");
  return 0;
}
