/*
 * Fills the list from the DataManager and answers the buttons. InitializeView picks a brand,
 * builds the model buttons and loads that brand's cards; SelectBrand and SelectType hide the cards
 * page and leave the loading to AfterFade. All loading ends in LoadCars, which hands pooled cards
 * back and draws new ones. viewShown_ tells the data event whether to refill, and pending_ holds
 * the one delayed load. Start must have set up the pool before cards are drawn from it.
 */
#include "ui/CarList.h"

#include "catalogue/DataManager.h"
#include "core/Hub.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/os/Browser.h"
#include "platform/text/TextFormat.h"
#include "platform/ui/Layout.h"
#include "ui/CarFigures.h"
#include "ui/UIManager.h"

using Client::Models::Data::CarData;

// ---- buttons and cards --------------------------------------------------------------------------

void CarListButton::Initialize(const std::string& brandName, std::function<void()> action) {
  if (btntext) btntext->SetText(brandName);
  // Listeners add up, so a button is meant to be initialised once; the builders below do so on
  // each fresh copy.
  if (button && action) button->onClick.AddListener(std::move(action));
}

void CarListView::Initialize(const CarData& car) {
  if (const auto* photo = car.MainPhoto(); photo && image) image->LoadImg(std::string(photo->ID));
  if (carInfo) carInfo->SetText(car.FullName(), CarFigures::WholeNumber(car.price), std::string(car.type_info));
  // The car's id goes into the address as one escaped path segment; without one the card opens nothing.
  address_ = CarFigures::ProfileAddress(UIManager::ProductWebsite, car.car_id).value_or("");
  if (button) {
    // Pooled cards are initialised again for other cars; without the clearing, one click would
    // open a page once per earlier use.
    button->onClick.RemoveAllListeners();
    engine::Ref<CarListView> self(this);
    button->onClick.AddListener([self] {
      if (CarListView* v = self.get()) v->Open();
    });
  }
}

void CarListView::Open() const {
  if (address_.empty()) {
    engine::Log::Warning("[UI] this car has no page to open");
    return;
  }
  engine::Log::Info("Open url: " + address_);
  engine::os::OpenURL(address_);
}

void CarListView::Activate() {
  // The rebuild waits a frame, and the page is looked up again then because it may be gone by that
  // time.
  engine::Ref<Kit::UI::Page> p(page.get());
  if (Kit::UI::Page* pg = page.get())
    pg->WaitOneFrame([p] {
      if (Kit::UI::Page* q = p.get()) q->RebuildMark();
    });
  if (image) image->Activate();
}

void CarListView::DeActivate() {
  if (image) image->DeActivate();
}

void CarListView::VisitFields(engine::Fields& f) {
  f("image", image)("carInfo", carInfo)("button", button)("page", page);
}

// ---- the list -----------------------------------------------------------------------------------

namespace {
// May be null; each caller tests the result before use.
const Client::DataManager* Store() { return Base::InstanceManifest::GetInstance<Client::DataManager>(); }
}  // namespace

void CarList::Start() {
  // Template and parents come first, as Initialize takes nothing but the size.
  carPool.templateItem = carView;
  carPool.parent.Reset(carsPage ? carsPage->transform() : nullptr);
  carPool.disabledParent = disabledCars;
  carPool.Initialize(kPoolSize);
  // The stock may arrive after the list was first opened: the list fills itself then.
  if (auto* data = Base::InstanceManifest::GetInstance<Client::DataManager>()) {
    engine::Ref<CarList> self(this);
    // The token is kept so that OnDestroy can remove this handler.
    dataToken_ = data->OnAllDataFetched.Add([self] {
      CarList* list = self.get();
      if (list && list->viewShown_) list->InitializeView();
    });
  }
}

void CarList::OnDisable() { pending_.Kill(); }

void CarList::OnDestroy() {
  pending_.Kill();
  if (auto* data = Base::InstanceManifest::GetInstance<Client::DataManager>())
    data->OnAllDataFetched.Remove(dataToken_);
}

void CarList::BuildBrandButtons() {
  const Client::DataManager* data = Store();
  if (!data || data->GetAllBrands().empty()) return;  // built once there are brands
  CarListButton* source = buttonTemplate.get();
  if (!source) return;
  for (const std::string& brand : data->GetAllBrands()) {
    engine::GameObject* copy = engine::Object::Instantiate(source->gameObject(), buttons.get(), false);
    auto* b = copy ? copy->GetComponent<CarListButton>() : nullptr;
    if (!b) continue;
    copy->SetActive(true);
    engine::Ref<CarList> self(this);
    b->Initialize(brand, [self, brand] {
      if (CarList* l = self.get()) l->SelectBrand(brand);
    });
  }
  // Reached only with brands and a template present; after an earlier return the next
  // InitializeView tries again.
  initialized = true;
}

void CarList::BuildTypeButtons() {
  // The row is rebuilt for each brand, so the old buttons go first.
  RandomExtensions::DestroyAllChildren(brandTypesParent.get());
  CarListButton* source = buttonTemplate.get();
  const Client::DataManager* data = Store();
  if (!source || !brandTypesParent) return;
  // With no groups for the brand the row holds just "all".
  std::vector<std::string> labels{kAll};
  if (const auto* groups = data ? data->GetSctructuredBrand(currentBrand) : nullptr)
    for (const auto* g : *groups)
      if (g) labels.push_back(g->fullName);
  for (const std::string& label : labels) {
    engine::GameObject* copy = engine::Object::Instantiate(source->gameObject(), brandTypesParent.get(), false);
    auto* b = copy ? copy->GetComponent<CarListButton>() : nullptr;
    if (!b) continue;
    copy->SetActive(true);
    engine::Ref<CarList> self(this);
    // Apart from "all", the label is a group's full name, the same text SelectType passes to
    // GetTypeCars.
    b->Initialize(label, [self, label] {
      engine::Log::Info("[UI] selecting carlist type: " + label);
      if (CarList* l = self.get()) l->SelectType(label);
    });
  }
  if (auto* rt = engine::ui::RectTransform::Of(brandTypesParent->gameObject()))
    for (int i = 0; i < 3; ++i) engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
}

