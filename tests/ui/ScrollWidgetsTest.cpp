/*
 * Builds scroll views, a stepped slider and a scroll-to-end button on a small object tree, puts
 * them through whole gestures and checks where they come to rest. In the fixtures, Make builds a
 * widget, fills its fields and runs one frame before returning it. It also points the fixture's
 * content or slider at the newest widget, so a test has to finish with one before it makes the
 * next. Listeners collect page indexes in vectors, and time passes through Frames and
 * Player::Step. The expected distances follow from the sizes given in Make and from the base
 * fixture's portrait screen.
 */
#include <cmath>

#include "UiAppFixture.h"
#include "platform/core/Time.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphic.h"
#include "ui/BetterSnappingScroll.h"
#include "ui/ScrollViewButton.h"
#include "ui/SnappingScrollRect.h"
#include "ui/StickySlider.h"

namespace uiapp {
namespace {

using Kit::UI::BetterSnappingScroll;
using Kit::UI::SnappingScrollControls;
using Kit::UI::SnappingScrollRect;
using Kit::UI::StickySlider;

// A horizontal scroll view 1080 wide with `pages` children in its content.
class SnappingRect : public AppUiTest {
 protected:
  // The pages, both gap values and the listener are in place before the single frame at the end,
  // so the first layout already works with them. The default of -1 for inactive matches no page
  // index, which leaves every page active.
  SnappingScrollRect* Make(int pages, bool horizontal = true, int inactive = -1) {
    GameObject* go = GameObject::Create("Scroll", canvasGo);
    RectTransform::Of(go)->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1080, 600});
    auto* scroll = go->AddComponent<engine::ui::ScrollRect>();
    scroll->horizontal = horizontal;
    scroll->vertical = !horizontal;
    GameObject* contentGo = GameObject::Create("Content", go);
    content = RectTransform::Of(contentGo);
    scroll->content.Reset(content);
    for (int i = 0; i < pages; ++i) {
      GameObject* page = GameObject::Create("Page" + std::to_string(i), contentGo);
      RectTransform::Of(page)->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1080, 600});
      if (i == inactive) page->SetActive(false);
    }
    auto* rect = go->AddComponent<SnappingScrollRect>();
    rect->xOffsetRatio_4_3 = 20;
    rect->xOffsetRatio_16_9 = 41;
    rect->pageSelectionChanged.Add([this](int p) { targets.push_back(p); });
    Frames(1, 1.0f / 60);
    return rect;
  }

  // A drag that carries the content by `dx` over `seconds`.
  void Drag(SnappingScrollRect* rect, float dx, float seconds) {
    // The event keeps its default values, so the movement is written straight to the content. The
    // step between the two OnDrag calls gives the gesture its duration, and the second call lets
    // the widget see the moved content before the release.
    PointerEventData e;
    rect->OnBeginDrag(e);
    rect->OnDrag(e);
    Player::Step(seconds);
    content->SetAnchoredPosition(content->anchoredPosition() + Vector2{dx, 0});
    rect->OnDrag(e);
    rect->OnEndDrag(e);
  }

  // Four seconds of frames, long enough for the glides tested here to end within 0.01 of their
  // page.
  void Settle() { Frames(240, 1.0f / 60); }

  RectTransform* content = nullptr;
  std::vector<int> targets;
};

TEST_F(SnappingRect, LaysPagesOutSideBySideWithTheGapAndSnapsToTheirNegatedPositions) {
  SnappingScrollRect* rect = Make(3);
  // Portrait: the 4:3 gap. D = 3 * 1080 + 2 * 20.
  EXPECT_EQ(rect->customXOffset(), 20);
  EXPECT_EQ(content->sizeDelta().x, 3280);
  ASSERT_EQ(rect->PagePositions().size(), 3u);
  // Neighbouring pages lie 1080 + 20 = 1100 apart and the row is centred, so the page centres are
  // at -1100, 0 and 1100. The content has to move the opposite way to bring a page to the middle,
  // hence 1100 for the first page.
  EXPECT_EQ(rect->PagePositions()[0].x, 1100);
  EXPECT_EQ(rect->PagePositions()[1].x, 0);
  EXPECT_EQ(rect->PagePositions()[2].x, -1100);
  EXPECT_EQ(content->anchoredPosition().x, 1100);
  EXPECT_EQ(rect->CurrentPage(), 0);
}

