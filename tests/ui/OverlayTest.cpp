/*
 * Drives the loading screen and the stopper overlays frame by frame, then builds the whole main
 * interface scene once. The two fixtures assemble small object trees by hand and run one frame, so
 * that the components have started before a test body begins. A plain frame lasts 0.25 s here, so
 * frame counts are chosen to land before, inside or after a given wait or fade. Checks placed
 * before the next frame pin down what a call does at once, and those after it what the fade does.
 */
#include "UiAppFixture.h"

#include "platform/core/Scene.h"
#include "platform/ui/Pack.h"
#include "ui/Loading.h"
#include "ui/MainUIScene.h"
#include "ui/UIManager.h"

namespace uiapp {
namespace {

using Client::Models::Objects::ShowroomType;

class Loading : public AppUiTest {
 protected:
  // The settings, screens and bar must all be in place before the closing frame, because the
  // manager starts in that frame and hides what it has been given.
  void SetUp() override {
    AppUiTest::SetUp();
    manager = MakePage<LoadingScreenManager>("Loading");
    manager->hiddenOnStart = true;
    manager->fadeTime = 0.5f;
    // Entry 0 is Normal and entry 1 is VIP, and the tests index by that order. ASP gets no entry,
    // which a later test relies on.
    for (auto type : {ShowroomType::Normal, ShowroomType::VIP}) {
      LoadingScreenData d;
      d.type = type;
      d.loadingScreen.Reset(
          MakePage<LoadingScreen>("Screen" + std::to_string(static_cast<int>(type)), manager->gameObject()));
      manager->screens.push_back(d);
    }
    GameObject* barGo = GameObject::Create("Bar", manager->gameObject());
    RectTransform::Of(barGo);
    bar = barGo->AddComponent<ProgressBar>();
    // Only the ProgressBar type is registered, so asking for CircularLoop finds no bar.
    manager->loadingBars.push_back({LoadingType::ProgressBar, Ref<ProgressBar>(bar)});
    Frames(1);
  }
  GameObject* ScreenObject(int i) { return manager->screens[static_cast<size_t>(i)].loadingScreen->gameObject(); }
  LoadingScreenManager* manager = nullptr;
  ProgressBar* bar = nullptr;
};

TEST_F(Loading, StartsHiddenWithEveryScreenAndBarInactive) {
  EXPECT_FLOAT_EQ(manager->GetComponent<CanvasGroup>()->alpha(), 0);
  EXPECT_FALSE(ScreenObject(0)->activeSelf());
  EXPECT_FALSE(ScreenObject(1)->activeSelf());
  EXPECT_FALSE(bar->gameObject()->activeSelf());
}

TEST_F(Loading, ShowLoadingActivatesTheChosenScreenAndBarWhenTheFadeStarts) {
  int faded = 0;
  manager->ShowLoading(ShowroomType::VIP, LoadingType::ProgressBar, [&] { ++faded; });
  // The screen is chosen during the call, although it becomes active only with the fade. The
  // addresses are compared, so the manager must point at its own list element and not at a copy.
  EXPECT_EQ(manager->currentScreen(), &manager->screens[1]);
  EXPECT_FALSE(ScreenObject(1)->activeSelf());  // not before the fade starts
  Frames(1);
  EXPECT_TRUE(ScreenObject(1)->activeSelf());
  EXPECT_FALSE(ScreenObject(0)->activeSelf());
  EXPECT_TRUE(bar->gameObject()->activeSelf());
  EXPECT_EQ(faded, 0);
  // Three frames make 0.75 s, which is past the 0.5 s fade, so the callback has run exactly once.
  Frames(2);
  EXPECT_EQ(faded, 1);

  struct Case {
    float given, shown;
  };
  // Progress is limited to 0 to 100: 150 shows as 100 and -5 as 0.
  for (Case c : {Case{42, 42}, Case{150, 100}, Case{-5, 0}}) {
    manager->SetProgress(c.given);
    EXPECT_FLOAT_EQ(bar->currentPercent(), c.shown);
  }

  manager->HideLoading();
  EXPECT_TRUE(manager->forceFade);
  Frames(4);
  EXPECT_FALSE(manager->IsVisible);
  // The chosen screen stays active after hiding; the next ShowLoading deactivates it.
  EXPECT_TRUE(ScreenObject(1)->activeSelf());
  manager->ShowLoading(ShowroomType::Normal, LoadingType::CircularLoop);
  EXPECT_FALSE(ScreenObject(1)->activeSelf());
  EXPECT_FALSE(bar->gameObject()->activeSelf());
  EXPECT_EQ(manager->currentBar(), nullptr);
  manager->SetProgress(50);  // no bar: nothing
  // The last value shown was -5 limited to 0, so a 50 that still reached the detached bar would be
  // noticed here.
  EXPECT_FLOAT_EQ(bar->currentPercent(), 0);
}

TEST_F(Loading, AShowroomTypeWithoutScreenShowsOnlyTheIndicatorAndOnFadeRunsEvenIfTheShowIsIgnored) {
  manager->ShowLoading(ShowroomType::ASP, LoadingType::ProgressBar);
  Frames(1);
  EXPECT_EQ(manager->currentScreen(), nullptr);
  EXPECT_TRUE(bar->gameObject()->activeSelf());
  int faded = 0;
  // A second request during the fade: the show is ignored, the callback still comes.
  manager->ShowLoading(ShowroomType::VIP, LoadingType::ProgressBar, [&] { ++faded; });
  Frames(3);
  EXPECT_EQ(faded, 1);
}

class Stoppers : public AppUiTest {
 protected:
  void SetUp() override {
    AppUiTest::SetUp();
    GameObject* go = GameObject::Create("Stopper", canvasGo);
    RectTransform::Of(go)->Stretch();
    group = go->AddComponent<CanvasGroup>();
    // Starts transparent and open to input, so a later opaque or blocking state can only come from
    // the controller.
    group->SetAlpha(0);
    group->blocksRaycasts = false;
    stopper = go->AddComponent<StopperController>();
    stopper->t = 1;
    stopper->d = 0.5f;
    GameObject* detailGo = GameObject::Create("Detail", go);
    detail = detailGo->AddComponent<CanvasGroup>();
    detail->SetAlpha(0);
    stopper->detail.Reset(detail);
    stopper->detailDelay = 1;
    Frames(1);
  }
  CanvasGroup* group = nullptr;
  CanvasGroup* detail = nullptr;
  StopperController* stopper = nullptr;
};

TEST_F(Stoppers, ForcedShowBlocksAtOnceAndAnUnforcedHideUnblocksAtOnceButFadesLater) {
  stopper->Show(true);
  EXPECT_TRUE(group->blocksRaycasts);
  EXPECT_FLOAT_EQ(group->alpha(), 1);
  Frames(10);  // 2.5 s: the detail faded in after its wait
  EXPECT_FLOAT_EQ(detail->alpha(), 1);

  stopper->Hide(false);
  // Input is released in the call itself, while the overlay keeps full opacity until its wait is
  // over.
  EXPECT_FALSE(group->blocksRaycasts);
  Frames(2);  // 0.5 s: the wait
  EXPECT_FLOAT_EQ(group->alpha(), 1);
  Frames(1);
  EXPECT_LT(group->alpha(), 1);
  EXPECT_GT(group->alpha(), 0);
  Frames(4);  // d + t = 1.5 s in all
  EXPECT_FLOAT_EQ(group->alpha(), 0);

  // A fade-in takes a quarter of the fade time; the detail waits again on every showing.
  stopper->Show(false);
  EXPECT_FLOAT_EQ(detail->alpha(), 0);
  // A quarter of 1 s is one frame, so the group is opaque while the detail is still inside its own
  // 1 s wait.
  Frames(1);
  EXPECT_FLOAT_EQ(group->alpha(), 1);
  EXPECT_FLOAT_EQ(detail->alpha(), 0);
}

TEST_F(Stoppers, AShowCancelsTheDelayedFadeOutOfAnEarlierHide) {
  stopper->Show(true);
  stopper->Hide(false);
  Frames(1);
  stopper->Show(true);
  // Two seconds exceed the 1.5 s that the earlier hide needs, so a fade-out left pending would
  // have brought alpha to 0 by now.
  Frames(8);
  EXPECT_FLOAT_EQ(group->alpha(), 1);
  EXPECT_TRUE(group->blocksRaycasts);
}

TEST_F(AppUiTest, TheMainInterfaceSceneRegistersTheManagerWithItsOverlays) {
  SceneManager::RegisterBuilder(::ui::kMainUISceneName, ::ui::BuildMainUIScene);
  SceneManager::LoadSceneNow(::ui::kMainUISceneName, LoadSceneMode::Additive);
  Frames(1);
  UIManager* m = Platform::P::UIManager();
  ASSERT_NE(m, nullptr);
  ASSERT_TRUE(m->LoadingManager);
  ASSERT_TRUE(m->Stopper);
  ASSERT_TRUE(m->AutStopper);
  EXPECT_EQ(m->LoadingManager->screens.size(), 4u);
  EXPECT_EQ(m->LoadingManager->loadingBars.size(), 4u);

  m->AutStopper->Show(true);
  m->LoadingManager->ShowLoading(ShowroomType::Normal, LoadingType::ProgressBar);
  m->LoadingManager->SetProgress(40);
  Frames(4);
  std::string dump = ::ui::DumpUI();
  // The newline in the pattern requires the dump line to end right after alpha=1.
  EXPECT_NE(dump.find("Overlay Canvas [Canvas] rect=(0, 0, 1080, 1920) alpha=1\n"), std::string::npos) << dump;
  EXPECT_NE(dump.find("LoadingScreen [CanvasGroup Image LoadingScreenManager] rect=(0, 0, 1080, 1920) alpha=1\n"),
            std::string::npos)
      << dump;
  // Normal was requested, so the VIP screen has to stay inactive.
  EXPECT_NE(dump.find("Screen VIP [CanvasGroup Image LoadingScreen] inactive"), std::string::npos) << dump;
  EXPECT_NE(dump.find("text=\"40%\""), std::string::npos) << dump;
  EXPECT_NE(dump.find("AutStopper [CanvasGroup Image StopperController] rect=(0, 0, 1080, 1920) alpha=1"),
            std::string::npos)
      << dump;
}

TEST_F(AppUiTest, AMissingUIManagerIsReported) {
  LogCapture cap;
  // No interface scene is loaded in this test, so the lookup returns null and logs an error. The
  // capture must exist before the call to catch it.
  EXPECT_EQ(Platform::P::UIManager(), nullptr);
  EXPECT_TRUE(cap.Has(LogLevel::Error, "[HUB] UIManager is null!"));
}

}  // namespace
}  // namespace uiapp