void CarList::InitializeView() {
  viewShown_ = true;
  if (!initialized) BuildBrandButtons();
  const Client::DataManager* data = Store();
  std::string brand;
  auto* ui = Base::InstanceManifest::GetInstance<UIManager>();
  // A selected car decides the brand through the first record of its group; otherwise the store's
  // first brand is used.
  if (Client::Car* car = ui ? ui->selection.car() : nullptr) {
    const auto* group = data ? data->GetGroup(car->ID()) : nullptr;
    if (group && !group->Car_Data.empty()) brand = std::string(group->Car_Data.front().manufacturer);
  }
  engine::Log::Info(engine::text::Format("[UI] shortcut brand: {0}", brand));
  if (brand.empty()) {
    if (!data || data->GetAllBrands().empty()) {
      // No stock (yet): the no-cars page; the list fills itself when the stock arrives.
      currentBrand.clear();
      BuildTypeButtons();
      LoadCars(nullptr);
      return;
    }
    brand = data->GetAllBrands().front();
  }
  currentBrand = brand;
  // Brand and category are set directly, without SelectBrand, so no fade delays the first cards.
  currentCategory = kAll;
  BuildTypeButtons();
  LoadBrand();
}

void CarList::DeactivateView() {
  // Cleared so that stock arriving later does not refill a hidden list.
  viewShown_ = false;
  pending_.Kill();
  carPool.DeactivateAll();
}

void CarList::LoadBrand() {
  const Client::DataManager* data = Store();
  LoadCars(data ? data->GetBrand(currentBrand) : nullptr);
}

// Old cards return to the pool before new ones are drawn. Null records, and a pool that yields no
// card, are skipped.
void CarList::LoadCars(const std::vector<const CarData*>* cars) {
  carPool.DeactivateAll();
  if (!cars || cars->empty()) {
    if (noCarsAvailText) noCarsAvailText->Show();
    return;
  }
  if (noCarsAvailText) noCarsAvailText->Hide();
  for (const CarData* car : *cars) {
    CarListView* card = car ? carPool.Get() : nullptr;
    if (card) card->Initialize(*car);
  }
  if (engine::ui::ScrollRect* scroll = scrollRect.get()) {
    // The column starts at its first card: lay the cards out, then scroll to the top.
    if (carsPage && carsPage->rectTransform)
      engine::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(carsPage->rectTransform.get());
    // Stops leftover motion that would carry the new cards away from the top.
    scroll->StopMovement();
    scroll->SetVerticalNormalizedPosition(1);
  }
  if (carsPage) carsPage->Show();
}

void CarList::AfterFade(std::function<void()> load) {
  pending_.Kill();
  // Without a cards page there is nothing to wait for, so the delay is 0; otherwise it equals the
  // page's fade time, for example the 0.3 set in BuildCarList.
  const float wait = carsPage ? carsPage->fadeTime : 0.0f;
  engine::Ref<CarList> self(this);
  pending_ = engine::DelayedCall(wait, [self, load = std::move(load)] {
               if (self) load();
             }).SetTarget(this);
}

void CarList::SelectBrand(const std::string& brand) {
  // Repeated choices and clicks during a fade are dropped, not queued.
  if (brand == currentBrand || (carsPage && carsPage->isFading)) return;
  currentBrand = brand;
  // The brand's cards are all its models: choosing "all" next changes nothing.
  currentCategory = kAll;
  if (Kit::UI::Page* p = carsPage.get()) {
    p->Hide();
    p->forceFade = true;
  }
  engine::Ref<CarList> self(this);
  AfterFade([self, brand] {
    CarList* l = self.get();
    // The brand may have changed during the wait, for instance through InitializeView; its cards
    // must not be overwritten.
    if (!l || l->currentBrand != brand) return;
    engine::Log::Info("[UI] selecting new brand " + brand);
    l->LoadBrand();
    l->BuildTypeButtons();
    if (l->carsPage) l->carsPage->Show();
  });
}

void CarList::SelectType(const std::string& type) {
  if (type == currentCategory || (carsPage && carsPage->isFading)) return;
  if (carsPage) carsPage->Hide();
  // Set before the wait, so a second click on the same model is ignored at once.
  currentCategory = type;
  engine::Ref<CarList> self(this);
  if (type == kAll) {
    AfterFade([self] {
      if (CarList* l = self.get()) l->LoadBrand();
    });
    return;
  }
  // The model's records, taken now; the store keeps them for the whole run.
  const Client::DataManager* data = Store();
  std::vector<const CarData*> cars;
  if (const auto* records = data ? data->GetTypeCars(type) : nullptr)
    for (const CarData& c : *records) cars.push_back(&c);
  // The vector moves into the callback, which keeps the list alive until LoadCars has read it.
  AfterFade([self, cars = std::move(cars)] {
    if (CarList* l = self.get()) l->LoadCars(&cars);
  });
}

void CarList::VisitFields(engine::Fields& f) {
  f("buttonTemplate", buttonTemplate)("carView", carView)("buttons", buttons)("carsPage", carsPage)(
      "disabledCars", disabledCars)("scrollRect", scrollRect)("brandTypesParent", brandTypesParent)(
      "noCarsAvailText", noCarsAvailText)("initialized", initialized)("currentBrand", currentBrand)("currentCategory",
                                                                                                    currentCategory);
}
