/*
 * Drives the home, description and gallery tabs for one car and checks what they show, select and
 * request. CarTabs reads the demo stock, builds a paintable car and ties the interface's selection
 * hooks to its own fields, so a tab reads its car and variant from the test and writes its choice
 * back there. HomeTabs and GalleryTabs add a page with a scrolling picture row. A test normally
 * calls Select, shows the tab, runs frames so that fades and loading can advance, then reads
 * widgets, pools or the log.
 */
#include "MediaFixture.h"
#include "catalogue/DataManager.h"
#include "configurator/Configurator.h"
#include "platform/ui/Layout.h"
#include "ui/DescriptionTab.h"
#include "ui/GalleryTab.h"
#include "ui/HomeTab.h"
#include "ui/UIManager.h"

namespace uiapp {
namespace {

using Client::Models::Data::CarData;
using Client::Models::Data::CarGroupData;

// The detail tabs against the demo stock and media: the selection is the test's own, handed to
// the interface as the showroom world does.
class CarTabs : public MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    GameObject* managers = GameObject::Create("Managers");
    data = managers->AddComponent<Client::DataManager>();
    const auto& root = testsupport::DemoContent();
    auto text = [](const fs::path& p) {
      auto bytes = testsupport::ReadBytes(p);
      return std::string(bytes.begin(), bytes.end());
    };
    ASSERT_TRUE(data->ReadBinder(text(root / "binder.json")));
    ASSERT_EQ(data->ReadStock(text(root / "media" / "carData")), Client::CarStore::StockRead::Indexed);
    configurator = managers->AddComponent<Configurator>();
    ui = GameObject::Create("UIManager", canvasGo)->AddComponent<UIManager>();
    // These hooks return the fields as they are at the time of the call. Assigning car, group or
    // variant therefore changes the selection without notifying a tab, which sees it when it next
    // asks.
    ui->selection.CurrentCar = [this] { return car; };
    ui->selection.CurrentGroup = [this] { return group; };
    ui->selection.CurrentVariant = [this] { return variant; };
    // Closes the loop: a choice made by a tab lands in variant, where the test can compare it by
    // address with the stock record.
    ui->selection.SelectVariant = [this](const CarData* v) { variant = v; };
    // Loads nothing. The media name is recorded and onShow is kept in pendingShow, so the test
    // decides when the panorama counts as ready. The last callback is dropped.
    ui->selection.ShowPanorama = [this](const std::string& media, int, std::function<void()> onShow,
                                        std::function<void()>) {
      panoramas.push_back(media);
      pendingShow = std::move(onShow);
    };

    // The selected car: paints for white and black metallic, in its one paint slot.
    GameObject* carGo = GameObject::Create("car_skoda_kodiaq");
    car = carGo->AddComponent<Client::Car>();
    auto* cfg = carGo->AddComponent<Client::CarConfiguration>();
    car->CarConfiguration.Reset(cfg);
    body = carGo->AddComponent<MeshRenderer>();
    // The body starts with one unnamed material. Painting replaces that entry, and the tests read
    // it back as sharedMaterials()[0].
    body->SetSharedMaterials({std::make_shared<Material>()});
    cfg->References.Renderers.push_back({0, Ref<MeshRenderer>(body)});
    // The first entry spells out std::pair so that the element type of the list can be deduced;
    // the braced entries convert to it.
    for (auto [name, code] : {std::pair{"white", 3}, {"black", 13}, {"grey", 30}}) {
      Client::CarMaterial m;
      m.HumanName = name;
      m.Material = std::make_shared<Material>();
      // The paint's name is copied onto the material, so a test can tell from the renderer alone
      // which paint is on the car.
      m.Material->name = name;
      m.Colors = {static_cast<Client::Models::TC_ColorHuman>(code)};
      cfg->Materials.push_back(m);
    }
    Frames(1, 0.02f);
  }

  // A linear search by full name. The result points into the data manager's own groups and is null
  // when no name matches.
  const CarGroupData* FindGroup(const std::string& name) {
    for (const auto* g : data->GetAllGroupsData())
      if (g->fullName == name) return g;
    return nullptr;
  }
  // Sets the group and variant before telling the configurator, so both are in place if it asks
  // for the selection. The default index of -1 clears the variant; any other value must be a valid
  // index into the group's cars, as the range is not checked.
  void Select(const std::string& groupName, int variantIndex = -1) {
    group = FindGroup(groupName);
    ASSERT_NE(group, nullptr);
    variant = variantIndex < 0 ? nullptr : &group->Car_Data[static_cast<size_t>(variantIndex)];
    configurator->OnCarSelect(car, group);
  }

