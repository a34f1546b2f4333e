#pragma once
// The manager of the dealer's stock: fetches the binder and the stock once the device session is
// granted, indexes them (CarStore) and answers the showroom, the car list, the detail tabs and
// deep links for the rest of the run.
#include <functional>
#include <string>

#include "catalogue/CarStore.h"
#include "net/RequestTypes.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace Client {

class DataManager : public engine::Component, public CarStore {
  ENGINE_COMPONENT(DataManager)
 public:
  static inline const std::string BinderPath = "api/cars/cardata/bind-data";
  static inline const std::string StockMediaName = "carData";

  void Awake() override;
  // Registers FetchData for OnAuthorized.
  void Start() override;

  // GET the binder, then the stock media item, then read and index both.
  void FetchData();
  // A media item's body by name; no failure or progress callback.
  void FetchMedia(const std::string& id, std::function<void(const Base::Networking::HTTP::Body&)> success);
  // The last step of the fetch: reads the binder, then the stock, and marks the store fetched.
  void OnDocumentsFetched(const Base::Networking::HTTP::Body& binder, const Base::Networking::HTTP::Body& stock);

  bool AllDataFetched() const { return allDataFetched_; }
  engine::Event<> OnAllDataFetched;

 private:
  bool allDataFetched_ = false;
};

}  // namespace Client
