/*
 * Creates the small widgets from which panels are put together. Pane makes the anchored rectangle,
 * and the other functions, apart from SlidingNavbar, build on it by adding graphics, texts or a
 * button to its object. Positions are fractions of the parent, so the pieces scale with it. Texts
 * and pictures let touches through, which leaves a button's background to receive them.
 */
#include "ui/PanelParts.h"

#include "platform/ui/Build.h"
#include "platform/ui/Graphic.h"
#include "ui/CustomImage.h"
#include "ui/LocalizationText.h"
#include "ui/Navbar.h"

namespace ui::parts {

using namespace engine;
using namespace engine::ui;

RectTransform* Pane(GameObject* parent, const std::string& name, Vector2 anchorMin, Vector2 anchorMax) {
  RectTransform* rt = Node(name, parent);
  // Zero offsets make the rectangle match its anchors exactly: from {0, 0.5} to {1, 1} in a parent
  // 400 high, it covers the upper 200.
  rt->Set(anchorMin, anchorMax, {0, 0}, {0, 0});
  return rt;
}

Text* Label(GameObject* parent, const std::string& name, Vector2 anchorMin, Vector2 anchorMax, int size,
            TextAnchor align, FontStyle style) {
  RectTransform* rt = Pane(parent, name, anchorMin, anchorMax);
  auto* t = rt->gameObject()->AddComponent<Text>();
  t->SetFontSize(size);
  t->SetAlignment(align);
  t->SetFontStyle(style);
  t->raycastTarget = false;
  return t;
}

Button* CaptionButton(GameObject* parent, const std::string& name, Vector2 anchorMin, Vector2 anchorMax,
                      const std::string& caption, Color color, int size) {
  RectTransform* rt = Pane(parent, name, anchorMin, anchorMax);
  Image* back = Fill(rt, color);
  auto* button = rt->gameObject()->AddComponent<Button>();
  // The background is the graphic the button works with; the caption above it is no raycast
  // target, so a touch on the words still reaches the button.
  button->targetGraphic.Reset(back);
  Label(rt->gameObject(), "Caption", {0, 0}, {1, 1}, size, TextAnchor::MiddleCenter)->SetText(caption);
  return button;
}

Text* Localized(GameObject* parent, const std::string& name, Vector2 anchorMin, Vector2 anchorMax,
                const std::string& key, int size, TextAnchor align) {
  RectTransform* rt = Pane(parent, name, anchorMin, anchorMax);
  // The returned text stays under the control of its LocalizationText: anything written to it
  // directly is replaced at the next language change.
  return Kit::UI::AddLocalizedText(rt->gameObject(), key, size, align)->text.get();
}

Button* LocalizedButton(GameObject* parent, const std::string& name, Vector2 anchorMin, Vector2 anchorMax,
                        const std::string& key, Color color, int size) {
  RectTransform* rt = Pane(parent, name, anchorMin, anchorMax);
  Image* back = Fill(rt, color);
  auto* button = rt->gameObject()->AddComponent<Button>();
  button->targetGraphic.Reset(back);
  Localized(rt->gameObject(), "Caption", {0, 0}, {1, 1}, key, size, TextAnchor::MiddleCenter);
  return button;
}

UI_CustomImage* Picture(GameObject* parent, const std::string& name, Vector2 anchorMin, Vector2 anchorMax) {
  RectTransform* rt = Pane(parent, name, anchorMin, anchorMax);
  // The loading plate is created before the image, so the image is drawn over it once it becomes
  // visible. Each has its own canvas group, so their opacities can change independently.
  RectTransform* loader = Stretched("Loading", rt->gameObject());
  Fill(loader, {0.2f, 0.21f, 0.24f, 1})->raycastTarget = false;
  auto* loadingGroup = loader->gameObject()->AddComponent<CanvasGroup>();
  RectTransform* pic = Stretched("Image", rt->gameObject());
  auto* raw = pic->gameObject()->AddComponent<RawImage>();
  raw->raycastTarget = false;
  auto* picGroup = pic->gameObject()->AddComponent<CanvasGroup>();
  // The picture starts transparent, leaving the plate in view until the image's group is given
  // some opacity.
  picGroup->SetAlpha(0);
  auto* w = rt->gameObject()->AddComponent<UI_CustomImage>();
  w->img.Reset(raw);
  w->imgCanvas.Reset(picGroup);
  w->loadingCanvas.Reset(loadingGroup);
  w->fadeDuration = 0.3f;
  return w;
}

Kit::UI::Navbar* SlidingNavbar(GameObject* parent, const std::string& name) {
  RectTransform* rt = Node(name, parent);
  rt->Set({0, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0.5f});
  // Page::TakeParts looks for this group on the same object; without it the bar could not fade.
  rt->gameObject()->AddComponent<CanvasGroup>();
  auto* bar = rt->gameObject()->AddComponent<Kit::UI::Navbar>();
  bar->referenceTransform.Reset(rt);
  // Measures the offsets from the parent's right edge: a tab of width 0.8 puts the bar's left edge
  // at 0.2 of the width, and the hidden offset -0.5 puts it at 1.5, fully outside.
  bar->navbarXOffset = 1;
  bar->hiddenOnStart = true;
  // When fade and slide start together, as in HideNav, the fade ends first and the bar finishes
  // its slide unseen.
  bar->fadeTime = 0.4f;
  bar->transitionDuration = 0.6f;
  return bar;
}

}  // namespace ui::parts