  // A picture widget template: picture and loader.
  UI_CustomImage* ImageTemplate(GameObject* parent) {
    GameObject* go = GameObject::Create("Picture", parent);
    // The same 600 by 400 as the viewport made by Row, so one picture fills one page of the
    // scroller.
    RectTransform::Of(go)->Set({0, 0.5f}, {0, 0.5f}, {0, 0}, {600, 400});
    GameObject* pic = GameObject::Create("Image", go);
    auto* w = go->AddComponent<UI_CustomImage>();
    w->img.Reset(pic->AddComponent<RawImage>());
    w->imgCanvas.Reset(pic->AddComponent<CanvasGroup>());
    // Short enough to finish within the few frames that the tests run.
    w->fadeDuration = 0.05f;
    return w;
  }
  // A horizontal row that a layout places, in a viewport.
  GameObject* Row(const std::string& name, GameObject* parent, RectTransform*& content) {
    GameObject* view = GameObject::Create(name, parent);
    RectTransform::Of(view)->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 400});
    GameObject* contentGo = GameObject::Create("Content", view);
    content = RectTransform::Of(contentGo);
    content->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 400});
    auto* layout = contentGo->AddComponent<HorizontalLayoutGroup>();
    // The layout must leave the pictures' own width alone and not spread them, or a page would no
    // longer be one viewport wide. The fitter below then widens the content with the number of
    // pictures.
    layout->childControlWidth = false;
    layout->childForceExpandWidth = false;
    contentGo->AddComponent<ContentSizeFitter>()->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    return view;
  }

  Client::DataManager* data = nullptr;
  Configurator* configurator = nullptr;
  UIManager* ui = nullptr;
  Client::Car* car = nullptr;
  MeshRenderer* body = nullptr;
  const CarGroupData* group = nullptr;
  const CarData* variant = nullptr;
  // The media names requested so far, in order; its length shows how many requests were made.
  std::vector<std::string> panoramas;
  // Empty until a panorama is requested, so check it before calling: an empty std::function
  // throws.
  std::function<void()> pendingShow;
};

// Adds a home tab whose variant row has one picture per page. Moving the row to another page is
// what changes the selected variant, so the tests steer through galleryView and read variant, the
// two texts and the car body.
class HomeTabs : public CarTabs {
 protected:
  void SetUp() override {
    CarTabs::SetUp();
    home = MakePage<HomeTab>("Home");
    // Starts hidden so that the test's own Show is what fills the tab, after Select has been
    // called.
    home->hiddenOnStart = true;
    home->fadeTime = 0.05f;
    RectTransform* content = nullptr;
    GameObject* view = Row("Variants", home->gameObject(), content);
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->vertical = false;
    scroll->content.Reset(content);
    home->galleryView.Reset(view->AddComponent<Kit::UI::SnappingScrollRect>());
    GameObject* idle = GameObject::Create("Idle", home->gameObject());
    // The parent for parked pictures, including the template, is inactive so that nothing under it
    // is drawn or updated.
    idle->SetActive(false);
    home->content.Reset(content->transform());
    home->disabledContent.Reset(idle->transform());
    home->imgTemplate.Reset(ImageTemplate(idle));
    name = GameObject::Create("Name", home->gameObject())->AddComponent<Text>();
    info = GameObject::Create("Info", home->gameObject())->AddComponent<Text>();
    home->carName.Reset(name);
    home->carInfo.Reset(info);
    Frames(1, 0.02f);
  }
  HomeTab* home = nullptr;
  Text* name = nullptr;
  Text* info = nullptr;
};

