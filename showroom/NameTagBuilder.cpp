/*
 * Builds in code the name tag template and the marker that car tags are made with. The tag's root
 * holds a canvas, the canvas a panel, and the panel two plates and a progress bar; the finished
 * parts are then handed to the NameTagObject, which picks a plate by kind and places the panel on
 * screen each frame.
 */
#include "showroom/NameTagBuilder.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Build.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Sizes in canvas units; kBar is the strip at the bottom that the label leaves free for the accent
// and the progress bar.
constexpr float kWidth = 340, kHeight = 72, kBar = 8;

// A plate filling the panel with its name label.
GameObject* Plate(const char* name, GameObject* parent, Color plate, Color text, Text** label) {
  RectTransform* rt = Stretched(name, parent);
  Fill(rt, plate);
  RectTransform* labelRt = Stretched("Label", rt->gameObject());
  // The insets leave the label 340 - 28 = 312 wide and 72 - 8 = 64 high.
  labelRt->SetOffsetMin({14, kBar});
  labelRt->SetOffsetMax({-14, 0});
  auto* t = labelRt->gameObject()->AddComponent<Text>();
  t->SetFontSize(34);
  t->SetFontStyle(FontStyle::Bold);
  t->SetAlignment(TextAnchor::MiddleCenter);
  t->SetColor(text);
  t->resizeTextForBestFit = true;
  t->resizeTextMinSize = 18;
  t->resizeTextMaxSize = 34;
  *label = t;
  return rt->gameObject();
}

}  // namespace

NameTagObject* BuildNameTagTemplate(Transform* holder) {
  GameObject* root = GameObject::Create("NameTag", holder);
  auto* tag = root->AddComponent<NameTagObject>();

  GameObject* canvasGo = GameObject::Create("Panel", root);
  auto* canvas = canvasGo->AddComponent<Canvas>();
  canvas->scaleMode = CanvasScaleMode::ConstantPixelSize;
  canvas->receivesPointer = false;
  RectTransform::Of(canvasGo);

  // The panel hangs from its bottom centre at the tag's point.
  RectTransform* panel = Node("Tag", canvasGo);
  // Anchored to the canvas's lower left corner, so the anchored position NameTagObject::LateUpdate
  // sets can be a screen point.
  panel->Set({0, 0}, {0, 0}, {0, 0}, {kWidth, kHeight}, {0.5f, 0});
  auto* group = panel->gameObject()->AddComponent<CanvasGroup>();
  group->blocksRaycasts = false;

  Text* interactiveLabel = nullptr;
  Text* defaultLabel = nullptr;
  GameObject* interactive =
      Plate("Interactive", panel->gameObject(), {0.07f, 0.08f, 0.11f, 1}, {1, 1, 1, 1}, &interactiveLabel);
  RectTransform* accent = Node("Accent", interactive);
  accent->Set({0, 0}, {1, 0}, {0, 0}, {0, kBar}, {0.5f, 0});
  Fill(accent, {0.86f, 0.64f, 0.22f, 1});
  GameObject* plain =
      Plate("Default", panel->gameObject(), {0.94f, 0.94f, 0.95f, 1}, {0.08f, 0.09f, 0.12f, 1}, &defaultLabel);

  // Covers the same strip as the accent. Its own CanvasGroup lets its alpha change apart from the
  // tag's.
  RectTransform* bar = Node("Progress", panel->gameObject());
  bar->Set({0, 0}, {1, 0}, {0, 0}, {0, kBar}, {0.5f, 0});
  Fill(bar, {0.35f, 0.78f, 1.0f, 1});
  auto* barGroup = bar->gameObject()->AddComponent<CanvasGroup>();
  barGroup->blocksRaycasts = false;

  tag->CanvasGroup.Reset(group);
  tag->InteractiveTag.Reset(interactive);
  tag->InteractiveNameLabel.Reset(interactiveLabel);
  tag->DefaultTag.Reset(plain);
  tag->DefaultNameLabel.Reset(defaultLabel);
  tag->uiProgressBar.Reset(barGroup);
  tag->panelCanvas.Reset(canvas);
  tag->panel.Reset(panel);
  return tag;
}

Commons::Client::NameTag* BuildNameTagMarker(Transform* holder) {
  auto* marker = GameObject::Create("NameTagMarker", holder)->AddComponent<Commons::Client::NameTag>();
  // The kind Machine makes a tag show its interactive plate; the name stays empty because MakeTag
  // supplies one for each tag.
  marker->Type = Commons::Client::NameTagType::Machine;
  return marker;
}
