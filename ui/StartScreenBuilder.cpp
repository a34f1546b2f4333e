/*
 * Builds the start screen as a page with a background, a localized welcome text and a button with
 * its own label. The button passes its click to the manager, and the finished page is returned to
 * the caller.
 */
#include "ui/StartScreenBuilder.h"

#include "platform/ui/Build.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "ui/LocalizationText.h"
#include "ui/Page.h"
#include "ui/UIManager.h"

namespace ui {

using namespace engine;
using namespace engine::ui;

Kit::UI::Page* BuildStartScreen(GameObject* parent, UIManager* manager) {
  RectTransform* rt = Stretched("StartScreen", parent);
  rt->gameObject()->AddComponent<CanvasGroup>();
  Fill(rt, {0.09f, 0.10f, 0.13f, 1});
  auto* page = rt->gameObject()->AddComponent<Kit::UI::Page>();
  page->fadeTime = 0.5f;

  RectTransform* welcome = Node("Welcome", rt->gameObject());
  // The anchors span 8% to 92% of the width, so the text area grows with the screen, while the
  // button below has both anchors on one point and a fixed size.
  welcome->Set({0.08f, 0.55f}, {0.92f, 0.75f}, {0, 0}, {0, 0});
  Kit::UI::AddLocalizedText(welcome->gameObject(), "start_welcome", 72, TextAnchor::MiddleCenter);

  RectTransform* enter = Node("EnterShowroom", rt->gameObject());
  enter->Set({0.5f, 0.3f}, {0.5f, 0.3f}, {0, 0}, {640, 160});
  Fill(enter, {0.83f, 0.62f, 0.22f, 1});
  auto* button = enter->gameObject()->AddComponent<Button>();
  // The handler holds a Ref and tests it at each click, so without a manager the click does
  // nothing.
  Ref<UIManager> target(manager);
  button->onClick.AddListener([target] {
    if (target) target->TryEnterShowroom();
  });
  RectTransform* label = Stretched("Label", enter->gameObject());
  Kit::UI::AddLocalizedText(label->gameObject(), "start_enter_showroom", 56, TextAnchor::MiddleCenter,
                            {0.08f, 0.08f, 0.1f, 1});
  return page;
}

}  // namespace ui