// Page numbers and variant indices differ once a variant without a photo is left out. PageVariants
// holds the mapping {0, 1, 3, 4}, so page 2 stands for variant 3 and page 3 for variant 4.
TEST_F(HomeTabs, EachPageOfTheVariantRowSelectsItsOwnVariantAndRepaintsTheCar) {
  // Kodiaq: the third of five variants has no photo, so it has no page.
  Select("Škoda Kodiaq");
  LogCapture cap;
  home->Show();
  Frames(3, 0.02f);
  EXPECT_TRUE(cap.Has("[UI] HOME TAB: auto selecting first variant"));
  EXPECT_EQ(variant, &group->Car_Data[0]);
  EXPECT_EQ(home->PageVariants(), (std::vector<int>{0, 1, 3, 4}));
  EXPECT_TRUE(cap.Has("HOMETAB: car view: 0"));
  EXPECT_EQ(name->text(), group->Car_Data[0].FullName());

  // Page 9 does not exist and ends on the last page, which is variant 4. It follows page 1 so that
  // the selection has to change for the check to pass.
  const struct { int page, variantIndex; } pages[] = {{2, 3}, {3, 4}, {1, 1}, {9, 4}};
  for (const auto& p : pages) {
    home->galleryView->LerpToPage(p.page);
    EXPECT_EQ(variant, &group->Car_Data[static_cast<size_t>(p.variantIndex)]) << p.page;
    EXPECT_EQ(info->text(), std::string(group->Car_Data[static_cast<size_t>(p.variantIndex)].type_info));
  }
  EXPECT_TRUE(cap.Has("[STATE] variant 2"));

  // The other variants' colours are not among the car's paints; back on the first variant
  // ("EBM") the grey paint goes on again.
  cap.Clear();
  home->galleryView->LerpToPage(0);
  EXPECT_TRUE(cap.Contains("[CFG] Paintjob: grey"));
  EXPECT_EQ(body->sharedMaterials()[0]->name, "grey");

  // Shown again with the third variant chosen elsewhere: it is kept, and the row starts on the
  // first page (that variant has none).
  home->HideInstantly();
  variant = &group->Car_Data[2];
  cap.Clear();
  home->Show();
  Frames(3, 0.02f);
  EXPECT_TRUE(cap.Contains("[UI] HOME TAB: variant already set: "));
  EXPECT_EQ(variant, &group->Car_Data[2]);
  EXPECT_TRUE(cap.Has("HOMETAB: car view: 0"));
}

// The car is cleared before Show because the tab asks for it at that moment. Finding none, it logs
// and stops before taking a picture from the pool.
TEST_F(HomeTabs, WithoutACarTheTabIsLeftAsItIs) {
  car = nullptr;
  LogCapture cap;
  home->Show();
  Frames(3, 0.02f);
  EXPECT_TRUE(cap.Has("[UI] no car selected"));
  EXPECT_EQ(home->imgPool.UsedCount(), 0);
}

