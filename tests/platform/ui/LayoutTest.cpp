/*
 * Checks rectangle layout against numbers worked out by hand: anchors and pivots, canvas scaling,
 * layout groups, content and aspect fitters. Apart from the canvas scaling test, each test builds
 * a small tree under canvasGo with Rect and compares canvasRect with the expected x, y, width and
 * height. Coordinates start at the canvas's lower-left corner with y upwards, so a child hung from
 * the top has a y of 960 minus the distance to its bottom edge. Layout runs either at once through
 * ForceRebuildLayoutImmediate or in the pass made by Player::Step, which the tests of later
 * changes rely on.
 */
#include "UiFixture.h"

#include <cmath>

namespace uitest {
namespace {

// One rectangle and its expected result. The size is the anchor span plus size, and the pivot
// point of the box lands on the anchor point plus pos. For "centred" that gives x = 540 * 0.5 -
// 100 * 0.5 = 220 and y = 960 * 0.5 - 50 * 0.5 = 455.
struct AnchorCase {
  const char* name;
  Vector2 amin, amax, pos, size, pivot;
  float x, y, w, h;  // canvas units, canvas 540 x 960
};

TEST_F(UiTest, AnchorsOffsetsAndPivotsGiveHandComputedRectangles) {
  // With spread anchors, size is a difference from the span: -40 on the full 540 leaves 500, with
  // 20 free on each side. With the pivot at (1, 0) the box lies left of and above the canvas
  // centre, so x is 270 - 100 = 170 and y stays 480.
  const AnchorCase cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {0.5f, 0.5f}, 220, 455, 100, 50},
      {"top-left pivot", {0, 1}, {0, 1}, {10, -10}, {100, 50}, {0, 1}, 10, 900, 100, 50},
      {"stretched span", {0.25f, 0}, {0.75f, 0.5f}, {5, 0}, {0, 0}, {0.5f, 0.5f}, 140, 0, 270, 480},
      {"stretch with negative delta", {0, 0}, {1, 1}, {0, 0}, {-40, -60}, {0.5f, 0.5f}, 20, 30, 500, 900},
      {"pivot moves the box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, {1, 0}, 170, 480, 100, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* rt = Rect(c.name, canvasGo, c.amin, c.amax, c.pos, c.size, c.pivot);
    ExpectRect(rt->canvasRect(), c.x, c.y, c.w, c.h);
    ExpectRect(rt->screenRect(), c.x * 2, c.y * 2, c.w * 2, c.h * 2);
  }
}

TEST_F(UiTest, OffsetsRoundTripAndNestedScaleApplies) {
  auto* rt = Rect("panel", canvasGo, {0, 0}, {1, 1}, {}, {});
  // The offsets are measured from the anchors to the lower-left and upper-right corners, so an
  // inset at the upper right is negative. The width is 540 - 10 - 30 = 500 and the height 960 - 20
  // - 40 = 900.
  rt->SetOffsetMin({10, 20});
  rt->SetOffsetMax({-30, -40});
  ExpectRect(rt->canvasRect(), 10, 20, 500, 900);
  EXPECT_EQ(rt->offsetMin(), (Vector2{10, 20}));
  EXPECT_EQ(rt->offsetMax(), (Vector2{-30, -40}));

  // A child filling a parent scaled to half around its centre.
  rt->SetLocalScale({0.5f, 0.5f});
  // The panel's centre (260, 470) stays put under the scale. The child's 500 x 900 shrinks to 250
  // x 450 and so starts at 260 - 125 = 135 and 470 - 225 = 245.
  auto* child = Rect("child", rt->gameObject(), {0, 0}, {1, 1}, {}, {});
  ExpectRect(child->canvasRect(), 135, 245, 250, 450);
}

TEST_F(UiTest, CanvasScalesToTheReferenceResolution) {
  struct Case {
    Vector2 reference;
    float match;
    float scale;
  };
  // On the 1080 x 1920 screen, match 0 takes the width ratio and match 1 the height ratio. For
  // {540, 1920} these are 2 and 1, and halfway between them lies sqrt(2).
  const Case cases[] = {
      {{540, 960}, 0, 2},
      {{1080, 1080}, 0, 1},
      {{1080, 1080}, 1, 1920.0f / 1080.0f},
      // Halfway in log space: the geometric mean of the two ratios.
      {{540, 1920}, 0.5f, std::sqrt(2.0f)},
  };
  for (const auto& c : cases) {
    canvas->referenceResolution = c.reference;
    canvas->matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4);
    EXPECT_NEAR(canvas->size().x, 1080 / c.scale, 1e-2);
  }
  // The reference and match left over from the last case have no effect in this mode: one canvas
  // unit is one pixel.
  canvas->scaleMode = CanvasScaleMode::ConstantPixelSize;
  EXPECT_EQ(canvas->size(), (Vector2{1080, 1920}));
}