TEST_F(SnappingRect, TheGapFollowsTheScreenShapeAndSurvivesAScreenWithoutHeight) {
  Screen::SetResolution(1400, 900, true);  // 14:9, halfway between 4:3 and 16:9
  SnappingScrollRect* rect = Make(2);
  EXPECT_EQ(rect->customXOffset(), 30);  // (20 + 41) / 2 truncated
  // A height of zero gives no usable aspect ratio. Running Init again must then keep the gap of 30
  // that was worked out for the previous screen.
  Screen::SetResolution(1400, 0, true);
  rect->Init(-1);
  EXPECT_EQ(rect->customXOffset(), 30);
}

TEST_F(SnappingRect, AFastFlickGoesToTheNeighbourAndASlowDragSettlesOnTheNearestPage) {
  // The content starts at 1100 for page 0, and page 1 is at 0. A drag of -150 ends at 950, still
  // nearest to page 0, so only its speed can take it to page 1. A drag of -700 ends at 400, which
  // is 400 from page 1 and 700 from page 0. A drag of -1200 ends at -100, nearest to page 1 and
  // well short of page 2 at -1100.
  const struct {
    float dx, seconds;
    int expected;
  } cases[] = {
      {-150, 0.2f, 1},   // leftward flick: next page
      {-150, 0.5f, 0},   // the same movement, slowly: back to the nearest page
      {150, 0.2f, 0},    // flick towards a page before the first: stays on the first
      {-700, 0.5f, 1},   // slow, past half a page: the next page is the nearest
      {-1200, 0.1f, 1},  // faster but longer than a page: no flick, the nearest page
  };
  for (const auto& c : cases) {
    SnappingScrollRect* rect = Make(3);
    targets.clear();
    Drag(rect, c.dx, c.seconds);
    Settle();
    EXPECT_EQ(rect->CurrentPage(), c.expected) << c.dx << " in " << c.seconds;
    EXPECT_FALSE(rect->IsMoving());
    EXPECT_NEAR(content->anchoredPosition().x, rect->PagePositions()[static_cast<size_t>(c.expected)].x, 0.01f);
    // The used view remains under the canvas, so it is switched off before the next case builds
    // its own.
    rect->gameObject()->SetActive(false);
  }
}

TEST_F(SnappingRect, EmptyAndSinglePageViewsNeverTargetAPageThatDoesNotExist) {
  // With no pages the component turns itself off, and the calls below must return without raising
  // a page event.
  SnappingScrollRect* empty = Make(0);
  EXPECT_FALSE(empty->enabled());
  empty->NextScreen();
  empty->PreviousScreen();
  empty->OnContentAdded();
  EXPECT_TRUE(targets.empty());

  SnappingScrollRect* single = Make(1);
  single->NextScreen();
  single->PreviousScreen();
  // Both steps are clamped to the one page there is, and each still reports its target, so page 0
  // arrives twice.
  EXPECT_EQ(targets, (std::vector<int>{0, 0}));
}

TEST_F(SnappingRect, AnInactivePageLeavesTheOthersReachable) {
  // Child 1 is inactive and gets no position. Page numbers count the active pages alone: the four
  // children give pages 0 to 2, and page 2 is the child named Page3.
  SnappingScrollRect* rect = Make(4, true, 1);
  ASSERT_EQ(rect->PagePositions().size(), 3u);
  // A target past the end is clamped to the last page, here from 9 to 2.
  rect->LerpToPage(9);
  Settle();
  EXPECT_EQ(rect->CurrentPage(), 2);
  EXPECT_EQ(targets.back(), 2);
  EXPECT_NEAR(content->anchoredPosition().x, rect->PagePositions()[2].x, 0.01f);
}

