/*
 * Checks the life of a page: its delays, fades, events, callbacks and frame waits, and how it is
 * hidden when a showroom is left. The fixture's page logs its events into a shared list, and tests
 * compare that list with an expected order after running a number of 0.25 s frames. With a 0.5 s
 * delay and a 1 s fade, a full show or hide takes 1.5 s, or six frames. Tests that run several
 * rounds on one page must clear the list and reset the page's state between them.
 */
#include "UiAppFixture.h"

#include "platform/core/Time.h"
#include "core/InitManager.h"
#include "core/Stage.h"
#include "platform/ui/Layout.h"
#include "ui/HideOnMapExit.h"

namespace uiapp {
namespace {

class Pages : public AppUiTest {
 protected:
  // Recording begins before the first frame, yet the tests find the list empty afterwards: a page
  // without hiddenOnStart raises nothing when it starts.
  void SetUp() override {
    AppUiTest::SetUp();
    page = MakePage<Page>("Panel");
    page->preShowDelay = 0.5f;
    page->preHiddenDelay = 0.5f;
    page->fadeTime = 1;
    page->canvasGroup.Reset(page->GetComponent<CanvasGroup>());
    page->GetComponent<CanvasGroup>()->SetAlpha(0);
    Record(page);
    Frames(1);  // the page starts
  }
  CanvasGroup* group() { return page->GetComponent<CanvasGroup>(); }
  Page* page = nullptr;
};

TEST_F(Pages, ShowRaisesPreShowAfterTheDelayThenTheCallbackThenPostShow) {
  page->ToggleSelf(true, [this] {
    seen.push_back("callback");
    // The callback runs while IsVisible is still false. The flag has changed by the time the show
    // is complete.
    EXPECT_FALSE(page->IsVisible);
  });
  EXPECT_TRUE(page->isFading);
  Frames(1);  // 0.25 s: still in the delay
  EXPECT_TRUE(seen.empty());
  Frames(2);  // 0.75 s: fading in
  EXPECT_EQ(seen, (Seq{"preShow"}));
  EXPECT_TRUE(group()->blocksRaycasts);
  EXPECT_GT(group()->alpha(), 0.0f);
  EXPECT_LT(group()->alpha(), 1.0f);
  EXPECT_FALSE(page->IsVisible);
  Frames(2);  // 1.25 s
  EXPECT_EQ(seen, (Seq{"preShow"}));
  Frames(2);  // 1.75 s: done
  EXPECT_EQ(seen, (Seq{"preShow", "callback", "postShow"}));
  EXPECT_TRUE(page->IsVisible);
  EXPECT_FALSE(page->isFading);
  EXPECT_FLOAT_EQ(group()->alpha(), 1);

  // Hiding turns input off when it starts and takes the page out of layout when it ends.
  auto* le = page->gameObject()->AddComponent<LayoutElement>();
  seen.clear();
  page->Hide();
  // At 0.75 s the 0.5 s delay is over and the fade-out is running, so input is already off while
  // postHide is still to come.
  Frames(3);
  EXPECT_EQ(seen, (Seq{"preHide"}));
  EXPECT_FALSE(group()->blocksRaycasts);
  EXPECT_FALSE(group()->interactable);
  Frames(4);
  EXPECT_EQ(seen, (Seq{"preHide", "postHide"}));
  EXPECT_FALSE(page->IsVisible);
  EXPECT_TRUE(le->ignoreLayout());
  EXPECT_FLOAT_EQ(group()->alpha(), 0);
}

TEST_F(Pages, ARequestDuringAFadeIsIgnoredUnlessForceFadeInterruptsIt) {
  struct Case {
    bool forceFade;
    Seq expected;
  };
  const Case cases[] = {
      {false, {"preShow", "first", "postShow"}},
      // The interrupted fade's completion never runs; the second starts from the current opacity.
      {true, {"preShow", "preHide", "second", "postHide"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.forceFade);
    page->forceFade = c.forceFade;
    // The first round ends with the page shown, so the second must be put back to hidden by hand
    // to begin from the same state.
    page->IsVisible = false;
    group()->SetAlpha(0);
    seen.clear();
    page->ToggleSelf(true, [this] { seen.push_back("first"); });
    Frames(3);  // 0.75 s: fading in
    float midway = group()->alpha();
    EXPECT_GT(midway, 0.0f);
    page->ToggleSelf(false, [this] { seen.push_back("second"); });
    if (c.forceFade) {
      // Interrupting must not make the opacity jump: right after the call it is still the value
      // reached midway.
      EXPECT_FLOAT_EQ(group()->alpha(), midway);
    }
    // Three seconds leave room for a complete second fade of 1.5 s, so an event missing from the
    // list was dropped and is not just late.
    Frames(12);
    EXPECT_EQ(seen, c.expected);
    EXPECT_FALSE(page->isFading);
  }
}

TEST_F(Pages, ToggleSelfOnAPageThatWasNeverShownShowsIt) {
  // The toggle goes by IsVisible and not by opacity. With alpha at 1 but the flag false, it shows
  // the page instead of hiding it.
  group()->SetAlpha(1);  // looks visible, but no show has completed
  EXPECT_FALSE(page->IsVisible);
  page->ToggleSelf();
  Frames(8);
  EXPECT_EQ(seen, (Seq{"preShow", "postShow"}));
  EXPECT_TRUE(page->IsVisible);
}

TEST_F(Pages, InstantTogglesRaiseBothEventsOnlyWhenInteractionsAreDriven) {
  page->ShowInstantly();
  EXPECT_EQ(seen, (Seq{"preShow", "postShow"}));
  EXPECT_TRUE(page->IsVisible);
  EXPECT_FLOAT_EQ(group()->alpha(), 1);
  page->HideInstantly();
  EXPECT_EQ(seen, (Seq{"preShow", "postShow", "preHide", "postHide"}));
  EXPECT_FALSE(group()->blocksRaycasts);
  EXPECT_FALSE(page->IsVisible);

  seen.clear();
  // With the flag off, an instant show changes only the opacity. No event is raised, and IsVisible
  // and blocksRaycasts keep the false left by the hide above.
  page->disableInteractions = false;
  page->ShowInstantly();
  EXPECT_TRUE(seen.empty());
  EXPECT_FLOAT_EQ(group()->alpha(), 1);
  EXPECT_FALSE(page->IsVisible);
  EXPECT_FALSE(group()->blocksRaycasts);
}

TEST_F(Pages, HiddenOnStartRunsOnlySceneListenersAndLeavesIsVisibleFalse) {
  auto* p = MakePage<Page>("Hidden");
  // Must be set before the page's first frame, since the hide happens when the page starts.
  p->hiddenOnStart = true;
  Record(p, "h.");
  p->postHide.Add([p] { EXPECT_FALSE(p->IsVisible); });
  Frames(1);
  EXPECT_EQ(seen, (Seq{"h.preHide", "h.postHide"}));
  EXPECT_FLOAT_EQ(p->GetComponent<CanvasGroup>()->alpha(), 0);
  EXPECT_FALSE(p->IsVisible);
}

TEST_F(Pages, APageWithoutACanvasGroupIgnoresShowsAndHides) {
  // The last argument leaves out the CanvasGroup, so neither the fading nor the instant path has
  // anything to act on.
  auto* p = MakePage<Page>("Bare", nullptr, false);
  Record(p, "b.");
  Frames(1);
  p->Show();
  p->ShowInstantly();
  Frames(8);
  EXPECT_TRUE(seen.empty());
  EXPECT_FALSE(p->IsVisible);
}

TEST_F(Pages, FrameWaitsRunNextFrameAndAtTheEndOfThisOne) {
  std::vector<int64_t> at;
  page->WaitOneFrame([&] { at.push_back(Time::frameCount); });
  // The sign tells the two waits apart in one list. If now is 7, the result is 8 from the
  // one-frame wait, then -8 from the end of that same frame.
  page->WaitForEndOfFrame([&] { at.push_back(-Time::frameCount); });
  int64_t now = Time::frameCount;
  Frames(1);
  EXPECT_EQ(at, (std::vector<int64_t>{now + 1, -(now + 1)}));
  // A deactivated page runs neither.
  at.clear();
  page->WaitOneFrame([&] { at.push_back(1); });
  page->gameObject()->SetActive(false);
  Frames(2);
  EXPECT_TRUE(at.empty());
}

// The way out of a car's interior belongs to the showroom it was opened in: a showroom change
// (a link, a shortcut) closes the interior by itself and must take its controls along, shown or
// still fading in; a page left standing stays as it was until then.
TEST_F(Pages, APageMarkedForTheShowroomIsHiddenAtOnceWhenTheShowroomIsLeft) {
  using Stages = Base::InitManager<Client::Stage>;
  // The stage table is static and shared with other tests, so it is reset before use and again at
  // the end.
  Stages::Reset();
  auto table = Stages::GenerateStages();
  // The loop initializes OnMapExit twice on the same table, so the stage is marked as one that may
  // recur.
  table[Client::Stage::OnMapExit].Reoccurring = true;
  Stages::Initialize(std::move(table));
  for (bool fading : {false, true}) {
    auto* controls = MakePage<Page>("InteriorControls");
    controls->canvasGroup.Reset(controls->GetComponent<CanvasGroup>());
    controls->fadeTime = 0.3f;
    controls->gameObject()->AddComponent<Kit::UI::HideOnMapExit>()->page.Reset(controls);
    Frames(1);
    controls->Show();
    // Eight frames of 0.05 s make 0.4 s, past the 0.3 s fade, while a single frame stops inside
    // it.
    Frames(fading ? 1 : 8, 0.05f);
    EXPECT_EQ(controls->IsVisible, !fading);
    Stages::InitializeStage(Client::Stage::OnMapExit);
    // One 0.05 s frame is far shorter than the fade, so an alpha of exactly 0 shows that the page
    // was hidden at once and not faded out.
    Frames(1, 0.05f);
    EXPECT_FALSE(controls->IsVisible) << fading;
    EXPECT_EQ(controls->GetComponent<CanvasGroup>()->alpha(), 0.0f) << fading;
    EXPECT_FALSE(controls->GetComponent<CanvasGroup>()->blocksRaycasts) << fading;
    GameObject::DestroyImmediate(controls->gameObject());
  }
  Stages::Reset();
}

}  // namespace
}  // namespace uiapp
