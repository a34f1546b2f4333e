#pragma once
// Which car the visitor is looking at: the selected 3D car, its stock model group and the variant
// whose details are shown. It follows the selection of cars, hides and shows name tags, tells the
// interface, and brings the visitor to a car given only by its stock id (a deep link): it finds the
// showroom holding the car's model, enters it when needed and selects the car once it stands.
#include <functional>
#include <string>

#include "catalogue/Car.h"
#include "catalogue/Manifest.h"
#include "catalogue/StockData.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"

class StateManager : public engine::Component {
  ENGINE_COMPONENT(StateManager)
 public:
  static inline const std::string DirectoryMedia = "showroom_manual_manifest";

  Client::Car* CurrentCar() const { return currentCar_.get(); }
  const Client::Models::Data::CarGroupData* CurrentGroup() const { return currentGroup_; }
  const Client::Models::Data::CarData* CurrentVariant() const { return currentVariant_; }

  engine::Event<> OnCarSelect;
  engine::Event<> OnCarDeselect;
  // Hands a showroom id to the start-up sequence, which enters it instead of the default one
  // (set by the start-up side; without it the showroom is entered at once).
  std::function<void(const std::string& showroomID)> PromiseShowroom;

  void Awake() override;
  // Registers the car handlers and the stage handlers.
  void Start() override;
  void OnDestroy() override;

  void SelectVariant(const Client::Models::Data::CarData* variant) { currentVariant_ = variant; }
  void ResetState();
  // Brings the car with this stock id into focus, now or once the stock has arrived.
  void SelectOrPromiseCar(const std::string& tipcarsID);
  void SelectCarFromID(const std::string& tipcarsID);
  // Reads the showroom directory; false (logged) when it cannot be read.
  static bool ParseShowroomManifest(std::string_view text,
                                    const std::function<void(Client::ShowroomDataManifest&)>& onParse);

  bool HasPendingFocus() const { return static_cast<bool>(pendingFocus_); }

 private:
  void CarSelected(Client::Car* car);
  void CarDeselected();
  void FocusFromDirectory(const std::string& tipcarsID, std::string_view body);
  void Focus(const std::string& tipcarsID, const std::string& assetID);
  void RunPendingFocus();
  // The request is done with, whether it selected a car or not.
  void EndPromise();

  engine::Ref<Client::Car> currentCar_;
  const Client::Models::Data::CarGroupData* currentGroup_ = nullptr;
  const Client::Models::Data::CarData* currentVariant_ = nullptr;
  // One focus waiting for its showroom to stand, and that showroom's id.
  std::function<void()> pendingFocus_;
  std::string pendingShowroom_;
  engine::EventToken mapEnterToken_ = 0, mapExitToken_ = 0;
};
