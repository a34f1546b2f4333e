/*
 * Builds the AR button and the AR panel as object trees in code, then wires them to the manager.
 * Taps go from the buttons to StartAR, ResetAR and StopAR, while the page, the scale label and the
 * label's fade group are handed to the manager at the end of BuildARMode. The handlers hold a Ref
 * to the manager and test it on each tap, so they do nothing once it is empty.
 */
#include "ui/ARModeBuilder.h"

#include "platform/ui/Build.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/ARMode.h"
#include "ui/ColorConfigurator.h"
#include "ui/LocalizationText.h"
#include "ui/UIManager.h"

namespace ui {

using namespace engine;
using namespace engine::ui;

namespace {

const Color kPanel{0.08f, 0.09f, 0.11f, 0.78f};
const Color kAccent{0.83f, 0.62f, 0.22f, 1};

Button* TextButton(GameObject* parent, const std::string& name, const std::string& key, Vector2 anchor, Vector2 size,
                   Color fill, Color text) {
  RectTransform* rt = Node(name, parent);
  // Both anchor corners are the same point, so the button keeps the given size whatever the size
  // of its parent.
  rt->Set(anchor, anchor, {0, 0}, size);
  Fill(rt, fill);
  auto* button = rt->gameObject()->AddComponent<Button>();
  RectTransform* label = Stretched("Label", rt->gameObject());
  Kit::UI::AddLocalizedText(label->gameObject(), key, 40, TextAnchor::MiddleCenter, text);
  return button;
}

// Builds the colour list with its grid, its parking place and the swatch that serves as template.
// The swatch's image, button and gloss are created before the ColorConfigButton that refers to
// them, and the finished template goes to the list last.
Kit::UI::ColorConfigurator* ColorList(GameObject* parent) {
  RectTransform* listRt = Node("Colors", parent);
  listRt->Set({0.04f, 0.08f}, {0.96f, 0.92f}, {0, 0}, {0, 0});
  listRt->gameObject()->AddComponent<CanvasGroup>();
  auto* list = listRt->gameObject()->AddComponent<Kit::UI::ColorConfigurator>();
  RectTransform* row = Stretched("Available", listRt->gameObject());
  auto* grid = row->gameObject()->AddComponent<GridLayoutGroup>();
  // Two rows of sixteen across the strip.
  grid->cellSize = {54, 54};
  // Sixteen cells take 16 * 54 + 15 * 8 = 984 units across, and two rows take 2 * 54 + 12 = 120
  // units down.
  grid->spacing = {8, 12};
  list->availableColorsTransform.Reset(row->transform());
  // Both references name the same row, so colours placed through either one share a single grid.
  list->otherColorsTransform.Reset(row->transform());
  GameObject* parked = GameObject::Create("Idle", listRt->gameObject());
  // The template swatch is created under this inactive object, which keeps it out of the visible
  // row.
  parked->SetActive(false);
  list->disabledButtons.Reset(parked->transform());
  RectTransform* swatch = Node("Swatch", parked);
  swatch->Set({0, 1}, {0, 1}, {0, 0}, {54, 54});
  swatch->gameObject()->AddComponent<CanvasGroup>();
  Image* swatchImage = Fill(swatch, Color::white());
  auto* swatchButton = swatch->gameObject()->AddComponent<Button>();
  RectTransform* gloss = Node("Gloss", swatch->gameObject());
  gloss->Set({0, 0.5f}, {1, 1}, {0, 0}, {0, 0});
  Image* glossImage = Fill(gloss, {1, 1, 1, 0.18f});
  // The gloss lies over the upper half of the swatch; as a raycast target it would take the taps
  // meant for the button beneath.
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

}  // namespace

Button* BuildARButton(GameObject* column, UIManager* manager) {
  Ref<UIManager> target(manager);
  RectTransform* rt = Node("AR", column);
  rt->Set({0.02f, 0.72f}, {0.2f, 0.77f}, {0, 0}, {0, 0});
  Fill(rt, kAccent);
  auto* button = rt->gameObject()->AddComponent<Button>();
  RectTransform* label = Stretched("Label", rt->gameObject());
  Kit::UI::AddLocalizedText(label->gameObject(), "ar_title", 30, TextAnchor::MiddleCenter, {0.08f, 0.08f, 0.1f, 1});
  // Starts disabled, and nothing in this function enables it again: that is done through the
  // returned pointer.
  button->SetInteractable(false);
  button->onClick.AddListener([target] {
    if (target) target->StartAR();
  });
  return button;
}

void BuildARMode(GameObject* parent, UIManager* manager) {
  Ref<UIManager> target(manager);

  // The panel: it has no backdrop of its own, so taps outside its controls reach the view.
  RectTransform* rt = Stretched("ARMode", parent);
  rt->gameObject()->AddComponent<CanvasGroup>();
  auto* page = rt->gameObject()->AddComponent<ARMode>();
  page->hiddenOnStart = true;
  page->fadeTime = 0.3f;
  GameObject* go = rt->gameObject();

  RectTransform* strip = Node("ColorStrip", go);
  // The strip takes the lowest 16% of the panel, and the controls below are anchored from 0.16 up,
  // so the two meet without overlapping. Change both values together.
  strip->Set({0, 0}, {1, 0.16f}, {0, 0}, {0, 0});
  Fill(strip, kPanel);
  page->colorConfigurator.Reset(ColorList(strip->gameObject()));

  // The scale, fading in as the device stands back from the content.
  RectTransform* scale = Node("Scale", go);
  scale->Set({0.04f, 0.9f}, {0.4f, 0.97f}, {0, 0}, {0, 0});
  Fill(scale, kPanel)->raycastTarget = false;
  auto* scaleGroup = scale->gameObject()->AddComponent<CanvasGroup>();
  // The box, its label and the group all let taps through, so the scale display does not block the
  // view behind it.
  scaleGroup->blocksRaycasts = false;
  RectTransform* scaleText = Stretched("Label", scale->gameObject());
  auto* label = scaleText->gameObject()->AddComponent<Text>();
  label->SetFontSize(52);
  label->SetAlignment(TextAnchor::MiddleCenter);
  label->raycastTarget = false;
  label->SetText("1:1");

  RectTransform* controls = Node("Controls", go);
  controls->Set({0, 0.16f}, {1, 0.26f}, {0, 0}, {0, 0});
  // The two buttons are anchored at a quarter and three quarters of the width and are 420 wide. On
  // a panel 1080 wide the anchors stand 540 apart, which leaves a gap of 120.
  Button* reset =
      TextButton(controls->gameObject(), "Reset", "ar_reset", {0.25f, 0.5f}, {420, 120}, kPanel, Color::white());
  reset->onClick.AddListener([target] {
    if (target) target->ResetAR();
  });
  Button* exit = TextButton(controls->gameObject(), "Exit", "ar_exit", {0.75f, 0.5f}, {420, 120}, kAccent,
                            {0.08f, 0.08f, 0.1f, 1});
  exit->onClick.AddListener([target] {
    if (target) target->StopAR();
  });

  // The manager is used here without a test, so it must not be null. A second call would replace
  // the page and the fade group but add another scale label to the list.
  manager->arModePage.Reset(page);
  manager->arScaleLabel.emplace_back(label);
  manager->arFadeGroup.Reset(scaleGroup);
}

}  // namespace ui