TEST_F(SnappingRect, TheGlideFeelsTheSameAtAnyFrameRate) {
  float at[3];
  const float rates[3] = {30, 60, 144};
  for (int k = 0; k < 3; ++k) {
    SnappingScrollRect* rect = Make(3);
    rect->LerpToPage(2);
    // The cast cuts the frame counts to 7, 15 and 36, which is about 0.233 s, 0.25 s and 0.25 s of
    // gliding. The content is compared while still under way, because at rest all rates would
    // agree anyway.
    Frames(static_cast<int>(rates[k] * 0.25f), 1.0f / rates[k]);
    at[k] = content->anchoredPosition().x;
    rect->gameObject()->SetActive(false);
  }
  // The way from page 0 to page 2 is 1100 + 1100 = 2200, so the rates may differ by two per cent
  // of it, 44 units.
  EXPECT_NEAR(at[0], at[1], 0.02f * 2200);
  EXPECT_NEAR(at[2], at[1], 0.02f * 2200);
}

// A better snapping scroll over a horizontal row of pages placed by the test as a layout would.
class BetterScroll : public AppUiTest {
 protected:
  // The content is 500 wide per page, and page i is anchored to its left edge with its centre at
  // 250 + 500 * i. For three pages the centres are 250, 750 and 1250 in a width of 1500, that is
  // -500, 0 and 500 from the middle.
  BetterSnappingScroll* Make(int pages) {
    GameObject* view = GameObject::Create("Viewport", canvasGo);
    RectTransform::Of(view)->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {500, 300});
    GameObject* contentGo = GameObject::Create("Content", view);
    content = RectTransform::Of(contentGo);
    content->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {500.0f * static_cast<float>(pages), 300});
    for (int i = 0; i < pages; ++i) {
      GameObject* page = GameObject::Create("Page" + std::to_string(i), contentGo);
      RectTransform::Of(page)->Set({0, 0.5f}, {0, 0.5f}, {250.0f + 500.0f * static_cast<float>(i), 0}, {500, 300});
    }
    auto* s = view->AddComponent<BetterSnappingScroll>();
    s->viewport.Reset(RectTransform::Of(view));
    s->content.Reset(content);
    s->onPageIndexForced.Add([this](int i) { forced.push_back(i); });
    Frames(1, 1.0f / 60);
    return s;
  }
  RectTransform* content = nullptr;
  std::vector<int> forced;
};

TEST_F(BetterScroll, PagePositionsCentreEachPageAndForcingOutOfRangeKeepsThePage) {
  BetterSnappingScroll* s = Make(3);
  EXPECT_FLOAT_EQ(s->PagePosition(0), 500);
  EXPECT_FLOAT_EQ(s->PagePosition(1), 0);
  EXPECT_FLOAT_EQ(s->PagePosition(2), -500);
  s->ForcePage(2);
  EXPECT_FLOAT_EQ(content->anchoredPosition().x, -500);
  // The events of the first ForcePage are dropped, so the vector shows just what the two calls out
  // of range raise: each keeps page 2 and reports it again.
  forced.clear();
  s->ForcePage(-1);
  s->ForcePage(3);
  EXPECT_EQ(s->CurrentIndex(), 2);
  EXPECT_EQ(forced, (std::vector<int>{2, 2}));
}

TEST_F(BetterScroll, AReleaseGlidesToThePageNearestWhereTheDragWouldCarryIt) {
  BetterSnappingScroll* s = Make(3);
  std::vector<int> changed;
  s->onPageIndexChanged.Add([&](int i) { changed.push_back(i); });
  LogCapture cap;
  PointerEventData e;
  s->OnBeginDrag(e);
  // The content begins at 500 on page 0, and the same event sent twice takes it to 300 and then to
  // 100.
  e.delta = {-200, 0};
  s->OnDrag(e);
  s->OnDrag(e);  // content at 100, last movement -200: projected to -100, nearest page 1
  s->OnEndDrag(e);
  EXPECT_EQ(changed, (std::vector<int>{1}));
  EXPECT_TRUE(cap.Has("page selection changed: 1"));
  Frames(60, 1.0f / 60);
  EXPECT_NEAR(content->anchoredPosition().x, 0, 0.01f);
}

