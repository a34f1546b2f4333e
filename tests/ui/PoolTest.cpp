/*
 * Covers the widget pool, deferred child removal, the safe area handler and the aspect ratio
 * switch. The pool tests follow cards as they move between an idle and a shown parent, using child
 * counts and per-card call counters. The safe area tests set the static screen values first and
 * then run a frame, because the handler applies them there and again only after a turn. Expected
 * sizes come from the 1080 x 1920 screen and its inset.
 */
#include "UiAppFixture.h"

#include "ui/Pools.h"

namespace uiapp {
namespace {

// Counts its activations and deactivations, so a test can tell how often the pool has switched a
// given card and not just where the card sits.
class Card : public Component, public IPoolable {
  ENGINE_COMPONENT(Card)
 public:
  int activations = 0, deactivations = 0;
  void Activate() override { ++activations; }
  void DeActivate() override { ++deactivations; }
  void VisitFields(Fields& f) override { f("activations", activations)("deactivations", deactivations); }
};

class Pools : public AppUiTest {
 protected:
  void SetUp() override {
    AppUiTest::SetUp();
    shown = GameObject::Create("Shown", canvasGo);
    idle = GameObject::Create("Idle", canvasGo);
    GameObject* t = GameObject::Create("CardTemplate", canvasGo);
    // Uncommon values on purpose: a copy showing the same position and size must have taken them
    // from the template.
    RectTransform::Of(t)->Set({0, 1}, {0, 1}, {12, -34}, {100, 50});
    templ = t->AddComponent<Card>();
    // The pool is built but not initialized, so each test picks its size and one can call it
    // uninitialized.
    pool = WidgetPool<Card>(templ, shown->transform(), idle->transform());
  }
  // Finds a card's index in pool order by comparing pointers; -1 means that the pool does not hold
  // it.
  int EntryOf(Card* c) {
    for (size_t i = 0; i < pool.pool.size(); ++i)
      if (pool.pool[i].instance.get() == c) return static_cast<int>(i);
    return -1;
  }
  GameObject* shown = nullptr;
  GameObject* idle = nullptr;
  Card* templ = nullptr;
  WidgetPool<Card> pool;
};

TEST_F(Pools, GrowsByTenAndTakesTheLastNewEntryThenTheFirstFreeOne) {
  pool.Initialize(20);
  ASSERT_EQ(pool.pool.size(), 20u);
  EXPECT_EQ(idle->transform()->childCount(), 20);
  std::vector<Card*> taken;
  // The first 20 calls use up the initial entries. The 21st finds none free, so the pool adds ten
  // and hands out the last, index 29. The 22nd takes the first free one, index 20.
  for (int i = 0; i < 25; ++i) taken.push_back(pool.Get());
  EXPECT_EQ(pool.pool.size(), 30u);
  EXPECT_EQ(EntryOf(taken[19]), 19);
  EXPECT_EQ(EntryOf(taken[20]), 29);  // the 21st item is the 30th entry
  EXPECT_EQ(EntryOf(taken[21]), 20);  // the 22nd is the 21st
  // Shown in the order taken, with the template's layout values.
  ASSERT_EQ(shown->transform()->childCount(), 25);
  for (int i = 0; i < 25; ++i)
    EXPECT_EQ(shown->transform()->GetChild(i)->gameObject(), taken[static_cast<size_t>(i)]->gameObject());
  auto* rt = taken[0]->GetComponent<RectTransform>();
  EXPECT_EQ(rt->anchoredPosition(), (Vector2{12, -34}));
  EXPECT_EQ(rt->sizeDelta(), (Vector2{100, 50}));
  EXPECT_EQ(taken[0]->activations, 1);
  EXPECT_EQ(taken[0]->deactivations, 1);  // when created

  pool.DeactivateAll();
  EXPECT_EQ(shown->transform()->childCount(), 0);
  EXPECT_EQ(idle->transform()->childCount(), 30);
  EXPECT_EQ(pool.UsedCount(), 0);
  EXPECT_EQ(taken[0]->deactivations, 2);
  // With every entry free again, the search for the first free one ends at entry 0, the card
  // handed out first.
  EXPECT_EQ(pool.Get(), taken[0]);
}

TEST_F(Pools, InitializeOnlyOnceUnlessForcedAndUninitialisedPoolsIgnoreDeactivateAll) {
  pool.DeactivateAll();  // never initialised: nothing
  EXPECT_EQ(idle->transform()->childCount(), 0);
  pool.Initialize(5);
  pool.Initialize(8);
  EXPECT_EQ(pool.pool.size(), 5u);
  pool.Initialize(8, true);  // the earlier copies stay where they are
  EXPECT_EQ(pool.pool.size(), 8u);
  // The forced run adds 8 new copies to the 5 that stay under the idle parent, which gives 13.
  EXPECT_EQ(idle->transform()->childCount(), 13);
  pool.Clear();
  EXPECT_FALSE(pool.initialized);
  EXPECT_TRUE(pool.pool.empty());
  pool.DeactivateAll();
  // Clear only forgets the entries. The 13 objects remain, and DeactivateAll does nothing on a
  // cleared pool.
  EXPECT_EQ(idle->transform()->childCount(), 13);
}

TEST_F(Pools, DestroyAllChildrenTakesEffectAtTheEndOfTheFrame) {
  for (int i = 0; i < 3; ++i) GameObject::Create("c" + std::to_string(i), shown);
  RandomExtensions::DestroyAllChildren(shown->transform());
  // Removal is deferred, so code that counts or refills the parent within the same frame still
  // meets the old children.
  EXPECT_EQ(shown->transform()->childCount(), 3);
  Frames(1);
  EXPECT_EQ(shown->transform()->childCount(), 0);
}

class SafeArea : public AppUiTest {
 protected:
  void SetUp() override {
    AppUiTest::SetUp();
    root = RectTransform::Of(GameObject::Create("Root", canvasGo));
    root->Stretch();
    top = Bar("Top", {0, 1}, {1, 1}, {5, 0});
    bottom = Bar("Bottom", {0, 0}, {1, 0}, {7, 0});
    both = Bar("Both", {0, 0}, {1, 1}, {0, 0});
    wide = Bar("Wide", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0});
    handler = root->gameObject()->AddComponent<SafeZoneHandler>();
    // One bar is in both lists, to check how the top and bottom adjustments combine.
    handler->UITop = {top, both};
    handler->UIBottom = {bottom, both};
    handler->UIFullWidth = {wide};
  }
  RectTransform* Bar(const std::string& name, Vector2 amin, Vector2 amax, Vector2 pos) {
    auto* rt = RectTransform::Of(GameObject::Create(name, root->gameObject()));
    rt->Set(amin, amax, pos, {10, 10});
    return rt;
  }
  RectTransform *root, *top, *bottom, *both, *wide;
  SafeZoneHandler* handler = nullptr;
};

TEST_F(SafeArea, AScreenWithoutNotchLeavesEverythingAlone) {
  Frames(1);
  EXPECT_EQ(root->anchorMin(), (Vector2{0, 0}));
  EXPECT_EQ(root->anchorMax(), (Vector2{1, 1}));
  EXPECT_EQ(top->sizeDelta(), (Vector2{10, 10}));
  EXPECT_EQ(wide->sizeDelta(), (Vector2{10, 10}));
}

TEST_F(SafeArea, ANotchMovesTheRootAnchorsAndExtendsTheBarsAndATurnReappliesOnce) {
  Screen::safeArea = {0, 60, 1080, 1780};  // 60 px at the bottom, 80 px at the top
  Frames(1);
  EXPECT_NEAR(root->anchorMin().y, 60.0f / 1920, 1e-6);
  EXPECT_NEAR(root->anchorMax().y, 1840.0f / 1920, 1e-6);
  EXPECT_EQ(root->anchorMax().x, 1);
  // 1920 - 1780 = 140, the top and bottom insets together (80 + 60).
  EXPECT_FLOAT_EQ(handler->_maxSafeAreaOffset, 140);
  // The height becomes 140 and not 150: the offset replaces the original 10.
  EXPECT_EQ(top->sizeDelta(), (Vector2{10, 140}));
  EXPECT_EQ(top->anchoredPosition(), (Vector2{5, 140}));
  EXPECT_EQ(bottom->sizeDelta(), (Vector2{10, 140}));
  EXPECT_EQ(bottom->anchoredPosition(), (Vector2{7, -140}));
  // Being in both lists gives twice 140 in height, and the opposite shifts of 140 and -140 cancel
  // out.
  EXPECT_EQ(both->sizeDelta(), (Vector2{10, 280}));
  EXPECT_EQ(both->anchoredPosition(), (Vector2{0, 0}));
  EXPECT_EQ(wide->sizeDelta(), (Vector2{10, 10}));  // the safe area is not narrower

  // Turned: a landscape safe area with a notch on the left.
  Screen::SetResolution(1920, 1080, true);
  // 100 + 1820 = 1920, so the whole inset lies on the left.
  Screen::safeArea = {100, 0, 1820, 1080};
  Screen::orientation = ScreenOrientation::LandscapeLeft;
  wide->SetSizeDelta({10, 10});
  Frames(1);
  EXPECT_NEAR(root->anchorMin().x, 100.0f / 1920, 1e-6);
  EXPECT_EQ(wide->sizeDelta(), (Vector2{200, 10}));
  // Set back to 10 as a probe: if the handler ran again without a turn, the width would return to
  // 200.
  wide->SetSizeDelta({10, 10});
  Frames(1);  // no further turn: not applied again
  EXPECT_EQ(wide->sizeDelta(), (Vector2{10, 10}));
}

TEST_F(AppUiTest, TheFitterIsOnlyEnabledBelowSixteenByNine) {
  struct Case {
    int w, h;
    bool on;
  };
  // Width over height decides. 1920 x 1080 is exactly 16:9 and stays off, 1440 x 1080 is about
  // 1.33 and turns on, and portrait 1080 x 1920 is about 0.56, so it turns on too.
  const Case cases[] = {{1920, 1080, false}, {2340, 1080, false}, {1440, 1080, true}, {1080, 1920, true}};
  for (const auto& c : cases) {
    Screen::SetResolution(c.w, c.h, true);
    GameObject* go = GameObject::Create("Fit", canvasGo);
    // Kept inactive until uiFitter is assigned, because activation is the moment when the decision
    // is made.
    go->SetActive(false);
    auto* fitter = go->AddComponent<AspectRatioFitter>();
    go->AddComponent<Custom_UI_Fitter>()->uiFitter.Reset(fitter);
    go->SetActive(true);
    EXPECT_EQ(fitter->enabled(), c.on) << c.w << "x" << c.h;
    Object::DestroyImmediate(go);
  }
}

}  // namespace
}  // namespace uiapp
