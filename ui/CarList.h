#pragma once
// The car list: the dealer's whole stock by brand and model. A row of brand buttons, a row of model
// buttons for the chosen brand ("all" first) and a scrolling column of pooled car cards; a card
// opens the car's page on the product's web site. It lives in the navigation bar's available-cars
// tab, whose showing and hiding call InitializeView and DeactivateView.
#include <string>
#include <vector>

#include "catalogue/StockData.h"
#include "platform/core/Component.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "ui/CarInfoTag.h"
#include "ui/CustomImage.h"
#include "ui/Page.h"
#include "ui/Pools.h"

class CarListButton : public engine::Component {
  ENGINE_COMPONENT(CarListButton)
 public:
  engine::Ref<engine::ui::Text> btntext;
  engine::Ref<engine::ui::Button> button;
  void Initialize(const std::string& brandName, std::function<void()> action);
  void VisitFields(engine::Fields& f) override { f("btntext", btntext)("button", button); }
};

class CarListView : public engine::Component, public IPoolable {
  ENGINE_COMPONENT(CarListView)
 public:
  engine::Ref<UI_CustomImage> image;
  engine::Ref<CarInfoTag> carInfo;
  engine::Ref<engine::ui::Button> button;
  engine::Ref<Kit::UI::Page> page;

  void Initialize(const Client::Models::Data::CarData& car);
  void Activate() override;
  void DeActivate() override;
  // The address the card opens; empty when the record's id or the web site cannot make one.
  const std::string& address() const { return address_; }
  // Bound to the card's button.
  void Open() const;
  void VisitFields(engine::Fields& f) override;

 private:
  std::string address_;
};

class CarList : public engine::Component {
  ENGINE_COMPONENT(CarList)
 public:
  using CarData = Client::Models::Data::CarData;
  static constexpr int kPoolSize = 40;
  static inline const std::string kAll = "all";

  engine::Ref<CarListButton> buttonTemplate;
  engine::Ref<CarListView> carView;
  engine::Ref<engine::Transform> buttons;
  engine::Ref<Kit::UI::Page> carsPage;
  engine::Ref<engine::Transform> disabledCars;
  engine::Ref<engine::ui::ScrollRect> scrollRect;  // the cards' column, from its top
  engine::Ref<engine::Transform> brandTypesParent;
  engine::Ref<Kit::UI::Page> noCarsAvailText;

  bool initialized = false;
  WidgetPool<CarListView> carPool;
  std::string currentBrand;
  std::string currentCategory;

  void InitializeView();
  void DeactivateView();
  void SelectBrand(const std::string& brand);
  void SelectType(const std::string& type);
  void LoadCars(const std::vector<const CarData*>* cars);

  // A brand or model change waits for the cards page to fade out.
  bool LoadPending() const { return pending_.IsActive(); }

  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;
  void VisitFields(engine::Fields& f) override;

 private:
  void BuildBrandButtons();
  void BuildTypeButtons();
  void LoadBrand();
  // Runs `load` once the cards page has faded out; a later request or leaving the view cancels it.
  void AfterFade(std::function<void()> load);
  bool viewShown_ = false;
  engine::EventToken dataToken_ = 0;
  engine::Tween pending_;
};
