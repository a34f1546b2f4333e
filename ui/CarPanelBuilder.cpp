/*
 * Builds the car panel in code: a sliding navigation bar with four tabs, their buttons, the
 * controls over an interior and the black fade screen. BuildCarPanel runs one builder per tab;
 * each creates nodes, adds components and hands them their references, and those components fill
 * in the car's data later. Positions are mostly anchors, fractions of the parent counted from its
 * lower left corner. Events then join the parts, such as the gallery closing the bar when it shows
 * an interior. The result carries the bar, the fade screen and one HUD set per showroom type.
 */
#include "ui/CarPanelBuilder.h"

#include "platform/ui/Build.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Pack.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "ui/BetterSnappingScroll.h"
#include "ui/ColorConfigurator.h"
#include "ui/ColorPickerBuilder.h"
#include "ui/ContactFormBuilder.h"
#include "ui/DescriptionTab.h"
#include "ui/GalleryTab.h"
#include "ui/HideOnMapExit.h"
#include "ui/HomeTab.h"
#include "ui/LocalizationText.h"
#include "ui/PanelParts.h"
#include "ui/SnappingScrollRect.h"

namespace ui {

using namespace engine;
using namespace engine::ui;
using Client::Models::Objects::ShowroomType;
using Kit::UI::NavbarTab;

namespace {

const Color kPanel{0.08f, 0.09f, 0.11f, 0.82f};
const Color kAccent{0.85f, 0.62f, 0.24f, 1};

// For texts set at run time, such as names and figures; fixed wording goes through Caption.
Text* Label(GameObject* parent, const std::string& name, Vector2 anchorMin, Vector2 anchorMax, int size,
            TextAnchor align = TextAnchor::UpperLeft, FontStyle style = FontStyle::Normal) {
  RectTransform* rt = Node(name, parent);
  rt->Set(anchorMin, anchorMax, {0, 0}, {0, 0});
  auto* t = rt->gameObject()->AddComponent<Text>();
  t->SetFontSize(size);
  t->SetAlignment(align);
  t->SetFontStyle(style);
  // Texts made here take no clicks, so a button under one still receives them.
  t->raycastTarget = false;
  return t;
}

// A text of the interface language: the translation of `key`.
Text* Caption(GameObject* parent, const std::string& name, const std::string& key, Vector2 anchorMin, Vector2 anchorMax,
              int size, TextAnchor align = TextAnchor::UpperLeft, Color color = Color::white()) {
  RectTransform* rt = Node(name, parent);
  rt->Set(anchorMin, anchorMax, {0, 0}, {0, 0});
  return Kit::UI::AddLocalizedText(rt->gameObject(), key, size, align, color)->text.get();
}

template <typename T>
T* TabPageOf(GameObject* bar, const std::string& name, float width) {
  // T has to offer widthPercentage and fadeTime, as NavbarTab does. One width serves both the
  // anchor and widthPercentage, so the two agree; the page starts at 0.08, above the strip of tab
  // buttons.
  RectTransform* rt = Node(name, bar);
  rt->Set({0, 0.08f}, {width, 1}, {0, 0}, {0, 0});
  rt->gameObject()->AddComponent<CanvasGroup>();
  Frosted(rt, kPanel);
  T* tab = rt->gameObject()->AddComponent<T>();
  tab->widthPercentage = width;
  tab->fadeTime = 0.25f;
  return tab;
}

// A picture widget: a grey loading plate under the picture.
UI_CustomImage* Picture(GameObject* parent, Vector2 size) {
  RectTransform* rt = Node("Picture", parent);
  // Anchored at the middle of the left edge with a fixed size; BuildInterested overrides this by
  // stretching.
  rt->Set({0, 0.5f}, {0, 0.5f}, {0, 0}, size);
  RectTransform* loader = Stretched("Loading", rt->gameObject());
  Fill(loader, {0.2f, 0.21f, 0.24f, 1})->raycastTarget = false;
  auto* loadingGroup = loader->gameObject()->AddComponent<CanvasGroup>();
  // Made after the loading plate, so as a later sibling it is drawn over it.
  RectTransform* pic = Stretched("Image", rt->gameObject());
  auto* raw = pic->gameObject()->AddComponent<RawImage>();
  raw->raycastTarget = false;
  auto* picGroup = pic->gameObject()->AddComponent<CanvasGroup>();
  // Starts transparent, which leaves the plate visible until a picture is faded in.
  picGroup->SetAlpha(0);
  auto* w = rt->gameObject()->AddComponent<UI_CustomImage>();
  w->img.Reset(raw);
  w->imgCanvas.Reset(picGroup);
  w->loadingCanvas.Reset(loadingGroup);
  w->fadeDuration = 0.3f;
  return w;
}

// A viewport over a horizontal row placed by a layout.
RectTransform* Row(GameObject* parent, const std::string& name, Vector2 anchorMin, Vector2 anchorMax,
                   RectTransform*& content) {
  RectTransform* view = Node(name, parent);
  view->Set(anchorMin, anchorMax, {0, 0}, {0, 0});
  view->gameObject()->AddComponent<RectMask2D>();
  Fill(view, {0, 0, 0, 0.01f});
  // Handed back through the reference, because callers need the content as well as the view.
  content = Node("Content", view->gameObject());
  // The width is left at 0 because the fitter below takes it from the children.
  content->Set({0.5f, 0}, {0.5f, 1}, {0, 0}, {0, 0});
  auto* layout = content->gameObject()->AddComponent<HorizontalLayoutGroup>();
  // Children keep their own width, 600 for the Home pictures and 800 for the gallery's.
  layout->childControlWidth = false;
  layout->childForceExpandWidth = false;
  content->gameObject()->AddComponent<ContentSizeFitter>()->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
  return view;
}

GameObject* Idle(GameObject* parent) {
  GameObject* idle = GameObject::Create("Idle", parent);
  // Whatever is parented here stays hidden until it is moved to an active parent.
  idle->SetActive(false);
  return idle;
}

// Full and Preview fill the same area, and HomeTab is given both. The name, the info line, the
// paint list and the picker are children of the tab itself, so switching either content off leaves
// them in place.
HomeTab* BuildHome(GameObject* bar) {
  auto* home = TabPageOf<HomeTab>(bar, "Home", 0.42f);
  GameObject* go = home->gameObject();
  GameObject* full = Stretched("Full", go)->gameObject();
  GameObject* preview = Stretched("Preview", go)->gameObject();
  Caption(preview, "Hint", "ui_couldnt_get_data", {0.05f, 0.4f}, {0.95f, 0.6f}, 34, TextAnchor::MiddleCenter);
  home->fullContent.Reset(full);
  home->previewContent.Reset(preview);
  home->carName.Reset(Label(go, "CarName", {0.05f, 0.88f}, {0.95f, 0.97f}, 46, TextAnchor::UpperLeft, FontStyle::Bold));
  home->carInfo.Reset(Label(go, "CarInfo", {0.05f, 0.82f}, {0.95f, 0.88f}, 32));
  RectTransform* content = nullptr;
  RectTransform* view = Row(full, "Variants", {0.05f, 0.5f}, {0.95f, 0.8f}, content);
  auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
  scroll->vertical = false;
  scroll->content.Reset(content);
  auto* snapping = view->gameObject()->AddComponent<Kit::UI::SnappingScrollRect>();
  snapping->xOffsetRatio_4_3 = 20;
  snapping->xOffsetRatio_16_9 = 40;
  home->galleryView.Reset(snapping);
  GameObject* idle = Idle(go);
  home->content.Reset(content->transform());
  home->disabledContent.Reset(idle->transform());
  // 600 by 375 is a ratio of 1.6, the same as the gallery's 800 by 500.
  home->imgTemplate.Reset(Picture(idle, {600, 375}));

  // The paint list: the stocked colours, then the others.
  RectTransform* listRt = Node("Colors", go);
  listRt->Set({0.05f, 0.2f}, {0.95f, 0.47f}, {0, 0}, {0, 0});
  listRt->gameObject()->AddComponent<CanvasGroup>();
  auto* list = listRt->gameObject()->AddComponent<Kit::UI::ColorConfigurator>();
  Text* availableHeading =
      Caption(listRt->gameObject(), "AvailableHeading", "home_available_colors", {0, 0.85f}, {1, 1}, 28);
  availableHeading->SetFontStyle(FontStyle::Bold);
  Text* otherHeading = Caption(listRt->gameObject(), "OtherHeading", "home_other_colors", {0, 0.4f}, {1, 0.55f}, 28);
  otherHeading->SetFontStyle(FontStyle::Bold);
  list->paintAvailabiltyGO.emplace_back(availableHeading->gameObject());
  list->paintAvailabiltyGO.emplace_back(otherHeading->gameObject());
  auto section = [&](const char* name, Vector2 mn, Vector2 mx) {
    RectTransform* s = Node(name, listRt->gameObject());
    s->Set(mn, mx, {0, 0}, {0, 0});
    // Many paint jobs stay inside their section.
    s->gameObject()->AddComponent<RectMask2D>();
    auto* grid = s->gameObject()->AddComponent<GridLayoutGroup>();
    // A swatch and its gap take 56, so ten in a row need 10 x 48 + 9 x 8 = 552.
    grid->cellSize = {48, 48};
    grid->spacing = {8, 8};
    return s;
  };
  // The sections fit between the headings: available 0.55 to 0.85, the second heading 0.4 to 0.55,
  // other 0.05 to 0.4.
  list->availableColorsTransform.Reset(section("Available", {0, 0.55f}, {1, 0.85f})->transform());
  list->otherColorsTransform.Reset(section("Other", {0, 0.05f}, {1, 0.4f})->transform());
  GameObject* parked = Idle(listRt->gameObject());
  list->disabledButtons.Reset(parked->transform());
  RectTransform* swatch = Node("Swatch", parked);
  swatch->Set({0, 1}, {0, 1}, {0, 0}, {48, 48});
  swatch->gameObject()->AddComponent<CanvasGroup>();
  Image* swatchImage = Fill(swatch, Color::white());
  auto* swatchButton = swatch->gameObject()->AddComponent<Button>();
  RectTransform* gloss = Stretched("Gloss", swatch->gameObject());
  Image* glossImage = Fill(gloss, {1, 1, 1, 0.18f});
  // The gloss lies over the button and must let clicks through.
  glossImage->raycastTarget = false;
  // Replaces the full stretch: the gloss covers just the upper half.
  gloss->Set({0, 0.5f}, {1, 1}, {0, 0}, {0, 0});
  auto* button = swatch->gameObject()->AddComponent<Kit::UI::ColorConfigButton>();
  button->img.Reset(swatchImage);
  button->btn.Reset(swatchButton);
  button->glossOverlay.Reset(glossImage);
  button->hiddenAlpha = 1;
  button->fadeTime = 0.1f;
  button->disableInteractions = false;
  list->clrTemplate.Reset(button);
  home->colorConfigurator.Reset(list);

  // A colour of the visitor's own below the paint jobs.
  Caption(go, "PickerHeading", "home_colors", {0.05f, 0.15f}, {0.95f, 0.19f}, 28)->SetFontStyle(FontStyle::Bold);
  RectTransform* pickerRt = Node("Picker", go);
  pickerRt->Set({0.05f, 0.03f}, {0.95f, 0.15f}, {0, 0}, {0, 0});
  BuildColorPicker(pickerRt->gameObject());
  return home;
}

// Here the tab is a plain NavbarTab and the content logic sits beside it in a DescriptionTab on
// the same object, unlike the other three, which have a tab class of their own. The preShow
// listener at the end links the two.
NavbarTab* BuildDescription(GameObject* bar) {
  auto* tab = TabPageOf<NavbarTab>(bar, "Description", 0.42f);
  GameObject* go = tab->gameObject();
  auto* view = go->AddComponent<DescriptionTab>();
  GameObject* full = Stretched("Full", go)->gameObject();
  GameObject* none = Stretched("NoRef", go)->gameObject();
  view->fullContent.Reset(full);
  view->noRefContent.Reset(none);
  auto* tag = Node("InfoTag", full)->gameObject()->AddComponent<CarInfoTag>();
  RectTransform::Of(tag->gameObject())->Set({0.05f, 0.8f}, {0.95f, 0.97f}, {0, 0}, {0, 0});
  tag->carName.Reset(Label(tag->gameObject(), "Name", {0, 0.55f}, {1, 1}, 40, TextAnchor::UpperLeft, FontStyle::Bold));
  tag->price.Reset(Label(tag->gameObject(), "Price", {0, 0.25f}, {1, 0.55f}, 36));
  tag->price->SetColor(kAccent);
  tag->tag.Reset(Label(tag->gameObject(), "Tag", {0, 0}, {1, 0.25f}, 26));
  view->carInfo.Reset(tag);
  // Each row pairs a node name with the DescriptionTab member that will refer to its value text,
  // so one loop builds all six figures.
  const struct {
    const char* name;
    engine::Ref<Text> DescriptionTab::*field;
  } figures[] = {{"Provoz", &DescriptionTab::provoz}, {"Tachometr", &DescriptionTab::tachometr},
                 {"Objem", &DescriptionTab::objem},   {"Vykon", &DescriptionTab::vykon},
                 {"Palivo", &DescriptionTab::palivo}, {"Karoserie", &DescriptionTab::karoserie}};
  // Read by the same index as figures, so both arrays must keep the same order and length.
  const char* captions[] = {"desc_in_operation", "desc_mileage", "desc_engine_volume",
                            "desc_engine_power", "desc_fuel",    "desc_body"};
  for (size_t i = 0; i < std::size(figures); ++i) {
    // Each line is 0.04 high: the first spans 0.74 to 0.78, the sixth 0.54 to 0.58, just above the
    // equipment at 0.53.
    const float top = 0.78f - 0.04f * static_cast<float>(i);
    Caption(full, std::string(figures[i].name) + " Caption", captions[i], {0.05f, top - 0.04f}, {0.5f, top}, 28,
            TextAnchor::MiddleLeft, {0.75f, 0.76f, 0.8f, 1});
    (view->*figures[i].field)
        .Reset(Label(full, figures[i].name, {0.5f, top - 0.04f}, {0.95f, top}, 28, TextAnchor::MiddleRight));
  }
  // The equipment: one icon per feature, lit when the car has it.
  const char* equipment[] = {
      "equip_warranty",       "equip_towbar",           "equip_aux_heating",    "equip_keyless",
      "equip_camera360",      "equip_adaptive_cruise",  "equip_panoramic_roof", "equip_massage_seats",
      "equip_air_suspension", "equip_heated_wheel",     "equip_soft_close",     "equip_blind_spot",
      "equip_lane_assist",    "equip_ventilated_seats", "equip_power_tailgate", "equip_heated_seats"};
  // The icons enter view->ikony in the order of the keys, so entry i belongs to equipment[i]; a
  // key moved here moves its icon as well.
  RectTransform* icons = Node("Equipment", full);
  icons->Set({0.05f, 0.36f}, {0.95f, 0.53f}, {0, 0}, {0, 0});
  for (size_t i = 0; i < std::size(equipment); ++i) {
    // Two columns filled row by row: i = 5 gives column 1 and row 2, so x runs from 0.5 to 1 and y
    // from 0.625 to 0.75.
    const float col = static_cast<float>(i % 2), row = static_cast<float>(i / 2);
    RectTransform* item = Node(std::string("Icon ") + equipment[i], icons->gameObject());
    // The 8 is the number of rows for sixteen keys; a seventeenth would land below the area, at
    // -0.125 to 0.
    item->Set({0.5f * col, 1 - (row + 1) / 8}, {0.5f * (col + 1), 1 - row / 8}, {0, 0}, {0, 0});
    RectTransform* dot = Node("Image", item->gameObject());
    // Both horizontal anchors are 0, so the width is the fixed 16, while the height follows the
    // line.
    dot->Set({0, 0.2f}, {0, 0.8f}, {14, 0}, {16, 0});
    auto* icon = item->gameObject()->AddComponent<IkonaVybavy>();
    icon->image.Reset(Fill(dot, Color::white()));
    icon->image->raycastTarget = false;
    icon->text.Reset(Caption(item->gameObject(), "Text", equipment[i], {0.1f, 0}, {1, 1}, 22, TextAnchor::MiddleLeft));
    view->ikony.emplace_back(icon);
  }
  view->iconActiveColor = kAccent;
  view->iconDisabledColor = {0.45f, 0.46f, 0.5f, 0.8f};
  view->longDescription.Reset(Label(full, "Long", {0.05f, 0.12f}, {0.95f, 0.35f}, 24));
  RectTransform* link = Node("Profile", full);
  link->Set({0.05f, 0.03f}, {0.95f, 0.1f}, {0, 0}, {0, 0});
  Fill(link, kAccent);
  view->externalProfileLink.Reset(link->gameObject()->AddComponent<Button>());
  Caption(link->gameObject(), "Label", "desc_web_profile", {0, 0}, {1, 1}, 30, TextAnchor::MiddleCenter,
          {0.08f, 0.08f, 0.1f, 1});
  Caption(none, "Hint", "ui_couldnt_get_data", {0.05f, 0.4f}, {0.95f, 0.6f}, 34, TextAnchor::MiddleCenter);
  // Runs DescriptionTab::Show before the tab appears, as the plain NavbarTab has no other link to
  // it.
  tab->preShow.Add([view] { view->Show(); });
  return tab;
}

// The gallery spans two parents: the tab in the bar and a backdrop directly under screen, so that
// the backdrop is not confined to the bar. fullscreen is an output, assigned before the listeners
// that copy it are made.
GalleryTab* BuildGallery(GameObject* bar, GameObject* screen, FullscreenGallery*& fullscreen) {
  auto* gallery = TabPageOf<GalleryTab>(bar, "Gallery", 0.42f);
  GameObject* go = gallery->gameObject();
  GameObject* full = Stretched("Full", go)->gameObject();
  GameObject* none = Stretched("NoRef", go)->gameObject();
  gallery->fullContent.Reset(full);
  gallery->noRefContent.Reset(none);
  // The row gets a holder of its own in the tab, so FullscreenGallery knows both places: this one
  // and the backdrop.
  RectTransform* holder = Node("Viewport", full);
  holder->Set({0.05f, 0.45f}, {0.95f, 0.9f}, {0, 0}, {0, 0});
  RectTransform* content = nullptr;
  RectTransform* view = Row(holder->gameObject(), "Photos", {0, 0}, {1, 1}, content);
  auto* scroll = view->gameObject()->AddComponent<Kit::UI::BetterSnappingScroll>();
  scroll->viewport.Reset(view);
  scroll->content.Reset(content);
  scroll->clamp = true;
  gallery->galleryView.Reset(scroll);
  GameObject* idle = Idle(go);
  gallery->active.Reset(content->transform());
  gallery->disabled.Reset(idle->transform());
  gallery->imgTemplate.Reset(Picture(idle, {800, 500}));
  RectTransform* interior = Node("Interior", full);
  interior->Set({0.05f, 0.3f}, {0.95f, 0.4f}, {0, 0}, {0, 0});
  Fill(interior, kAccent);
  Caption(interior->gameObject(), "Label", "gallery_interior360", {0, 0}, {1, 1}, 32, TextAnchor::MiddleCenter,
          {0.08f, 0.08f, 0.1f, 1});
  Caption(none, "Hint", "gallery_no_photos", {0.05f, 0.4f}, {0.95f, 0.6f}, 34, TextAnchor::MiddleCenter);
  gallery->interiorView.Reset(interior->gameObject());
  gallery->interiorButton.Reset(interior->gameObject()->AddComponent<Button>());

  RectTransform* backdrop = Stretched("FullscreenGallery", screen);
  backdrop->gameObject()->AddComponent<CanvasGroup>();
  Fill(backdrop, {0, 0, 0, 0.92f});
  auto* backdropPage = backdrop->gameObject()->AddComponent<Kit::UI::Page>();
  backdropPage->hiddenOnStart = true;
  backdropPage->fadeTime = 0.3f;
  // Sits on the tab rather than on the backdrop, apart from the group that fades.
  fullscreen = go->AddComponent<FullscreenGallery>();
  fullscreen->fullscreenTransform.Reset(backdrop->transform());
  fullscreen->viewportTransform.Reset(holder->transform());
  fullscreen->scrollRectTransform.Reset(view);
  fullscreen->snappingScroll.Reset(scroll);
  fullscreen->fullscreenPage.Reset(backdropPage);
  // The mask is the one Row added to the view, so Row must keep adding it.
  fullscreen->mask.Reset(view->gameObject()->GetComponent<RectMask2D>());
  RectTransform* toggle = Node("FullscreenToggle", full);
  toggle->Set({0.8f, 0.9f}, {0.95f, 0.97f}, {0, 0}, {0, 0});
  Fill(toggle, {1, 1, 1, 0.3f});
  Text* toggleLabel =
      Caption(toggle->gameObject(), "Label", "gallery_fullscreen", {0, 0}, {1, 1}, 24, TextAnchor::MiddleCenter);
  // The size may shrink from 24 to 14 so that longer translations fit the narrow button.
  toggleLabel->resizeTextForBestFit = true;
  toggleLabel->resizeTextMinSize = 14;
  toggleLabel->resizeTextMaxSize = 24;
  auto* toggleButton = toggle->gameObject()->AddComponent<Button>();
  // Captures the pointer's value, not the caller's variable, which is gone when the button is
  // clicked. The close button on the backdrop calls the same toggle.
  toggleButton->onClick.AddListener([fullscreen] { fullscreen->ToggleFullscreen(); });
  // The way back from full screen, on the backdrop that covers the bar.
  RectTransform* leave = Node("FullscreenClose", backdrop->gameObject());
  leave->Set({0.72f, 0.93f}, {0.97f, 0.99f}, {0, 0}, {0, 0});
  Fill(leave, {1, 1, 1, 0.3f});
  Caption(leave->gameObject(), "Label", "ui_close", {0, 0}, {1, 1}, 30, TextAnchor::MiddleCenter);
  leave->gameObject()->AddComponent<Button>()->onClick.AddListener([fullscreen] { fullscreen->ToggleFullscreen(); });
  return gallery;
}

// Stacks three bands in Full: the summary from 0.9 to 0.985, the photo from 0.7 to 0.89 and the
// enquiry form up to 0.69.
InterestedTab* BuildInterested(GameObject* bar) {
  auto* tab = TabPageOf<InterestedTab>(bar, "Interested", 0.42f);
  GameObject* go = tab->gameObject();
  GameObject* full = Stretched("Full", go)->gameObject();
  tab->fullContent.Reset(full);
  tab->noRefContent.Reset(Stretched("NoRef", go)->gameObject());
  auto* tag = Node("InfoTag", full)->gameObject()->AddComponent<CarInfoTag>();
  RectTransform::Of(tag->gameObject())->Set({0.05f, 0.9f}, {0.95f, 0.985f}, {0, 0}, {0, 0});
  tag->carName.Reset(Label(tag->gameObject(), "Name", {0, 0.5f}, {1, 1}, 40, TextAnchor::UpperLeft, FontStyle::Bold));
  tag->price.Reset(Label(tag->gameObject(), "Price", {0, 0}, {1, 0.5f}, 36));
  // tag->tag stays unset here; CarInfoTag::SetText passes over it, so only name and price show.
  tab->carInfo.Reset(tag);
  RectTransform* pictureHolder = Node("Photo", full);
  pictureHolder->Set({0.05f, 0.7f}, {0.95f, 0.89f}, {0, 0}, {0, 0});
  UI_CustomImage* picture = Picture(pictureHolder->gameObject(), {0, 0});
  RectTransform::Of(picture->gameObject())->Stretch();
  tab->carImage.Reset(picture);
  // Beside the summary, the enquiry form about the shown car.
  RectTransform* formHolder = Node("Enquiry", full);
  formHolder->Set({0, 0}, {1, 0.69f}, {0, 0}, {0, 0});
  BuildContactForm(formHolder->gameObject());
  return tab;
}

// Over a shown interior: the way back out. The bar packs while the interior is shown.
void BuildInteriorControls(GameObject* parent, Kit::UI::Navbar* bar, GalleryTab* gallery) {
  // Placed directly under parent, outside the bar, because the bar closes while these controls are
  // needed.
  RectTransform* rt = Node("InteriorControls", parent);
  rt->Set({0, 0.9f}, {1, 1}, {0, 0}, {0, 0});
  rt->gameObject()->AddComponent<CanvasGroup>();
  auto* page = rt->gameObject()->AddComponent<Kit::UI::Page>();
  page->hiddenOnStart = true;
  page->fadeTime = 0.3f;
  // A showroom change closes the interior by itself; its way out goes with it.
  rt->gameObject()->AddComponent<Kit::UI::HideOnMapExit>()->page.Reset(page);
  RectTransform* close = Node("CloseInterior", rt->gameObject());
  close->Set({0.6f, 0.2f}, {0.97f, 0.8f}, {0, 0}, {0, 0});
  Fill(close, kPanel);
  Caption(close->gameObject(), "Label", "gallery_close_360", {0, 0}, {1, 1}, 32, TextAnchor::MiddleCenter);
  auto* button = close->gameObject()->AddComponent<Button>();
  // The listeners outlive this method and join separate objects, so they hold Refs and test each
  // one before use.
  Ref<Kit::UI::Page> overlay(page);
  Ref<GalleryTab> tab(gallery);
  Ref<Kit::UI::Navbar> navbar(bar);
  button->onClick.AddListener([overlay, tab] {
    if (tab) tab->ExitPanorama();
    if (overlay) overlay->Hide();
  });
  gallery->showInteriorUI.Add([overlay, navbar] {
    if (navbar) navbar->Close();
    if (overlay) overlay->Show();
  });
}

}  // namespace

// Children of parent are created in drawing order: the bar first, then the gallery backdrop and
// the interior controls over it, and last the fade screen, which covers them all.
CarPanel BuildCarPanel(GameObject* parent) {
  CarPanel panel;
  Kit::UI::Navbar* bar = parts::SlidingNavbar(parent, "Navbar");
  GameObject* barGo = bar->gameObject();

  HomeTab* home = BuildHome(barGo);
  NavbarTab* description = BuildDescription(barGo);
  FullscreenGallery* fullscreen = nullptr;
  GalleryTab* gallery = BuildGallery(barGo, parent, fullscreen);
  InterestedTab* interested = BuildInterested(barGo);
  // These three arrays are read with one index, so a new tab needs an entry in each at the same
  // place. The order is also that of the buttons and of bar->tabs.
  NavbarTab* tabs[] = {home, description, gallery, interested};
  const char* titles[] = {"Home", "Description", "Gallery", "Interested"};
  const char* titleKeys[] = {"nav_home", "nav_description", "nav_gallery", "nav_interested"};

  // The tab buttons along the bottom of the bar.
  RectTransform* strip = Node("TabButtons", barGo);
  // As wide as the tab pages, 0.42, and as high as the 0.08 they leave free.
  strip->Set({0, 0}, {0.42f, 0.08f}, {0, 0}, {0, 0});
  Fill(strip, {0.05f, 0.06f, 0.07f, 0.9f});
  strip->gameObject()->AddComponent<HorizontalLayoutGroup>();
  for (size_t i = 0; i < std::size(tabs); ++i) {
    RectTransform* b = Node(std::string("Tab ") + titles[i], strip->gameObject());
    Image* img = Fill(b, {0, 0, 0, 0.01f});
    auto* button = b->gameObject()->AddComponent<Button>();
    Text* t = Caption(b->gameObject(), "Label", titleKeys[i], {0, 0}, {1, 1}, 28, TextAnchor::MiddleCenter);
    // Narrow tabs take a smaller size rather than splitting a title's word.
    t->resizeTextForBestFit = true;
    t->resizeTextMinSize = 16;
    t->resizeTextMaxSize = 28;
    auto* tb = b->gameObject()->AddComponent<Kit::UI::TabTextButton>();
    tb->image.Reset(img);
    tb->text.Reset(t);
    tb->textColorPair.activeColor = kAccent;
    tb->textColorPair.disabledColor = Color::white();
    tb->btnColors.activeColor = {1, 1, 1, 0.08f};
    tb->btnColors.disabledColor = {0, 0, 0, 0.01f};
    // Tab, button and bar are linked here: the tab knows its button and its bar, and the bar lists
    // the tab.
    tabs[i]->tabButton.Reset(tb);
    tabs[i]->tabPage.Reset(bar);
    bar->tabs.emplace_back(tabs[i]);
    // A copy per round, because the tabs array is gone by the time of a click.
    NavbarTab* tab = tabs[i];
    // A click on the current tab closes an open bar or reopens a closed one; a click on another
    // tab switches to it.
    button->onClick.AddListener([bar, tab] {
      if (bar->current.get() == tab && bar->isPresented) bar->Close();
      else if (bar->current.get() == tab) bar->Open();
      else bar->SwitchToTab(tab);
    });
  }
  bar->defaultTab.Reset(home);
  panel.navbar = bar;
  BuildInteriorControls(parent, bar, gallery);

  RectTransform* fadeRt = Stretched("FadeScreen", parent);
  auto* fadeGroup = fadeRt->gameObject()->AddComponent<CanvasGroup>();
  // The fade screen covers everything, so it must not catch clicks meant for what lies under it.
  fadeGroup->blocksRaycasts = false;
  Fill(fadeRt, Color::black());
  panel.fade = fadeRt->gameObject()->AddComponent<Kit::UI::FadeScreenController>();
  panel.fade->hiddenOnStart = true;
  panel.fade->fadeTime = 0.35f;

  // One set is stored per type, in this order; the ASP set is stored as well, with its Navbar left
  // unset.
  for (ShowroomType type : {ShowroomType::Normal, ShowroomType::EKO, ShowroomType::ASP}) {
    HUDSet set;
    set.Type = type;
    if (type == ShowroomType::Normal || type == ShowroomType::EKO) set.Navbar.Reset(bar);
    panel.sets.push_back(set);
  }
  return panel;
}

}  // namespace ui