// Builds the tab by hand and shows it four times: with no variant, with a stock record, with the
// same record again, and with a damaged copy. The fields are refilled on each Show, so nothing
// from an earlier one may remain.
TEST_F(CarTabs, TheDescriptionFollowsTheNumberPatternsAndSurvivesABadDate) {
  auto* tab = GameObject::Create("Description", canvasGo)->AddComponent<DescriptionTab>();
  auto text = [&](const char* n) { return GameObject::Create(n, tab->gameObject())->AddComponent<Text>(); };
  tab->longDescription.Reset(text("long"));
  tab->provoz.Reset(text("provoz"));
  tab->tachometr.Reset(text("tachometr"));
  tab->objem.Reset(text("objem"));
  tab->vykon.Reset(text("vykon"));
  tab->palivo.Reset(text("palivo"));
  tab->karoserie.Reset(text("karoserie"));
  auto* tag = GameObject::Create("Tag", tab->gameObject())->AddComponent<CarInfoTag>();
  tag->price.Reset(text("price"));
  tag->carName.Reset(text("name"));
  tab->carInfo.Reset(tag);
  // One icon per equipment feature, in the helper's order. The check further down uses the same
  // index for a flag and its icon, so the two counts must agree.
  for (size_t i = 0; i < Client::Models::EquipmentDataHelper::kFeatureCount; ++i) {
    auto* icon = GameObject::Create("Icon", tab->gameObject())->AddComponent<IkonaVybavy>();
    icon->image.Reset(icon->gameObject()->AddComponent<Image>());
    tab->ikony.emplace_back(icon);
  }
  // Two different colours, so that an icon's colour tells whether its feature is present.
  tab->iconActiveColor = Color::green();
  tab->iconDisabledColor = Color::gray();
  tab->fullContent.Reset(GameObject::Create("Full", tab->gameObject()));
  tab->noRefContent.Reset(GameObject::Create("NoRef", tab->gameObject()));

  // Without a variant the tab swaps its content for the replacement object and does not read a
  // record.
  tab->Show();  // nothing selected
  EXPECT_FALSE(tab->fullContent->activeSelf());
  EXPECT_TRUE(tab->noRefContent->activeSelf());

  Select("Škoda Octavia", 0);
  tab->Show();
  EXPECT_TRUE(tab->fullContent->activeSelf());
  EXPECT_EQ(tag->price->text(), " 638 900 Kč");
  EXPECT_EQ(tag->carName->text(), "Škoda Octavia Style 2.0 TDI 110 kW DSG");
  EXPECT_EQ(tab->provoz->text(), "06/2025");
  EXPECT_EQ(tab->tachometr->text(), "  10 km");
  EXPECT_EQ(tab->objem->text(), " 1 968 ccm");
  EXPECT_EQ(tab->vykon->text(), "  110 kW");
  EXPECT_EQ(tab->palivo->text(), "nafta");
  EXPECT_EQ(tab->karoserie->text(), "liftback");
  EXPECT_EQ(tab->longDescription->text(),
            std::string(variant->longDescription) + "\r\n\r\n" + std::string(variant->shortDescription));
  // The expected flags come from the helper itself. This checks that the tab puts each flag on the
  // right icon, not which equipment the car has.
  const auto flags = Client::Models::EquipmentDataHelper::GetIcons(variant);
  for (size_t i = 0; i < flags.size(); ++i)
    EXPECT_EQ(tab->ikony[i]->image->color(), flags[i] ? Color::green() : Color::gray()) << i;

  // Shown twice: the description is the record's, not appended to.
  tab->Show();
  EXPECT_EQ(tab->longDescription->text(),
            std::string(variant->longDescription) + "\r\n\r\n" + std::string(variant->shortDescription));

  // A copy keeps the stock record intact; variant is then pointed at it, as if it had been
  // selected.
  CarData odd = *variant;
  odd.date_in = "not a date";
  odd.price = "about a million";
  variant = &odd;
  tab->Show();
  // A bad field affects its own text alone: the date is empty, the price keeps just its unit, and
  // the engine volume is still shown.
  EXPECT_EQ(tab->provoz->text(), "");
  EXPECT_EQ(tag->price->text(), "   Kč");
  EXPECT_EQ(tab->objem->text(), " 1 968 ccm");
}

// Adds a gallery tab and its full-screen companion around one shared scroller. FullscreenGallery
// moves the view that holds this scroller between the tab and the backdrop, so the pictures and
// page index are the same objects in both places.
class GalleryTabs : public CarTabs {
 protected:
  void SetUp() override {
    CarTabs::SetUp();
    gallery = MakePage<GalleryTab>("Gallery");
    gallery->hiddenOnStart = true;
    gallery->fadeTime = 0.05f;
    RectTransform* content = nullptr;
    GameObject* view = Row("Photos", gallery->gameObject(), content);
    auto* scroll = view->AddComponent<Kit::UI::BetterSnappingScroll>();
    scroll->viewport.Reset(RectTransform::Of(view));
    scroll->content.Reset(content);
    gallery->galleryView.Reset(scroll);
    GameObject* idle = GameObject::Create("Idle", gallery->gameObject());
    idle->SetActive(false);
    gallery->active.Reset(content->transform());
    gallery->disabled.Reset(idle->transform());
    gallery->imgTemplate.Reset(ImageTemplate(idle));
    GameObject* interior = GameObject::Create("Interior", gallery->gameObject());
    gallery->interiorView.Reset(interior);
    gallery->interiorButton.Reset(interior->AddComponent<Button>());
    // Counts how often the gallery announces the interior, separately from how often it requests
    // one.
    gallery->showInteriorUI.Add([this] { ++interiorShown; });

    // Its full-screen view.
    GameObject* backdropGo = GameObject::Create("Backdrop", canvasGo);
    RectTransform::Of(backdropGo)->Stretch();
    backdropGo->AddComponent<CanvasGroup>();
    backdrop = backdropGo->AddComponent<Kit::UI::Page>();
    backdrop->hiddenOnStart = true;
    full = gallery->gameObject()->AddComponent<FullscreenGallery>();
    full->fullscreenTransform.Reset(backdropGo->transform());
    // The home position of the view: leaving full screen has to put it back under this parent.
    full->viewportTransform.Reset(gallery->transform());
    full->scrollRectTransform.Reset(RectTransform::Of(view));
    full->snappingScroll.Reset(scroll);
    full->fullscreenPage.Reset(backdrop);
    Frames(1, 0.02f);
  }
  // Asks the scroller for its page count, not the transform, so it is right only once the scroller
  // has taken in the pictures. Tests run frames first.
  int Pages() const { return gallery->galleryView->childCount; }
  GalleryTab* gallery = nullptr;
  Kit::UI::Page* backdrop = nullptr;
  FullscreenGallery* full = nullptr;
  int interiorShown = 0;
};

