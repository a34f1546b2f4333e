/*
 * Assembles the VIP showroom's interface in code and wires its controls to UIManager. BuildVIP is
 * the entry: it returns the sidebar, the navigation bar and the group of extra screens as a set
 * for UIManager to switch, while the passcode gate and the video strip are stored straight in the
 * manager's fields and shown through its methods. The showcase page is built before the navigation
 * bar because a button in the description tab plays it. Listeners that call the manager, the gate
 * or the showcase hold engine references and test them before use.
 */
#include "ui/VIPBuilder.h"

#include <memory>
#include <string>

#include "platform/render/Texture.h"
#include "platform/ui/Build.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SizeFitters.h"
#include "platform/ui/Text.h"
#include "platform/video/VideoPlayer.h"
#include "ui/ColorConfigurator.h"
#include "ui/LocalizationText.h"
#include "ui/Navbar.h"
#include "ui/PanelParts.h"
#include "ui/VIPEntrance.h"
#include "ui/VIPTabs.h"
#include "ui/VideoPage.h"

namespace ui {

using namespace engine;
using namespace engine::ui;
using Client::Models::Objects::ShowroomType;

namespace {

const Color kGold{0.80f, 0.64f, 0.33f, 1};
const Color kDark{0.06f, 0.05f, 0.04f, 0.92f};
const Color kInk{0.08f, 0.07f, 0.05f, 1};

// The address of the showcase clip among the backend's media files.
constexpr const char* kShowcaseClip = "api/cars/media?name=vip_showcase";

// Places a node purely by fractions of its parent, with zero offset and size, so the layout
// scales. For example, {0.1, 0.33} to {0.9, 0.67} in a parent of 1000 by 2000 covers 800 by 680.
RectTransform* At(const std::string& name, GameObject* parent, Vector2 anchorMin, Vector2 anchorMax) {
  RectTransform* rt = Node(name, parent);
  rt->Set(anchorMin, anchorMax, {0, 0}, {0, 0});
  return rt;
}

// Turns an existing node into a page that starts hidden and fades. P must offer hiddenOnStart,
// fadeTime and forceFade; the gate and the video strip use Page, the showcase its video player.
template <typename P>
P* FadingPage(RectTransform* rt, float fadeTime) {
  rt->gameObject()->AddComponent<CanvasGroup>();
  P* page = rt->gameObject()->AddComponent<P>();
  page->hiddenOnStart = true;
  page->fadeTime = fadeTime;
  page->forceFade = true;  // a hide while it still fades in is not lost
  return page;
}

// A gold button with a localised label.
Button* GoldButton(GameObject* parent, const std::string& name, const std::string& key, Vector2 anchorMin,
                   Vector2 anchorMax, int size = 44) {
  RectTransform* rt = At(name, parent, anchorMin, anchorMax);
  Fill(rt, kGold);
  auto* button = rt->gameObject()->AddComponent<Button>();
  Kit::UI::AddLocalizedText(Stretched("Label", rt->gameObject())->gameObject(), key, size, TextAnchor::MiddleCenter,
                            kInk);
  return button;
}

Text* PlainText(GameObject* parent, const std::string& name, const std::string& text, Vector2 anchorMin,
                Vector2 anchorMax, int size, TextAnchor align = TextAnchor::MiddleCenter) {
  auto* t = At(name, parent, anchorMin, anchorMax)->gameObject()->AddComponent<Text>();
  t->SetFontSize(size);
  t->SetAlignment(align);
  // The text must not catch taps, as it often lies over a button or the passcode field.
  t->raycastTarget = false;
  t->SetText(text);
  return t;
}

// Builds the passcode screen: a dimmed full-screen page with a card holding the field, the refusal
// note, the submit button and the close button. The submit button and the field's own submit event
// both call TryEnter on the gate, whose onSubmit, onFailure and onValidation events drive the
// note, the field and the page.
void BuildGate(GameObject* parent, UIManager* manager) {
  RectTransform* rt = Stretched("VIP Gate", parent);
  Fill(rt, {0, 0, 0, 0.75f});
  auto* page = FadingPage<Kit::UI::Page>(rt, 0.3f);
  GameObject* go = rt->gameObject();
  RectTransform* card = At("Card", go, {0.1f, 0.33f}, {0.9f, 0.67f});
  Fill(card, kDark);
  GameObject* c = card->gameObject();
  Kit::UI::AddLocalizedText(At("Title", c, {0.05f, 0.78f}, {0.95f, 0.95f})->gameObject(), "vip_title", 64,
                            TextAnchor::MiddleCenter, kGold);
  Kit::UI::AddLocalizedText(At("Prompt", c, {0.05f, 0.62f}, {0.95f, 0.76f})->gameObject(), "vip_enter_code", 38,
                            TextAnchor::MiddleCenter);

  RectTransform* fieldRt = At("Passcode", c, {0.12f, 0.38f}, {0.88f, 0.58f});
  Image* fieldImage = Fill(fieldRt, Color::white());
  auto* field = fieldRt->gameObject()->AddComponent<InputField>();
  field->targetGraphic.Reset(fieldImage);
  field->contentType = InputField::ContentType::Password;  // the code is never shown
  field->characterLimit = 32;
  ColorBlock colors = field->colors;
  colors.normalColor = {0.94f, 0.92f, 0.88f, 1};
  colors.selectedColor = Color::white();
  field->colors = colors;
  Text* typed = PlainText(fieldRt->gameObject(), "Text", "", {0.04f, 0}, {0.96f, 1}, 44, TextAnchor::MiddleLeft);
  typed->SetColor(kInk);
  field->textComponent.Reset(typed);
  auto* placeholder =
      Kit::UI::AddLocalizedText(At("Placeholder", fieldRt->gameObject(), {0.04f, 0}, {0.96f, 1})->gameObject(),
                                "vip_code_placeholder", 40, TextAnchor::MiddleLeft, {0.45f, 0.43f, 0.4f, 1});
  field->placeholder.Reset(placeholder->gameObject()->GetComponent<Graphic>());

  auto* gate = go->AddComponent<VIP_Entrance>();
  gate->input.Reset(field);
  gate->invalidEffectDuration = 5;
  Ref<VIP_Entrance> g(gate);
  Ref<UIManager> m(manager);

  // A refusal says so under the field for as long as the field stays red.
  Text* refused = nullptr;
  {
    GameObject* note = At("Refused", c, {0.05f, 0.27f}, {0.95f, 0.37f})->gameObject();
    Kit::UI::AddLocalizedText(note, "vip_code_invalid", 32, TextAnchor::MiddleCenter, {0.95f, 0.35f, 0.3f, 1});
    refused = note->GetComponent<Text>();
    note->SetActive(false);
  }
  Ref<GameObject> note(refused ? refused->gameObject() : nullptr);
  Ref<InputField> typedField(field);
  // Submitting lets go of the field, so its colour is the one it shows; a refused code is cleared
  // for the next try.
  gate->onSubmit.Add([note, typedField] {
    if (note) note->SetActive(false);
    // Focus is cleared only when this field holds it, so a selection elsewhere is left alone.
    if (typedField && EventSystem::currentSelectedGameObject() == typedField->gameObject())
      EventSystem::SetSelectedGameObject(nullptr);
  });
  gate->onFailure.Add([note, typedField] {
    if (note) note->SetActive(true);
    if (typedField) typedField->SetTextWithoutNotify("");
  });
  // Hides the page directly and not through CloseVIPGate, which would also drop the OnAuthorized
  // callback that an accepted code is meant to run.
  gate->onValidation.Add([m, typedField, note] {
    if (typedField) typedField->SetTextWithoutNotify("");
    if (note) note->SetActive(false);
    if (UIManager* u = m.get())
      if (auto* p = u->vipEntrenceUI.get()) p->Hide();
  });

  Button* submit = GoldButton(c, "Submit", "vip_submit", {0.3f, 0.06f}, {0.7f, 0.22f});
  submit->onClick.AddListener([g] {
    if (g) g->TryEnter();
  });
  field->onSubmit.AddListener([g](const std::string&) {
    if (g) g->TryEnter();
  });
  RectTransform* close = At("Close", c, {0.86f, 0.84f}, {0.97f, 0.97f});
  Fill(close, {1, 1, 1, 0.12f});
  PlainText(close->gameObject(), "X", "×", {0, 0}, {1, 1}, 48);
  // CloseVIPGate clears the pending callback as well as hiding the page, so leaving this way
  // cancels the request made with VIPGate.
  close->gameObject()->AddComponent<Button>()->onClick.AddListener([m] {
    if (UIManager* u = m.get()) u->CloseVIPGate();
  });

  manager->vipEntrenceLogic.Reset(gate);
  manager->vipEntrenceUI.Reset(page);
}

// A strip over the bottom tenth of the parent. Its button only raises OnVIPDisableVideo; the strip
// itself is shown and hidden by ActiveVideoVIP3DUI and HideVideoVIP3DUI.
void BuildVideoControls(GameObject* parent, UIManager* manager) {
  RectTransform* rt = At("VIP Video", parent, {0, 0}, {1, 0.1f});
  Fill(rt, {0, 0, 0, 0.35f});
  auto* page = FadingPage<Kit::UI::Page>(rt, 0.3f);
  Ref<UIManager> m(manager);
  GoldButton(rt->gameObject(), "ExitVideo", "vip_exit_video", {0.3f, 0.15f}, {0.7f, 0.85f}, 40)
      ->onClick.AddListener([m] {
        if (UIManager* u = m.get()) u->VIPDisableVideo();
      });
  manager->_3dVideo.Reset(page);
}

// The showcase clip as a page of its own, over the whole screen; it fades away when the clip ends.
UI_CustomVideoPlayer* BuildShowcasePage(GameObject* parent) {
  RectTransform* rt = Stretched("Showcase Video", parent);
  Fill(rt, {0, 0, 0, 0.95f});
  auto* page = FadingPage<UI_CustomVideoPlayer>(rt, 0.4f);
  RectTransform* picture = At("Picture", rt->gameObject(), {0, 0.3f}, {1, 0.7f});
  auto* raw = picture->gameObject()->AddComponent<RawImage>();
  raw->raycastTarget = false;
  // The picture and the player share this one texture, which is how decoded frames reach the
  // screen; replacing it on one side means replacing it on the other.
  auto frame = std::make_shared<Texture2D>(2, 2, false);
  frame->name = "Showcase video";
  raw->SetTexture(frame);
  auto* fitter = picture->gameObject()->AddComponent<AspectRatioFitter>();
  // The height follows the width, so the picture's vertical anchors do not set its size: 1080 wide
  // gives 1080 / (16 / 9) = 607.5 high.
  fitter->aspectMode = AspectRatioFitter::AspectMode::WidthControlsHeight;
  fitter->aspectRatio = 16.0f / 9.0f;
  auto* player = picture->gameObject()->AddComponent<VideoPlayer>();
  player->renderMode = VideoRenderMode::APIOnly;
  player->targetTexture = frame;
  page->videoPlayer.Reset(player);
  page->videoUrl = kShowcaseClip;
  Ref<UI_CustomVideoPlayer> p(page);
  RectTransform* close = At("Close", rt->gameObject(), {0.85f, 0.9f}, {0.97f, 0.97f});
  Fill(close, {1, 1, 1, 0.15f});
  PlainText(close->gameObject(), "X", "×", {0, 0}, {1, 1}, 48);
  close->gameObject()->AddComponent<Button>()->onClick.AddListener([p] {
    if (p) p->Stop();
  });
  return page;
}

// Makes one page of the bar. The width of 0.42 appears in the anchors, in widthPercentage and
// again in the strip of tab buttons, and the lower edge at 0.08 is where that strip ends, so these
// values change together.
template <typename T>
T* VipTab(GameObject* bar, const std::string& name) {
  RectTransform* rt = At(name, bar, {0, 0.08f}, {0.42f, 1});
  rt->gameObject()->AddComponent<CanvasGroup>();
  Fill(rt, kDark);
  T* tab = rt->gameObject()->AddComponent<T>();
  tab->widthPercentage = 0.42f;
  tab->fadeTime = 0.25f;
  return tab;
}

// Builds the paint list as two stacked sections, each a heading over a grid: from the top, the
// stocked heading takes 1 to 0.85 and its grid 0.85 to 0.55, the ordered heading 0.55 to 0.4 and
// its grid 0.4 to 0.05. The configurator receives the containers and a swatch template; no paint
// is added here.
Kit::UI::ColorConfigurator* BuildColorList(GameObject* parent) {
  RectTransform* listRt = At("Colors", parent, {0.05f, 0.05f}, {0.95f, 0.6f});
  listRt->gameObject()->AddComponent<CanvasGroup>();
  auto* list = listRt->gameObject()->AddComponent<Kit::UI::ColorConfigurator>();
  Text* stocked = PlainText(listRt->gameObject(), "AvailableHeading", "<b>Skladem</b>", {0, 0.85f}, {1, 1}, 28,
                            TextAnchor::UpperLeft);
  Text* ordered = PlainText(listRt->gameObject(), "OtherHeading", "<b>Na objednávku</b>", {0, 0.4f}, {1, 0.55f}, 28,
                            TextAnchor::UpperLeft);
  list->paintAvailabiltyGO.emplace_back(stocked->gameObject());
  list->paintAvailabiltyGO.emplace_back(ordered->gameObject());
  auto section = [&](const char* name, Vector2 mn, Vector2 mx) {
    RectTransform* s = At(name, listRt->gameObject(), mn, mx);
    auto* grid = s->gameObject()->AddComponent<GridLayoutGroup>();
    grid->cellSize = {72, 72};
    grid->spacing = {16, 16};
    return s;
  };
  list->availableColorsTransform.Reset(section("Available", {0, 0.55f}, {1, 0.85f})->transform());
  list->otherColorsTransform.Reset(section("Other", {0, 0.05f}, {1, 0.4f})->transform());
  // An inactive parent keeps the template swatch off the screen; the same node is handed over as
  // the list's place for disabled buttons.
  GameObject* parked = GameObject::Create("Idle", listRt->gameObject());
  parked->SetActive(false);
  list->disabledButtons.Reset(parked->transform());
  RectTransform* swatch = Node("Swatch", parked);
  swatch->Set({0, 1}, {0, 1}, {0, 0}, {72, 72});
  swatch->gameObject()->AddComponent<CanvasGroup>();
  Image* swatchImage = Fill(swatch, Color::white());
  auto* swatchButton = swatch->gameObject()->AddComponent<Button>();
  RectTransform* gloss = At("Gloss", swatch->gameObject(), {0, 0.5f}, {1, 1});
  Image* glossImage = Fill(gloss, {1, 1, 1, 0.18f});
  // The gloss lies over the upper half of the swatch, so it must let taps through to the button.
  glossImage->raycastTarget = false;
  auto* button = swatch->gameObject()->AddComponent<Kit::UI::ColorConfigButton>();
  button->img.Reset(swatchImage);
  button->btn.Reset(swatchButton);
  button->glossOverlay.Reset(glossImage);
  button->hiddenAlpha = 1;
  button->fadeTime = 0.1f;
  button->disableInteractions = false;
  list->clrTemplate.Reset(button);
  return list;
}

// The room's artwork: warm gradients, one per picture.
std::shared_ptr<Texture2D> Artwork(Color from, Color to, int w, int h) {
  auto t = std::make_shared<Texture2D>(w, h, false);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // k is the mean of the two relative positions, so the blend runs corner to corner: in a 64
      // by 36 picture (0, 0) gives 0, (63, 0) gives 0.5 and (63, 35) gives 1. Both sides must be
      // at least 2, as w - 1 and h - 1 are divisors.
      const float k =
          (static_cast<float>(x) / static_cast<float>(w - 1) + static_cast<float>(y) / static_cast<float>(h - 1)) / 2;
      t->SetPixel(x, y, Color::Lerp(from, to, k));
    }
  t->Apply();
  return t;
}

// Builds the five tabs first and then the strip of buttons that drives them. A null showcase is
// tolerated: the description tab's play button then does nothing.
Kit::UI::Navbar* BuildVipNavbar(GameObject* parent, UI_CustomVideoPlayer* showcase) {
  Kit::UI::Navbar* bar = parts::SlidingNavbar(parent, "VIP Navbar");
  GameObject* barGo = bar->gameObject();

  auto* home = VipTab<VIP_HomeTab>(barGo, "VIP Home");
  Kit::UI::AddLocalizedText(At("Title", home->gameObject(), {0.05f, 0.85f}, {0.95f, 0.97f})->gameObject(), "vip_home",
                            54, TextAnchor::UpperLeft, kGold);
  Kit::UI::AddLocalizedText(At("ColorsTitle", home->gameObject(), {0.05f, 0.62f}, {0.95f, 0.7f})->gameObject(),
                            "vip_colors", 36, TextAnchor::UpperLeft);
  home->colorConfigurator.Reset(BuildColorList(home->gameObject()));

  auto* list = VipTab<VIP_CarListTab>(barGo, "VIP Car List");
  PlainText(list->gameObject(), "Text", "Vozy VIP salonku", {0.05f, 0.8f}, {0.95f, 0.95f}, 44, TextAnchor::UpperLeft);

  auto* description = VipTab<VIP_DescriptionTab>(barGo, "VIP Description");
  Kit::UI::AddLocalizedText(At("Title", description->gameObject(), {0.05f, 0.85f}, {0.95f, 0.97f})->gameObject(),
                            "vip_description", 54, TextAnchor::UpperLeft, kGold);
  Ref<UI_CustomVideoPlayer> clip(showcase);
  GoldButton(description->gameObject(), "PlayShowcase", "vip_play_video", {0.1f, 0.55f}, {0.9f, 0.65f}, 38)
      ->onClick.AddListener([clip] {
        if (clip) clip->Play();
      });

  auto* gallery = VipTab<VIP_GalleryTab>(barGo, "VIP Gallery");
  RectTransform* shown = At("Pictures", gallery->gameObject(), {0.05f, 0.05f}, {0.95f, 0.95f});
  auto* column = shown->gameObject()->AddComponent<VerticalLayoutGroup>();
  // Without forced expansion each picture keeps the height its own aspect ratio gives it, and
  // spare room is not shared out.
  column->childForceExpandHeight = false;
  column->spacing = 24;
  gallery->gallery.Reset(shown->transform());
  GameObject* idle = GameObject::Create("Idle", gallery->gameObject());
  idle->SetActive(false);
  RectTransform* pictureRt = Node("Picture", idle);
  pictureRt->Set({0, 1}, {1, 1}, {0, 0}, {0, 300});
  auto* picture = pictureRt->gameObject()->AddComponent<VIP_StaticImage>();
  picture->image.Reset(pictureRt->gameObject()->AddComponent<Image>());
  picture->image->raycastTarget = false;
  picture->aspect.Reset(pictureRt->gameObject()->AddComponent<AspectRatioFitter>());
  picture->aspect->aspectMode = AspectRatioFitter::AspectMode::WidthControlsHeight;
  gallery->imageTemplate.Reset(picture);
  gallery->images = {Artwork({0.35f, 0.25f, 0.1f, 1}, {0.9f, 0.75f, 0.45f, 1}, 64, 36),
                     Artwork({0.1f, 0.1f, 0.12f, 1}, {0.6f, 0.5f, 0.3f, 1}, 64, 36),
                     Artwork({0.5f, 0.35f, 0.15f, 1}, {0.15f, 0.1f, 0.05f, 1}, 48, 36)};

  auto* contact = VipTab<VIP_ContactTab>(barGo, "VIP Contact");
  PlainText(contact->gameObject(), "Text", "Váš osobní poradce: +420 800 100 200", {0.05f, 0.8f}, {0.95f, 0.95f}, 40,
            TextAnchor::UpperLeft);

  // The two arrays run in parallel and the loop counts only tabs, so each new tab needs a title at
  // the same position. The order is also that of the buttons along the strip.
  Kit::UI::NavbarTab* tabs[] = {home, list, description, gallery, contact};
  const char* titles[] = {"Úvod", "Vozy", "Popis", "Galerie", "Kontakt"};
  RectTransform* strip = At("TabButtons", barGo, {0, 0}, {0.42f, 0.08f});
  Fill(strip, {0.05f, 0.04f, 0.03f, 0.92f});
  strip->gameObject()->AddComponent<HorizontalLayoutGroup>();
  for (size_t i = 0; i < std::size(tabs); ++i) {
    RectTransform* b = Node(std::string("Tab ") + titles[i], strip->gameObject());
    // The almost invisible fill gives the button a graphic to be tapped on; it matches the
    // inactive button colour set below.
    Image* img = Fill(b, {0, 0, 0, 0.01f});
    auto* button = b->gameObject()->AddComponent<Button>();
    Text* t = PlainText(b->gameObject(), "Label", titles[i], {0, 0}, {1, 1}, 28);
    auto* tb = b->gameObject()->AddComponent<Kit::UI::TabTextButton>();
    tb->image.Reset(img);
    tb->text.Reset(t);
    tb->textColorPair.activeColor = kGold;
    tb->textColorPair.disabledColor = Color::white();
    tb->btnColors.activeColor = {1, 1, 1, 0.08f};
    tb->btnColors.disabledColor = {0, 0, 0, 0.01f};
    tabs[i]->tabButton.Reset(tb);
    tabs[i]->tabPage.Reset(bar);
    bar->tabs.emplace_back(tabs[i]);
    Kit::UI::NavbarTab* tab = tabs[i];
    // A tap on the current tab toggles the bar, closing it when presented and opening it
    // otherwise; a tap on another tab switches to that one. With Galerie open, tapping Galerie
    // closes the bar and tapping Popis changes the page.
    button->onClick.AddListener([bar, tab] {
      if (bar->current.get() == tab && bar->isPresented) bar->Close();
      else if (bar->current.get() == tab) bar->Open();
      else bar->SwitchToTab(tab);
    });
  }
  bar->defaultTab.Reset(home);
  return bar;
}

}  // namespace