TEST_F(UiTest, VerticalGroupPlacesChildrenSkipsIgnoredOnesAndFitsItsContent) {
  auto* list = Rect("list", canvasGo, {0, 1}, {0, 1}, {0, 0}, {300, 0}, {0, 1});
  auto* group = list->gameObject()->AddComponent<VerticalLayoutGroup>();
  group->padding = {10, 10, 10, 10};
  group->spacing = 5;
  group->childForceExpandHeight = false;
  // The list starts with no height and gets it from the group's preferred height. Its pivot is at
  // the top, so it grows downwards.
  list->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  RectTransform* items[3];
  for (int i = 0; i < 3; ++i) {
    items[i] = Rect("item" + std::to_string(i), list->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {20, 20});
    items[i]->gameObject()->AddComponent<LayoutElement>()->SetPreferredHeight(40);
  }
  items[1]->gameObject()->GetComponent<LayoutElement>()->SetIgnoreLayout(true);
  LayoutRebuilder::ForceRebuildLayoutImmediate(list);

  // 10 + 40 + 5 + 40 + 10; the ignored item keeps its own place.
  ExpectRect(list->canvasRect(), 0, 960 - 105, 300, 105);
  ExpectRect(items[0]->canvasRect(), 10, 960 - 50, 280, 40);
  ExpectRect(items[2]->canvasRect(), 10, 960 - 95, 280, 40);
  // The ignored item still follows its anchors. The fitted list has its centre at (150, 907.5),
  // and half of the item's 20 is taken off each coordinate.
  ExpectRect(items[1]->canvasRect(), 140, 855 + 42.5f, 20, 20);

  // Taking the item back in, in the next layout pass.
  items[1]->gameObject()->GetComponent<LayoutElement>()->SetIgnoreLayout(false);
  // No rebuild is forced here, so changing the flag must itself schedule the layout. The height
  // becomes 10 + 3 * 40 + 2 * 5 + 10 = 150, and the item takes the second slot, where items[2]
  // was.
  Player::Step();
  ExpectRect(list->canvasRect(), 0, 960 - 150, 300, 150);
  ExpectRect(items[1]->canvasRect(), 10, 960 - 95, 280, 40);
}

TEST_F(UiTest, NestedGroupsReportTheirChildrenUpwards) {
  auto* outer = Rect("outer", canvasGo, {0, 1}, {0, 1}, {0, 0}, {400, 0}, {0, 1});
  auto* v = outer->gameObject()->AddComponent<VerticalLayoutGroup>();
  v->childForceExpandHeight = false;
  outer->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  auto* row = Rect("row", outer->gameObject(), {}, {}, {}, {});
  auto* h = row->gameObject()->AddComponent<HorizontalLayoutGroup>();
  h->spacing = 20;
  h->childForceExpandWidth = false;
  float heights[] = {30, 50};
  RectTransform* cells[2];
  for (int i = 0; i < 2; ++i) {
    cells[i] = Rect("cell" + std::to_string(i), row->gameObject(), {}, {}, {}, {});
    auto* le = cells[i]->gameObject()->AddComponent<LayoutElement>();
    le->SetPreferredWidth(100);
    le->SetPreferredHeight(heights[i]);
  }
  // The cell heights must pass through the row to reach the outer fitter: the row reports the
  // taller cell, 50, and the outer list, without padding, takes that as its own height.
  LayoutRebuilder::ForceRebuildLayoutImmediate(outer);
  ExpectRect(outer->canvasRect(), 0, 910, 400, 50);
  ExpectRect(row->canvasRect(), 0, 910, 400, 50);
  // Cells keep their preferred widths from the left; height is force-expanded to the row's 50.
  ExpectRect(cells[0]->canvasRect(), 0, 910, 100, 50);
  ExpectRect(cells[1]->canvasRect(), 120, 910, 100, 50);
}