TEST_F(BetterScroll, TheGlideFeelsTheSameAtAnyFrameRate) {
  float at[3];
  const float rates[3] = {30, 60, 144};
  for (int k = 0; k < 3; ++k) {
    BetterSnappingScroll* s = Make(3);
    s->SetPage(2);
    // The frame counts are 3, 6 and 14, since 14.4 is cut. As above, the glide is measured before
    // it ends.
    Frames(static_cast<int>(rates[k] / 10), 1.0f / rates[k]);  // a tenth of a second
    at[k] = content->anchoredPosition().x;
    s->gameObject()->SetActive(false);
  }
  // Page 0 is at 500 and page 2 at -500, so the tolerance is two per cent of 1000, or 20 units.
  EXPECT_NEAR(at[0], at[1], 0.02f * 1000);
  EXPECT_NEAR(at[2], at[1], 0.02f * 1000);
}

TEST_F(BetterScroll, DotsFollowThePagesAndARebuildToFewerStartsOver) {
  BetterSnappingScroll* s = Make(6);
  GameObject* dots = GameObject::Create("Dots", canvasGo);
  GameObject* dotTemplate = GameObject::Create("Dot", canvasGo);
  auto* image = dotTemplate->AddComponent<Image>();
  dotTemplate->SetActive(false);
  auto* controls = dots->AddComponent<SnappingScrollControls>();
  // The references and both sprites are set before the frame runs, and one dot per page exists
  // once it is over. The sprites are compared by identity, so two separate textures are enough to
  // tell an active dot from a disabled one.
  controls->scroll.Reset(s);
  controls->parent.Reset(dots->transform());
  controls->dotTemplate.Reset(image);
  controls->active = std::make_shared<Texture2D>(8, 8, false);
  controls->disabled = std::make_shared<Texture2D>(4, 4, false);
  Frames(1, 1.0f / 60);
  ASSERT_EQ(controls->images.size(), 6u);
  s->ForcePage(5);
  EXPECT_EQ(controls->current, 5);
  EXPECT_EQ(controls->images[5]->sprite(), controls->active);
  EXPECT_EQ(controls->images[0]->sprite(), controls->disabled);

  // Three pages are left: the old index 5 is never touched again.
  for (int i = 0; i < 3; ++i) Object::DestroyImmediate(content->transform()->GetChild(3)->gameObject());
  // Each DestroyImmediate moves the following children up, so asking for child 3 three times
  // removed pages 3, 4 and 5. The new layout rebuilds the dots and resets the current one to 0.
  s->UpdateLayout();
  ASSERT_EQ(controls->images.size(), 3u);
  EXPECT_EQ(controls->current, 0);
  s->ForcePage(2);
  EXPECT_EQ(controls->images[2]->sprite(), controls->active);
  EXPECT_EQ(controls->images[0]->sprite(), controls->disabled);
}

class Sticky : public AppUiTest {
 protected:
  // The marker is an inactive template: its height on the slider and its size serve the copies
  // placed under points. All fields are set before the frame that starts the component.
  StickySlider* Make(int values) {
    GameObject* go = GameObject::Create("Sticky", canvasGo);
    RectTransform::Of(go)->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {416, 40});
    GameObject* sliderGo = GameObject::Create("Slider", go);
    RectTransform::Of(sliderGo)->Stretch();
    slider = sliderGo->AddComponent<engine::ui::Slider>();
    GameObject* marker = GameObject::Create("Marker", go);
    RectTransform::Of(marker)->Set({0, 0.5f}, {0, 0.5f}, {0, 7}, {4, 4});
    marker->SetActive(false);
    GameObject* points = GameObject::Create("Points", go);
    auto* sticky = go->AddComponent<StickySlider>();
    sticky->numberOfValues = values;
    sticky->referencePoint.Reset(RectTransform::Of(marker));
    sticky->points.Reset(points->transform());
    Frames(1, 1.0f / 60);
    return sticky;
  }
  engine::ui::Slider* slider = nullptr;
};