// The page count is the smaller of six and the number of photos: ten give 6, three give 3, none
// give 0. The interior entry depends on the panorama alone, since six photos without one still
// hide it.
TEST_F(GalleryTabs, ShowsAtMostSixPhotosAndTheInteriorOnlyWhereThereIsOne) {
  const struct {
    const char* groupName;
    int variantIndex;
    int pages;
    bool interior;
  } cases[] = {
      {"Škoda Octavia", 0, 6, true},   // ten photos, a panorama
      {"Škoda Fabia", 0, 3, true},     // three photos
      {"Škoda Octavia", 1, 6, false},  // six photos, no panorama
      {"Škoda Kodiaq", 2, 0, false},   // no photos
  };
  for (const auto& c : cases) {
    Select(c.groupName, c.variantIndex);
    gallery->Show();
    Frames(4, 0.05f);
    EXPECT_EQ(Pages(), c.pages) << c.groupName << " " << c.variantIndex;
    EXPECT_EQ(gallery->interiorView->activeSelf(), c.interior) << c.groupName << " " << c.variantIndex;
    // Hiding must hand the pictures back, otherwise they would add to the pages of the next case.
    gallery->Hide();
    Frames(4, 0.05f);
    EXPECT_EQ(gallery->imgPool.UsedCount(), 0);
  }
}

// The first press makes the request, marks it pending and disables the button, so the second press
// adds nothing to panoramas. Running the stored callback ends the wait, announces the interior
// once and makes the button usable again.
TEST_F(GalleryTabs, TheInteriorIsFetchedOnceHoweverOftenItIsTapped) {
  Select("Škoda Octavia", 0);
  gallery->Show();
  Frames(4, 0.05f);
  gallery->interiorButton->Press();
  gallery->interiorButton->Press();
  EXPECT_EQ(panoramas, (std::vector<std::string>{"pano_4817011"}));
  EXPECT_TRUE(gallery->InteriorPending());
  EXPECT_FALSE(gallery->interiorButton->interactable());
  ASSERT_TRUE(pendingShow);
  pendingShow();
  EXPECT_EQ(interiorShown, 1);
  EXPECT_FALSE(gallery->InteriorPending());
  EXPECT_TRUE(gallery->interiorButton->interactable());
}

TEST_F(GalleryTabs, FullScreenTwiceReturnsToTheViewportOnTheSamePage) {
  Select("Škoda Octavia", 0);
  gallery->Show();
  // Six pages must be registered before page 3 can be forced, and loading may take a varying
  // number of frames, hence the wait on a condition.
  ASSERT_TRUE(StepUntil([&] { return Pages() == 6; }));
  Frames(2, 0.05f);
  // A page other than the first, so a scroller that fell back to its start while changing parents
  // would be noticed.
  gallery->galleryView->ForcePage(3);
  RectTransform* view = full->scrollRectTransform.get();
  LogCapture cap;
  full->ToggleFullscreen();
  Frames(3, 0.05f);
  EXPECT_TRUE(full->isFullscreen);
  EXPECT_EQ(view->transform()->parent(), backdrop->transform());
  EXPECT_EQ(gallery->galleryView->CurrentIndex(), 3);
  full->ToggleFullscreen();
  Frames(3, 0.05f);
  EXPECT_FALSE(full->isFullscreen);
  EXPECT_EQ(view->transform()->parent(), gallery->transform());
  EXPECT_EQ(gallery->galleryView->CurrentIndex(), 3);
  // One reset for each toggle, on the way in and on the way out.
  EXPECT_EQ(cap.Count("fullscreen ResetView"), 2u);
  // Zero offsets put the edges of the view on its anchors. Row gave it a fixed 600 by 400
  // rectangle, whose offsets cannot both be zero, so this shows that the reset took place.
  EXPECT_EQ(view->offsetMin(), Vector2(0, 0));
  EXPECT_EQ(view->offsetMax(), Vector2(0, 0));
}

}  // namespace
}  // namespace uiapp
