/*
 * Checks how a tab page moves between its tabs: the old tab fades out, the page changes its
 * current tab, and the new one fades in. The fixture builds a page with three tabs and writes
 * their show and hide events, together with the page's own switch event, into one shared list, so
 * the order across objects can be compared. The tabs fade for 0.5 s and a default frame lasts 0.25
 * s, which is why the tests count frames between checks.
 */
#include "UiAppFixture.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "ui/Tabs.h"

namespace uiapp {
namespace {

using Kit::UI::NavbarTab;
using Kit::UI::Tab;
using Kit::UI::TabPage;
using Kit::UI::TabTextButton;
using Kit::UI::ToggledTabPage;

// A template, so that the same three tabs can be built under either kind of page. The aliases
// below are needed because TEST_F joins the fixture's name into a class name and cannot take
// template arguments.
template <typename PageT>
class TabsBase : public AppUiTest {
 protected:
  void SetUp() override {
    AppUiTest::SetUp();
    tabPage = MakePage<PageT>("Tabs");
    for (int i = 0; i < 3; ++i) {
      Tab* t = MakePage<Tab>("Tab" + std::to_string(i), tabPage->gameObject());
      t->fadeTime = 0.5f;
      t->tabPage.Reset(tabPage);
      tabPage->tabs.emplace_back(t);
      tabs.push_back(t);
    }
    tabPage->ontabSwitchedEvent.Add([this] { seen.push_back("switched"); });
    // The first frame brings up the starting tab. The recorders are added after it, so the list
    // does not begin with the events of that first showing.
    Frames(1);
    for (int i = 0; i < 3; ++i) Record(tabs[static_cast<size_t>(i)], "t" + std::to_string(i) + ".");
  }
  float Alpha(int i) { return tabs[static_cast<size_t>(i)]->GetComponent<CanvasGroup>()->alpha(); }
  PageT* tabPage = nullptr;
  std::vector<Tab*> tabs;
};

using Tabs = TabsBase<TabPage>;

TEST_F(Tabs, StartsOnTheFirstTabWithTheOthersHidden) {
  EXPECT_EQ(tabPage->current.get(), tabs[0]);
  EXPECT_FLOAT_EQ(Alpha(0), 1);
  EXPECT_FLOAT_EQ(Alpha(1), 0);
  EXPECT_FLOAT_EQ(Alpha(2), 0);
  EXPECT_EQ(tabPage->GetPage(2), tabs[2]);
  // Indexes outside the list give a null pointer at both ends.
  EXPECT_EQ(tabPage->GetPage(3), nullptr);
  EXPECT_EQ(tabPage->GetPage(-1), nullptr);
}

TEST_F(Tabs, ASwitchHidesTheOldTabFirstThenShowsTheNewOneAndIgnoresRequestsMeanwhile) {
  LogCapture cap;
  tabPage->Switch(1);
  EXPECT_TRUE(cap.Has("Switching to tab: Tab"));
  EXPECT_TRUE(cap.Has("Really switching to that tab"));
  EXPECT_TRUE(tabPage->isFading);
  // Requests while the switch runs are ignored, also one naming the same target.
  Frames(1);
  // At this point 0.25 s have passed and the old tab is still fading out. The single log entry and
  // the single preHide show that neither request was carried out or started the fade again.
  tabPage->Switch(2);
  tabPage->Switch(1);
  EXPECT_EQ(cap.Count("Really switching to that tab"), 1u);
  EXPECT_EQ(seen, (Seq{"t0.preHide"}));
  Frames(2);  // 0.75 s: the old tab's 0.5 s fade is over
  // The range below reads three elements, so their presence is asserted first. Only these three
  // are compared, as the new tab may already have begun to show.
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(Seq(seen.begin(), seen.begin() + 3), (Seq{"t0.preHide", "t0.postHide", "switched"}));
  EXPECT_TRUE(cap.Has("[UI] SHOW: Tab0 (Tab)"));
  EXPECT_EQ(tabPage->current.get(), tabs[1]);
  EXPECT_TRUE(tabPage->isFading);
  Frames(4);
  EXPECT_EQ(seen, (Seq{"t0.preHide", "t0.postHide", "switched", "t1.preShow", "t1.postShow"}));
  EXPECT_FALSE(tabPage->isFading);
  EXPECT_FLOAT_EQ(Alpha(1), 1);
  EXPECT_FLOAT_EQ(Alpha(0), 0);
  EXPECT_FLOAT_EQ(Alpha(2), 0);

  // The one-shot listeners are gone: hiding the old tab again does not switch anything.
  seen.clear();
  // The switch waited for this tab's postHide event. A listener left behind there would be called
  // by this hide and start another switch.
  tabs[0]->ShowInstantly();
  tabs[0]->HideInstantly();
  Frames(4);
  EXPECT_EQ(tabPage->current.get(), tabs[1]);
  EXPECT_FALSE(tabPage->isFading);
  EXPECT_EQ(seen, (Seq{"t0.preShow", "t0.postShow", "t0.preHide", "t0.postHide"}));
}

TEST_F(Tabs, SwitchingToTheCurrentTabReShowsItInstantlyWithoutASwitch) {
  LogCapture cap;
  // The odd alpha makes the second showing visible: it must be back at 1 without a frame in
  // between, and isFading must stay false.
  tabs[0]->GetComponent<CanvasGroup>()->SetAlpha(0.3f);
  tabPage->SwitchToTab(tabs[0]);
  EXPECT_TRUE(cap.Has("Switching to tab: Tab"));
  EXPECT_FALSE(cap.Has("Really switching to that tab"));
  EXPECT_FLOAT_EQ(Alpha(0), 1);
  EXPECT_EQ(seen, (Seq{"t0.preShow", "t0.postShow"}));
  EXPECT_FALSE(tabPage->isFading);
  tabPage->Switch(7);  // out of range: nothing
  Frames(4);
  EXPECT_EQ(seen, (Seq{"t0.preShow", "t0.postShow"}));
}

TEST_F(Tabs, WithoutACurrentTabTheFirstSwitchOnlyShows) {
  // With no old tab there is no fade-out to wait for, so the switch event comes before the first
  // frame and no hide event appears at all.
  tabPage->current.Reset();
  tabPage->Switch(2);
  EXPECT_EQ(seen, (Seq{"switched"}));  // raised as soon as the fade-in is requested
  Frames(4);
  EXPECT_EQ(seen, (Seq{"switched", "t2.preShow", "t2.postShow"}));
  EXPECT_EQ(tabPage->current.get(), tabs[2]);
}

TEST_F(Tabs, ForceFadeLetsASecondSwitchStartWhileTheFirstRuns) {
  // With this flag a running fade no longer blocks a new request. The second switch comes after
  // 0.25 s, in the middle of the first fade-out, and the later target has to win.
  tabPage->forceFade = true;
  tabPage->Switch(1);
  Frames(1);
  tabPage->Switch(2);
  Frames(12);
  EXPECT_EQ(tabPage->current.get(), tabs[2]);
  EXPECT_FLOAT_EQ(Alpha(2), 1);
}

using ToggledTabs = TabsBase<ToggledTabPage>;

TEST_F(ToggledTabs, TheOpenTabsButtonFoldsTheContentAndAnotherTabUnfoldsIt) {
  Page* viewport = MakePage<Page>("Viewport");
  viewport->fadeTime = 0.25f;
  tabPage->contentViewport.Reset(viewport);
  // The viewport starts folded. Its fade of 0.25 s fits into the two frames, 0.5 s, that follow
  // each toggle.
  Frames(1);
  EXPECT_FALSE(viewport->IsVisible);
  tabPage->ToggleOrSwitchTab(tabs[0]);  // the current tab: toggle the viewport
  Frames(2);
  EXPECT_TRUE(viewport->IsVisible);
  tabPage->ToggleOrSwitchTab(tabs[0]);
  Frames(2);
  EXPECT_FALSE(viewport->IsVisible);
  tabPage->ToggleOrSwitchTab(tabs[1]);  // another tab: unfold and switch
  // Six frames are 1.5 s, enough for the 0.5 s fade-out and the 0.5 s fade-in of the tabs.
  Frames(6);
  EXPECT_TRUE(viewport->IsVisible);
  EXPECT_EQ(tabPage->current.get(), tabs[1]);
  // The viewport is folded again to show that a plain Switch unfolds it too, not just
  // ToggleOrSwitchTab.
  viewport->HideInstantly();
  tabPage->Switch(2);
  Frames(6);
  EXPECT_TRUE(viewport->IsVisible);
  EXPECT_EQ(tabPage->current.get(), tabs[2]);
}

TEST_F(Tabs, TextTabButtonsSetTheirColoursAtOnceAndOnlyWithBothParts) {
  GameObject* go = GameObject::Create("Button", canvasGo);
  RectTransform::Of(go);
  auto* img = go->AddComponent<Image>();
  auto* b = go->AddComponent<TabTextButton>();
  GameObject* labelGo = GameObject::Create("Label", go);
  auto* label = labelGo->AddComponent<Text>();
  b->text.Reset(label);
  b->textColorPair = {Color::red(), Color::blue()};
  b->btnColors = {Color::green(), Color::black()};
  b->Show();
  EXPECT_EQ(label->color(), Color::red());
  EXPECT_EQ(img->color(), Color::green());
  b->Hide();
  EXPECT_EQ(label->color(), Color::blue());
  EXPECT_EQ(img->color(), Color::black());
  // Without its text the button leaves the image alone as well: it stays black from the Hide above
  // and does not turn green.
  b->text.Reset();
  b->Show();
  EXPECT_EQ(img->color(), Color::black());

  // A tab marks its button; the underline scales in over the fade duration.
  GameObject* line = GameObject::Create("Underline", go);
  b->underLine.Reset(RectTransform::Of(line));
  // The line starts with no width and its full height. The tab's showing has to reach the button
  // and bring the width to 1, even though the button has no text by now.
  line->transform()->SetLocalScale({0, 1, 1});
  tabs[1]->tabButton.Reset(b);
  tabs[1]->ShowInstantly();
  Frames(4);
  EXPECT_FLOAT_EQ(line->transform()->localScale().x, 1);
}

}  // namespace
}  // namespace uiapp
