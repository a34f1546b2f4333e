// The car list against the demo stock: the start brand, brand and model choices with the cards
// page's fade, the list opened before the stock arrived, leaving the view while a load waits, and
// the cards' addresses.
#include "MediaFixture.h"
#include "catalogue/DataManager.h"
#include "platform/core/Log.h"
#include "ui/CarList.h"
#include "ui/CarListBuilder.h"
#include "ui/UIManager.h"

namespace uiapp {
namespace {

using Client::Models::Data::CarData;

// Builds the list under a canvas with a data manager and a UIManager, but leaves the stock unread,
// so that a test can open the list first. Tests that need cars call ReadStock before
// InitializeView or LoadCars.
class CarListTest : public MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    data = GameObject::Create("Data")->AddComponent<Client::DataManager>();
    uiManager = GameObject::Create("UIManager", canvasGo)->AddComponent<UIManager>();
    // The lambda reads the field at the time of the call, so a test changes the selected car by
    // assigning car. Null stands for no selection.
    uiManager->selection.CurrentCar = [this] { return car; };
    GameObject* bar = GameObject::Create("Bar", canvasGo);
    RectTransform::Of(bar)->Stretch();
    built = ::ui::BuildCarList(bar);
    list = built.list;
    Frames(1, 0.02f);
  }
  // Reads the binder and then the car records from the demo content. It does not raise
  // OnAllDataFetched itself, which lets a test decide when the list is told.
  void ReadStock() {
    const auto& root = testsupport::DemoContent();
    auto text = [](const fs::path& p) {
      auto bytes = testsupport::ReadBytes(p);
      return std::string(bytes.begin(), bytes.end());
    };
    ASSERT_TRUE(data->ReadBinder(text(root / "binder.json")));
    ASSERT_EQ(data->ReadStock(text(root / "media" / "carData")), Client::CarStore::StockRead::Indexed);
  }
  // The labels of the buttons under a row, in order.
  static std::vector<std::string> Labels(Transform* row) {
    std::vector<std::string> out;
    for (int i = 0; i < row->childCount(); ++i) {
      GameObject* child = row->GetChild(i)->gameObject();
      // Children without a CarListButton are skipped, so other objects in the row do not disturb
      // the comparison.
      if (auto* b = child->GetComponent<CarListButton>(); b) out.push_back(b->btntext->text());
    }
    return out;
  }
  // The names on the cards being shown, in order.
  std::vector<std::string> CardNames() const {
    // Reads the live children of the cards page, not the pool's own count. A card given back to
    // the pool must therefore leave this parent, or it would still be listed here.
    std::vector<std::string> out;
    Transform* cards = list->carsPage->transform();
    for (int i = 0; i < cards->childCount(); ++i)
      if (auto* v = cards->GetChild(i)->gameObject()->GetComponent<CarListView>())
        out.push_back(v->carInfo->carName->text());
    return out;
  }
  // Invokes the click event of the first button with this label, without any pointer input. A
  // missing label is recorded as a failure and the test carries on, so a tap meant to be ignored
  // still needs its button to exist.
  void Tap(Transform* row, const std::string& label) {
    for (int i = 0; i < row->childCount(); ++i) {
      auto* b = row->GetChild(i)->gameObject()->GetComponent<CarListButton>();
      if (b && b->btntext->text() == label) {
        b->button->onClick.Invoke();
        return;
      }
    }
    ADD_FAILURE() << "no button " << label;
  }
  // The brand has to exist in stock that was already read, since the result of GetBrand is
  // dereferenced unchecked.
  size_t BrandCount(const std::string& brand) const { return data->GetBrand(brand)->size(); }

  Client::DataManager* data = nullptr;
  UIManager* uiManager = nullptr;
  Client::Car* car = nullptr;
  ::ui::CarListTab built;
  CarList* list = nullptr;
};

// InitializeView without stock leaves the list uninitialized and showing its "no cars" text. The
// event alone then completes the work: there is no second InitializeView call here.
TEST_F(CarListTest, OpenedBeforeTheStockShowsNoCarsAndFillsItselfWhenTheStockArrives) {
  list->InitializeView();
  Frames(4);
  EXPECT_TRUE(list->noCarsAvailText->IsVisible);
  EXPECT_FALSE(list->initialized);
  EXPECT_TRUE(Labels(list->buttons.get()).empty());

  ReadStock();
  // Raised after the read, because the list looks up brands and cars in the data manager when it
  // reacts.
  data->OnAllDataFetched.Invoke();
  Frames(4);
  EXPECT_EQ(Labels(list->buttons.get()), data->GetAllBrands());
  EXPECT_FALSE(list->noCarsAvailText->IsVisible);
  EXPECT_EQ(list->currentBrand, "Škoda");
  EXPECT_EQ(CardNames().size(), BrandCount("Škoda"));
  EXPECT_EQ(Labels(list->brandTypesParent.get()),
            (std::vector<std::string>{"all", "Škoda Octavia", "Škoda Kodiaq", "Škoda Fabia", "Škoda Enyaq Coupé"}));
}

