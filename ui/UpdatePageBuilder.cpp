/*
 * Assembles a tappable banner from a title, a text and a button-like plate, and returns the one
 * Button that covers it all; the caller attaches what a tap does and activates the object when it
 * is wanted.
 */
#include "ui/UpdatePageBuilder.h"

#include "platform/ui/Build.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "ui/LocalizationText.h"

namespace ui {

using namespace engine;
using namespace engine::ui;

Button* BuildUpdatePage(GameObject* parent) {
  // A banner along the top edge; a tap anywhere on it opens the store.
  RectTransform* rt = Node("UpdatePage", parent);
  // Anchored to both top corners, the banner is 80 units narrower than its parent at any width and
  // 260 high.
  rt->Set({0, 1}, {1, 1}, {0, -150}, {-80, 260});
  Fill(rt, {0.16f, 0.36f, 0.62f, 1});
  auto* button = rt->gameObject()->AddComponent<Button>();

  RectTransform* title = Node("Title", rt->gameObject());
  title->Set({0.05f, 0.55f}, {0.7f, 0.9f}, {0, 0}, {0, 0});
  Kit::UI::AddLocalizedText(title->gameObject(), "update_title", 48, TextAnchor::MiddleLeft);
  RectTransform* text = Node("Text", rt->gameObject());
  text->Set({0.05f, 0.1f}, {0.7f, 0.55f}, {0, 0}, {0, 0});
  Kit::UI::AddLocalizedText(text->gameObject(), "update_text", 32, TextAnchor::UpperLeft);

  RectTransform* action = Node("Action", rt->gameObject());
  action->Set({0.72f, 0.25f}, {0.96f, 0.75f}, {0, 0}, {0, 0});
  // The plate only looks like a button; it ignores taps, leaving them to the banner.
  Fill(action, Color::white())->raycastTarget = false;
  RectTransform* label = Stretched("Label", action->gameObject());
  Kit::UI::AddLocalizedText(label->gameObject(), "update_button", 40, TextAnchor::MiddleCenter,
                            {0.16f, 0.36f, 0.62f, 1});

  rt->gameObject()->SetActive(false);
  return button;
}

}  // namespace ui
