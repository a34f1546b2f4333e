/*
 * Assembles the configurator's controls from plain nodes, fills and labels, each placed by anchors
 * within its parent. TextButton builds on Label, SteppedSlider on TrackSlider, and PageSelector on
 * both Label and TextButton. The functions return the component the caller wires up, not the
 * object holding it.
 */
#include "ui/AspWidgets.h"

#include "platform/ui/Build.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RectTransform.h"

namespace ui::asp {

using namespace engine;
using namespace engine::ui;

Text* Label(GameObject* parent, const std::string& name, Vector2 anchorMin, Vector2 anchorMax, int size,
            const std::string& text, TextAnchor align) {
  RectTransform* rt = Node(name, parent);
  rt->Set(anchorMin, anchorMax, {0, 0}, {0, 0});
  auto* t = rt->gameObject()->AddComponent<Text>();
  t->SetFontSize(size);
  t->SetAlignment(align);
  // Lets the pointer through to what lies beneath, such as the plate of a TextButton.
  t->raycastTarget = false;
  t->SetText(text);
  return t;
}

Button* TextButton(GameObject* parent, const std::string& name, Vector2 anchorMin, Vector2 anchorMax,
                   const std::string& text, std::function<void()> onClick, Color plate) {
  RectTransform* rt = Node(name, parent);
  rt->Set(anchorMin, anchorMax, {0, 0}, {0, 0});
  Fill(rt, plate);
  auto* b = rt->gameObject()->AddComponent<Button>();
  Label(rt->gameObject(), "Label", {0, 0}, {1, 1}, 30, text, TextAnchor::MiddleCenter);
  b->onClick.AddListener(std::move(onClick));
  return b;
}

Slider* TrackSlider(GameObject* parent, const std::string& name, Vector2 anchorMin, Vector2 anchorMax, Color fill,
                    Color track) {
  RectTransform* rt = Node(name, parent);
  rt->Set(anchorMin, anchorMax, {0, 0}, {0, 0});
  Fill(rt, track);
  RectTransform* fillArea = Stretched("Fill", rt->gameObject());
  // The fill and the handle ignore the pointer, so presses land on the track, whose object carries
  // the Slider.
  Fill(fillArea, fill)->raycastTarget = false;
  RectTransform* handleArea = Stretched("Handle Slide Area", rt->gameObject());
  RectTransform* handle = Node("Handle", handleArea->gameObject());
  // Anchored to the full height of the slide area with 24 added, so the handle is 36 wide and
  // stands out above and below the track.
  handle->Set({0, 0}, {0, 1}, {0, 0}, {36, 24});
  Fill(handle, Color::white())->raycastTarget = false;
  auto* s = rt->gameObject()->AddComponent<Slider>();
  s->fillRect.Reset(fillArea);
  s->handleRect.Reset(handle);
  s->direction = Slider::Direction::LeftToRight;
  s->SetMinValue(0);
  s->SetMaxValue(1);
  return s;
}

Kit::UI::StickySlider* SteppedSlider(GameObject* parent, const std::string& name, Vector2 anchorMin, Vector2 anchorMax,
                                     int values) {
  Slider* s = TrackSlider(parent, name, anchorMin, anchorMax);
  auto* sticky = s->gameObject()->AddComponent<Kit::UI::StickySlider>();
  sticky->slider.Reset(s);
  sticky->numberOfValues = values;
  sticky->inertia = 20;
  return sticky;
}

Kit::UI::BetterSnappingScrollVertical* PageSelector(GameObject* parent, const std::string& name, Vector2 anchorMin,
                                                    Vector2 anchorMax, const std::vector<std::string>& pages,
                                                    float pageHeight) {
  RectTransform* holder = Node(name, parent);
  holder->Set(anchorMin, anchorMax, {0, 0}, {0, 0});
  RectTransform* view = Node("Viewport", holder->gameObject());
  // The middle 70 percent of the width, exactly one page high, so the mask shows a single page
  // when the scroll rests. The sides are left to the arrows.
  view->Set({0.15f, 0.5f}, {0.85f, 0.5f}, {0, 0}, {0, pageHeight});
  view->gameObject()->AddComponent<RectMask2D>();
  Fill(view, {1, 1, 1, 0.06f});
  RectTransform* content = Node("Content", view->gameObject());
  const float n = static_cast<float>(pages.size());
  // The content must be as high as all pages together, because the scroll works out page positions
  // from half of this height.
  content->Set({0, 0.5f}, {1, 0.5f}, {0, 0}, {0, pageHeight * n});
  for (size_t i = 0; i < pages.size(); ++i) {
    // Page i centred i page heights below the content's top.
    RectTransform* page = Node("Page " + std::to_string(i), content->gameObject());
    // With a page height of 100, pages 0, 1 and 2 sit at -50, -150 and -250 from the top.
    page->Set({0, 1}, {1, 1}, {0, -pageHeight / 2 - pageHeight * static_cast<float>(i)}, {0, pageHeight});
    Label(page->gameObject(), "Label", {0, 0}, {1, 1}, 32, pages[i], TextAnchor::MiddleCenter);
  }
  auto* s = view->gameObject()->AddComponent<Kit::UI::BetterSnappingScrollVertical>();
  s->viewport.Reset(view);
  s->content.Reset(content);
  s->inertia = 0.3f;
  // The arrows move as a swipe would, so whoever follows the selector's swipes follows them too.
  auto step = [s](int by) {
    const int before = s->currentIndex;
    s->SetPage(before + by);
    // SetPage raises only onPageIndexForced, so the change is announced here. At either end
    // SetPage keeps the index, and nothing is raised.
    if (s->currentIndex != before) s->onPageIndexChanged.Invoke(s->currentIndex);
  };
  Button* previous = TextButton(holder->gameObject(), "Previous", {0, 0.5f}, {0.14f, 0.5f}, "<", [step] { step(-1); });
  Button* next = TextButton(holder->gameObject(), "Next", {0.86f, 0.5f}, {1, 0.5f}, ">", [step] { step(1); });
  // The arrows' lower and upper anchors are at the same height, so they would have no height
  // without this.
  for (Button* b : {previous, next}) RectTransform::Of(b->gameObject())->SetSizeDelta({0, pageHeight});
  return s;
}

}  // namespace ui::asp