TEST_F(UiTest, GridFillsRowsFromTheUpperLeft) {
  auto* grid = Rect("grid", canvasGo, {0, 1}, {0, 1}, {0, 0}, {400, 400}, {0, 1});
  auto* g = grid->gameObject()->AddComponent<GridLayoutGroup>();
  g->cellSize = {100, 50};
  g->spacing = {10, 10};
  g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  g->constraintCount = 2;
  RectTransform* cells[3];
  for (int i = 0; i < 3; ++i) cells[i] = Rect("c" + std::to_string(i), grid->gameObject(), {}, {}, {}, {});
  LayoutRebuilder::ForceRebuildLayoutImmediate(grid);
  // Two columns put the third cell in a second row: its bottom is at 960 - 50 - 10 - 50 = 850. The
  // preferred height counts those two rows and one gap, 50 + 10 + 50 = 110, not the 400 the grid
  // really has.
  ExpectRect(cells[0]->canvasRect(), 0, 910, 100, 50);
  ExpectRect(cells[1]->canvasRect(), 110, 910, 100, 50);
  ExpectRect(cells[2]->canvasRect(), 0, 850, 100, 50);
  EXPECT_NEAR(LayoutUtility::GetPreferredHeight(grid), 110, 1e-3);
}

TEST_F(UiTest, AspectRatioFitterModes) {
  struct Case {
    AspectRatioFitter::AspectMode mode;
    float ratio;
    float x, y, w, h;  // inside a 400 x 200 parent at the canvas's lower-left corner
  };
  // The last two modes keep one side of the initial 100 x 100 box and derive the other from ratio
  // = width / height: 100 / 2 = 50 high, or 100 * 2 = 200 wide. All results stay centred on (200,
  // 100), so the enveloping 400 x 400 box starts at y = -100.
  const Case cases[] = {
      {AspectRatioFitter::AspectMode::FitInParent, 1, 100, 0, 200, 200},
      {AspectRatioFitter::AspectMode::EnvelopeParent, 1, 0, -100, 400, 400},
      {AspectRatioFitter::AspectMode::WidthControlsHeight, 2, 150, 75, 100, 50},
      {AspectRatioFitter::AspectMode::HeightControlsWidth, 2, 100, 50, 200, 100},
  };
  for (const auto& c : cases) {
    auto* parent = Rect("parent", canvasGo, {0, 0}, {0, 0}, {0, 0}, {400, 200}, {0, 0});
    auto* rt = Rect("fit", parent->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {100, 100});
    auto* f = rt->gameObject()->AddComponent<AspectRatioFitter>();
    f->aspectMode = c.mode;
    f->aspectRatio = c.ratio;
    LayoutRebuilder::ForceRebuildLayoutImmediate(parent);
    ExpectRect(rt->canvasRect(), c.x, c.y, c.w, c.h);
    Object::DestroyImmediate(parent->gameObject());
  }
}

TEST_F(UiTest, ParentResizeReachesChildLayoutsInTheNextPass) {
  auto* panel = Rect("panel", canvasGo, {0, 0}, {1, 0}, {0, 0}, {0, 100}, {0.5f, 0});
  auto* h = panel->gameObject()->AddComponent<HorizontalLayoutGroup>();
  auto* a = Rect("a", panel->gameObject(), {}, {}, {}, {});
  auto* b = Rect("b", panel->gameObject(), {}, {}, {}, {});
  (void)h;
  Player::Step();
  ExpectRect(a->canvasRect(), 0, 0, 270, 100);
  ExpectRect(b->canvasRect(), 270, 0, 270, 100);
  // The screen turns: the canvas gets wider and the row follows without being marked.
  Screen::SetResolution(1920, 1080, true);
  canvas->matchWidthOrHeight = 1;
  Player::Step();
  // Matching by height gives a scale of 1080 / 960 = 1.125 and a canvas about 1706.7 units wide,
  // of which each child gets half.
  float w = 1920.0f / (1080.0f / 960.0f);
  ExpectRect(b->canvasRect(), w / 2, 0, w / 2, 100);
}

}  // namespace
}  // namespace uitest