// The returned set has no arButton, so OnCarSelect and OnCarDeselect skip that step in the VIP
// room. UIManager can find the set by type only if it is in setPairs before Start indexes them.
HUDSet BuildVIP(GameObject* parent, UIManager* manager) {
  HUDSet set;
  set.Type = ShowroomType::VIP;
  UI_CustomVideoPlayer* showcase = nullptr;
  {
    // The sidebar: the control that starts the video panel.
    RectTransform* side = At("VIP Sidebar", parent, {0.7f, 0.9f}, {0.98f, 0.97f});
    Ref<UIManager> m(manager);
    GoldButton(side->gameObject(), "PlayVideo", "vip_play_video", {0, 0}, {1, 1}, 36)->onClick.AddListener([m] {
      if (UIManager* u = m.get()) u->VIPEnableVideo();
    });
    side->gameObject()->SetActive(false);
    set.Sidebar.Reset(side->gameObject());
  }
  // Being inactive, this node also keeps the showcase page below it off the screen until UIManager
  // activates the set.
  GameObject* other = Stretched("VIP Screens", parent)->gameObject();
  other->SetActive(false);
  showcase = BuildShowcasePage(other);
  set.Navbar.Reset(BuildVipNavbar(parent, showcase));
  set.other.Reset(other);
  // The strip and the gate hang on parent and not on the set's nodes, so switching sets leaves
  // them alone.
  BuildVideoControls(parent, manager);
  BuildGate(parent, manager);
  return set;
}

}  // namespace ui