// A selected car whose id has no stock resolves to an empty brand, and the list falls back to the
// first one. The log line shows the looked-up brand, which is why it ends empty in the second case
// although Škoda is displayed.
TEST_F(CarListTest, StartsOnTheSelectedCarsBrandElseOnTheFirstBrand) {
  ReadStock();
  const struct {
    const char* carId;
    const char* brand;
    const char* logged;
  } cases[] = {
      {"car_toyota_corolla", "Toyota", "[UI] shortcut brand: Toyota"},
      {"car_without_stock", "Škoda", "[UI] shortcut brand: "},
  };
  for (const auto& c : cases) {
    LogCapture log;
    GameObject* go = GameObject::Create(c.carId);
    car = go->AddComponent<Client::Car>();
    car->ObjectData.ID = c.carId;
    list->InitializeView();
    Frames(2);
    EXPECT_EQ(list->currentBrand, c.brand);
    EXPECT_TRUE(log.Has(c.logged)) << c.carId;
    EXPECT_EQ(CardNames().size(), BrandCount(c.brand));
    // The view is closed before the car is destroyed, and the pointer is then cleared so that the
    // selection hook cannot return a dead object on the next round.
    list->DeactivateView();
    Object::DestroyImmediate(go);
    car = nullptr;
  }
}

// The first tap wins: Volkswagen starts the fade, and the Toyota and Fabia taps that follow are
// dropped, not queued. After enough frames the brand, cards and model row must all belong to
// Volkswagen.
TEST_F(CarListTest, BrandThenModelShowTheirCardsAndTapsDuringTheFadeAreIgnored) {
  ReadStock();
  list->InitializeView();
  Frames(8);
  Tap(list->buttons.get(), "Volkswagen");
  Tap(list->buttons.get(), "Toyota");  // the cards page is fading out
  // One step of 0.1 s leaves the fade unfinished. The model row still carries the Škoda labels at
  // this point, so the next tap finds its button.
  Frames(1, 0.1f);
  Tap(list->brandTypesParent.get(), "Škoda Fabia");  // still fading
  Frames(8);
  EXPECT_EQ(list->currentBrand, "Volkswagen");
  EXPECT_EQ(CardNames().size(), BrandCount("Volkswagen"));
  EXPECT_EQ(Labels(list->brandTypesParent.get()),
            (std::vector<std::string>{"all", "Volkswagen Golf", "Volkswagen Passat"}));
  EXPECT_TRUE(list->carsPage->IsVisible);

  // No frame runs between this tap and the check, so a fade started by mistake would still be
  // visible in isFading.
  Tap(list->brandTypesParent.get(), "all");  // the brand's cards are all its models already
  EXPECT_FALSE(list->carsPage->isFading);
  Tap(list->brandTypesParent.get(), "Volkswagen Passat");
  Frames(8);
  const std::vector<std::string> names = CardNames();
  ASSERT_EQ(names.size(), data->GetTypeCars("Volkswagen Passat")->size());
  // rfind with position 0 can match at the start alone, which makes this a test for the prefix.
  for (const std::string& n : names) EXPECT_EQ(n.rfind("Volkswagen Passat", 0), 0u) << n;

  Tap(list->buttons.get(), "Volkswagen");  // the current brand: nothing
  EXPECT_FALSE(list->carsPage->isFading);
}

// A tap on a brand leaves its load waiting for the fade. The frames after DeactivateView would
// give that load time to run, so the empty page proves that it was cancelled and not just hidden.
TEST_F(CarListTest, LeavingTheViewCancelsTheWaitingLoad) {
  ReadStock();
  list->InitializeView();
  Frames(8);
  Tap(list->buttons.get(), "BMW");
  EXPECT_TRUE(list->LoadPending());
  list->DeactivateView();
  Frames(8);
  EXPECT_FALSE(list->LoadPending());
  EXPECT_TRUE(CardNames().empty());
  EXPECT_EQ(list->carPool.UsedCount(), 0);
}

TEST_F(CarListTest, MoreCardsThanThePoolHeldAllShow) {
  ReadStock();
  // The filling loop repeats earlier entries: at size 19 it adds entry 0 again, at size 20 entry
  // 1. The brand must start with at least 19 cars, as a smaller size would index past the end, and
  // with no more than 45 for the expected count to hold.
  std::vector<const CarData*> many;
  for (const auto* c : *data->GetBrand("Škoda")) many.push_back(c);
  while (many.size() < 45) many.push_back(many[many.size() % 19]);
  // Called directly, so the cards are there at once without a fade. Repeated pointers are not
  // merged: 45 entries need 45 cards.
  list->LoadCars(&many);
  EXPECT_EQ(list->carPool.UsedCount(), 45);
  EXPECT_EQ(CardNames().size(), 45u);
}

TEST_F(CarListTest, ACardOpensTheCarsPageWithItsIdAsOneEscapedSegment) {
  ReadStock();
  UIManager::ProductWebsite = "https://dealer.example/";
  // The altered records are copies, so their other fields stay filled and the stock itself is
  // unchanged.
  CarData odd = *data->GetBrand("Škoda")->front();
  odd.car_id = "12/../admin?x=1";
  CarData none = odd;
  none.car_id = "";
  std::vector<const CarData*> cars{data->GetBrand("Škoda")->front(), &odd, &none};
  list->LoadCars(&cars);
  Transform* cardsRoot = list->carsPage->transform();
  // Checked first because the loop below indexes three children. The car with an empty id still
  // gets a card; it is the click that opens nothing.
  ASSERT_EQ(cardsRoot->childCount(), 3);
  LogCapture log;
  for (int i = 0; i < 3; ++i)
    cardsRoot->GetChild(i)->gameObject()->GetComponent<CarListView>()->button->onClick.Invoke();
  EXPECT_TRUE(log.Has("Open url: https://dealer.example/redirect/4817011/"));
  EXPECT_TRUE(log.Has("Open url: https://dealer.example/redirect/12%2F..%2Fadmin%3Fx%3D1/"));
  EXPECT_EQ(log.Count("[UI] this car has no page to open"), 1u);
  // ProductWebsite is static and outlives the fixture, so it is set again for the tests that
  // follow.
  UIManager::ProductWebsite = "https://www.vellmora.example/";
}

}  // namespace
}  // namespace uiapp