TEST_F(Sticky, ReleasedValuesGlideToTheNearestStepWithHalvesToEven) {
  // Five values make four steps, so the index is the value times 4, rounded. 0.37 gives 1.48 and
  // index 1; 0.625 gives 2.5 and goes down to the even 2; 0.875 gives 3.5 and goes up to the even
  // 4.
  const struct {
    float value, glidesTo;
    int index;
  } cases[] = {{0.37f, 0.25f, 1}, {0.625f, 0.5f, 2}, {0.875f, 1.0f, 4}, {0.1f, 0.0f, 0}};
  for (const auto& c : cases) {
    StickySlider* sticky = Make(5);
    std::vector<int> indexes;
    sticky->onIndexChanged.Add([&](int i) { indexes.push_back(i); });
    slider->SetValue(c.value);
    // The index is reported as soon as the value changes, while the slider itself waits for the
    // release.
    EXPECT_EQ(indexes, (std::vector<int>{c.index})) << c.value;
    // Held: nothing moves.
    Frames(10, 1.0f / 60);
    EXPECT_FLOAT_EQ(slider->value(), c.value);
    PointerEventData e;
    sticky->OnPointerUp(e);
    Frames(120, 1.0f / 60);
    EXPECT_NEAR(slider->value(), c.glidesTo, 0.002f) << c.value;
    sticky->gameObject()->SetActive(false);
  }
}

TEST_F(Sticky, MarkersSitAtTheStepsAndOneValueIsAPlainSlider) {
  StickySlider* sticky = Make(5);
  const Transform* points = sticky->points.get();
  // Five values give four markers, because the step at zero gets none. The markers stand 100
  // apart, and their height of 7 is that of the template.
  ASSERT_EQ(points->childCount(), 4);
  for (int k = 1; k <= 4; ++k) {
    const auto* rt = points->GetChild(k - 1)->gameObject()->GetComponent<RectTransform>();
    EXPECT_FLOAT_EQ(rt->anchoredPosition().x, static_cast<float>(k) * 100) << k;
    EXPECT_FLOAT_EQ(rt->anchoredPosition().y, 7);
  }

  // One value leaves zero steps, and dividing by that would give NaN. The slider must keep 0.4
  // after the release and pass on ordinary numbers; the check for a non-empty vector keeps the
  // loop from passing without testing anything.
  StickySlider* plain = Make(1);
  std::vector<float> values;
  plain->onValueChanged.Add([&](float v) { values.push_back(v); });
  slider->SetValue(0.4f);
  PointerEventData e;
  plain->OnPointerUp(e);
  Frames(30, 1.0f / 60);
  EXPECT_FLOAT_EQ(slider->value(), 0.4f);
  ASSERT_FALSE(values.empty());
  for (float v : values) EXPECT_FALSE(std::isnan(v));
}

TEST_F(AppUiTest, ScrollToEndButtonAppearsOnlyWhileThereIsMoreToSee) {
  GameObject* view = GameObject::Create("View", canvasGo);
  RectTransform::Of(view)->Set({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400});
  auto* scroll = view->AddComponent<engine::ui::ScrollRect>();
  scroll->horizontal = false;
  GameObject* contentGo = GameObject::Create("Content", view);
  RectTransform* content = RectTransform::Of(contentGo);
  // The content hangs from the top edge and takes its width from the view. At a height of 300 it
  // fits into the 400 of the view, so there is nothing to scroll to.
  content->Set({0, 1}, {1, 1}, {0, 0}, {0, 300}, {0.5f, 1});
  scroll->content.Reset(content);
  GameObject* buttonGo = GameObject::Create("Down", canvasGo);
  auto* group = buttonGo->AddComponent<CanvasGroup>();
  auto* button = buttonGo->AddComponent<Kit::UI::ScrollViewButton>();
  button->scrollRect.Reset(scroll);
  button->canvasGroup.Reset(group);
  Frames(20, 0.05f);
  EXPECT_FALSE(button->IsVisible());
  EXPECT_FLOAT_EQ(group->alpha(), 0);

  // Now 800 of the 1200 units lie outside the view, and within a second the button has to be fully
  // faded in and accept clicks.
  content->SetSizeDelta({0, 1200});
  Frames(20, 0.05f);
  EXPECT_TRUE(button->IsVisible());
  EXPECT_FLOAT_EQ(group->alpha(), 1);
  EXPECT_TRUE(group->blocksRaycasts);

  // A normalized position of 0 is the bottom of the content. Once the scroll has arrived there,
  // the button has to hide again.
  button->BtnClicked();
  Frames(40, 0.05f);
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 0.001f);
  EXPECT_FALSE(button->IsVisible());
}

}  // namespace
}  // namespace uiapp
