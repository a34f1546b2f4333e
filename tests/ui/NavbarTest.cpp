/*
 * Exercises the interface pieces that move or switch: the sliding bar with its tabs, the manager
 * that swaps control sets, the fade cover and the tutorial page. Frames are stepped with fixed
 * lengths, so a test can stop in the middle of a slide or run well past its end. Positions are
 * compared as numbers derived from a bar 1000 units wide. Much of the checking concerns requests
 * that come at a bad moment, such as during a slide or without a selected car.
 */
#include "UiAppFixture.h"
#include "interaction/CameraSet.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/storage/Preferences.h"
#include "platform/storage/Storage.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Pack.h"
#include "ui/FadeScreen.h"
#include "ui/Navbar.h"
#include "ui/UIManager.h"

#include <filesystem>

namespace uiapp {
namespace {

using Kit::UI::Navbar;
using Kit::UI::NavbarTab;
using ShowroomType = Client::Models::Objects::ShowroomType;

// A bar 1000 units wide with a home tab (40 %) and a gallery tab (60 %), hidden at start.
class NavbarTest : public AppUiTest {
 protected:
  void SetUp() override {
    AppUiTest::SetUp();
    bar = MakePage<Navbar>("Navbar");
    slider = RectTransform::Of(bar->gameObject());
    // With the anchors and pivot at the left edge, the anchored x is simply the position of the
    // bar's left side.
    slider->Set({0, 0}, {0, 1}, {0, 0}, {1000, 0}, {0, 0.5f});
    bar->referenceTransform.Reset(slider);
    // With this offset the hidden position is (1 + 0.5) * 1000 = 1500, packed is 75, and an open
    // tab of width w rests at (1 - w) * 1000.
    bar->navbarXOffset = 1;
    bar->hiddenOnStart = true;
    bar->fadeTime = 0.2f;
    home = AddTab("Home", 0.4f);
    gallery = AddTab("Gallery", 0.6f);
    bar->defaultTab.Reset(home);
    // The first frame runs the start-up, which needs the tabs and the default tab in place and
    // moves the bar to its hidden position.
    Frames(1, 0.05f);
  }
  NavbarTab* AddTab(const std::string& name, float width) {
    auto* t = MakePage<NavbarTab>(name, bar->gameObject());
    t->widthPercentage = width;
    t->fadeTime = 0.2f;
    // The link goes both ways: the tab knows its bar, and the bar lists the tab.
    t->tabPage.Reset(bar);
    bar->tabs.emplace_back(t);
    return t;
  }
  float X() const { return slider->anchoredPosition().x; }
  // 30 frames of 0.05 make 1.5 seconds, far beyond the 0.2 second slide.
  static void Settle() { Frames(30, 0.05f); }
  Navbar* bar = nullptr;
  RectTransform* slider = nullptr;
  NavbarTab* home = nullptr;
  NavbarTab* gallery = nullptr;
};

TEST_F(NavbarTest, PeeksPacksOpensAndHidesAtItsPositions) {
  EXPECT_FLOAT_EQ(X(), (1 + 0.5f) * 1000);  // hidden at once
  bar->Peek();
  EXPECT_TRUE(bar->isMoving());
  Settle();
  EXPECT_FALSE(bar->isMoving());
  EXPECT_NEAR(X(), (1 - 0.925f) * 1000, 0.01f);  // packed
  // Peeking already makes the default tab current, although the bar does not count as presented
  // yet.
  EXPECT_EQ(bar->current.get(), home);
  EXPECT_FALSE(bar->isPresented);

  bar->Open();
  Settle();
  // Home takes 40 %, so the bar rests at 600 and just that share is in view; the gallery with 60 %
  // rests at 400.
  EXPECT_NEAR(X(), (1 - 0.4f) * 1000, 0.01f);
  EXPECT_TRUE(bar->isPresented);
  EXPECT_FLOAT_EQ(home->rectTransform->anchorMax().x, 0.4f);

  bar->SwitchToTab(gallery);
  Settle();
  EXPECT_NEAR(X(), (1 - 0.6f) * 1000, 0.01f);
  EXPECT_EQ(bar->current.get(), gallery);

  // Hidden while open: still presented, so the next toggle packs the bar.
  bar->HideNav();
  Settle();
  EXPECT_NEAR(X(), 1500, 0.01f);
  EXPECT_TRUE(bar->isPresented);
  bar->Toggle();
  Settle();
  EXPECT_NEAR(X(), 75, 0.01f);
  EXPECT_FALSE(bar->isPresented);
}

TEST_F(NavbarTest, RequestsDuringASlideAreIgnoredButASelectionStillResetsTheTab) {
  bar->Peek();
  Settle();
  bar->SwitchToTab(gallery);
  // 0.1 of 0.2 seconds, so the slide is half way when the next request comes.
  Frames(2, 0.05f);
  bar->SwitchToTab(home);  // the bar slides: ignored
  Settle();
  EXPECT_EQ(bar->current.get(), gallery);
  bar->HideNav();
  Frames(2, 0.05f);
  // Selected while it slides away: the position is left alone, the default tab becomes current.
  bar->Peek();
  // The tab is reset although the slide itself is not redirected: the bar still ends at 1500.
  EXPECT_EQ(bar->current.get(), home);
  EXPECT_FLOAT_EQ(gallery->GetComponent<CanvasGroup>()->alpha(), 0);
  Settle();
  EXPECT_NEAR(X(), 1500, 0.01f);
}

TEST_F(NavbarTest, ASlideStoppedFromElsewhereDoesNotFreezeTheBar) {
  bar->Peek();
  Frames(2, 0.05f);
  // Removes the slide from outside, before it has ended. isMoving must notice this, or the bar
  // would ignore later requests for good.
  KillTweensOf(slider, false);
  EXPECT_FALSE(bar->isMoving());
  bar->Peek();
  Settle();
  EXPECT_NEAR(X(), 75, 0.01f);
}

TEST_F(AppUiTest, TheUIManagerSwapsControlSetsAndFollowsTheSelection) {
  auto* navbar = MakePage<Navbar>("Navbar");
  navbar->referenceTransform.Reset(RectTransform::Of(navbar->gameObject()));
  GameObject* normalSide = GameObject::Create("Sidebar", canvasGo);
  GameObject* vipSide = GameObject::Create("VIP sidebar", canvasGo);
  vipSide->SetActive(false);
  auto* ar = GameObject::Create("AR", canvasGo)->AddComponent<Button>();
  GameObject* managerGo = GameObject::Create("UIManager", canvasGo);
  // Inactive until the sets are filled in, so the manager starts with its control sets already
  // known.
  managerGo->SetActive(false);
  auto* ui = managerGo->AddComponent<UIManager>();
  HUDSet normal;
  normal.Type = ShowroomType::Normal;
  normal.Navbar.Reset(navbar);
  normal.Sidebar.Reset(normalSide);
  normal.arButton.Reset(ar);
  HUDSet vip;
  vip.Type = ShowroomType::VIP;
  vip.Sidebar.Reset(vipSide);
  ui->setPairs = {normal, vip};
  managerGo->SetActive(true);
  Frames(1, 0.05f);

  LogCapture cap;
  ui->OnMapEnter(ShowroomType::VIP);
  EXPECT_TRUE(cap.Has("[ASP] hudtype: VIP"));
  EXPECT_FALSE(normalSide->activeSelf());
  EXPECT_TRUE(vipSide->activeSelf());

  // Two seconds let the slide end, so the later isMoving check sees only what OnCarSelect does.
  Frames(40, 0.05f);  // the normal set's bar slides away
  ui->OnMapEnter(ShowroomType::EKO);
  EXPECT_TRUE(cap.Has(LogLevel::Error, "No registered HUDSet for EKO"));
  // A type without a set leaves no current set, and the set shown before is hidden all the same.
  EXPECT_EQ(ui->currentSet(), nullptr);
  EXPECT_FALSE(vipSide->activeSelf());
  ui->OnCarSelect();  // no set: nothing happens
  EXPECT_FALSE(navbar->isMoving());

  ui->OnMapEnter(ShowroomType::Normal);
  ui->OnCarSelect();
  EXPECT_TRUE(ar->interactable());
  EXPECT_TRUE(ui->IsNavbarAnimating());
  // The bar is still sliding in after the selection; it settles before the car is deselected.
  Frames(40, 0.05f);
  ui->OnCarDeselect();
  EXPECT_FALSE(ar->interactable());
}

TEST_F(AppUiTest, TranslucentPanelsTakeTheBlurSourceOfEachCameraSetThatHasOne) {
  auto* cameras = GameObject::Create("CameraManager")->AddComponent<CameraManager>();
  auto makeSet = [](const std::shared_ptr<CameraSet>& set, const std::string& name, bool withSource) {
    auto* camera = GameObject::Create(name)->AddComponent<Camera>();
    set->Camera.Reset(camera);
    if (withSource) set->TransImgSource.Reset(camera->gameObject()->AddComponent<TranslucentImageSource>());
  };
  makeSet(cameras->normalCamSet, "FPS Camera", true);
  makeSet(cameras->aspCamSet, "ASP Camera", true);
  auto arSet = std::make_shared<CameraSet>();
  makeSet(arSet, "AR Camera", false);
  // The set is chosen before a manager exists to hear of it, so the manager has to fetch the
  // current one when it starts.
  cameras->SetCurrentSet(cameras->normalCamSet);  // before the interface is there
  auto* open = GameObject::Create("Panel", canvasGo)->AddComponent<TranslucentImage>();
  GameObject* hidden = GameObject::Create("Hidden panel", canvasGo);
  // An inactive panel must be updated too, or it would open later with the source of a former
  // camera.
  hidden->SetActive(false);
  auto* closed = hidden->AddComponent<TranslucentImage>();
  GameObject::Create("UIManager", canvasGo)->AddComponent<UIManager>();
  Frames(1, 0.05f);
  auto* showroomSource = cameras->normalCamSet->TransImgSource.get();
  EXPECT_EQ(open->source.get(), showroomSource);
  EXPECT_EQ(closed->source.get(), showroomSource);

  cameras->SetCurrentSet(cameras->aspCamSet);
  EXPECT_EQ(open->source.get(), cameras->aspCamSet->TransImgSource.get());
  EXPECT_EQ(closed->source.get(), cameras->aspCamSet->TransImgSource.get());
  cameras->SetCurrentSet(arSet);  // a set without a source changes nothing
  EXPECT_EQ(open->source.get(), cameras->aspCamSet->TransImgSource.get());
  // An interface scene loaded later takes the current set's source as well.
  SceneManager::RegisterBuilder("Later UI",
                                [](Scene&) { GameObject::Create("Late panel")->AddComponent<TranslucentImage>(); });
  // Loaded after the last camera change, so the panel can get its source only in response to the
  // scene load.
  SceneManager::LoadSceneNow("Later UI", LoadSceneMode::Additive);
  auto* late = SceneManager::GetSceneByName("Later UI");
  ASSERT_NE(late, nullptr);
  ASSERT_EQ(late->GetRootGameObjects().size(), 1u);
  EXPECT_EQ(late->GetRootGameObjects()[0]->GetComponent<TranslucentImage>()->source.get(),
            cameras->aspCamSet->TransImgSource.get());
}

TEST_F(AppUiTest, ARStartsOnceAndAlwaysStops) {
  auto* ui = GameObject::Create("UIManager", canvasGo)->AddComponent<UIManager>();
  ui->StartAR();  // no car: nothing
  EXPECT_FALSE(ui->IsAROn());
  GameObject* carGo = GameObject::Create("car");
  auto* car = carGo->AddComponent<Client::Car>();
  Client::Car* selected = car;
  // Captures `selected` by reference, so setting it to null below makes the car disappear for the
  // manager as well.
  ui->selection.CurrentCar = [&] { return selected; };
  LogCapture cap;
  ui->StartAR();
  // AR is already on, so this second call must not log another request.
  ui->StartAR();
  EXPECT_EQ(cap.Count("[AR] start requested for "), 1u);
  selected = nullptr;  // the car went away meanwhile: AR can still be left
  // Stopping must not depend on the selection, or AR could not be left once the car is gone.
  ui->StopAR();
  EXPECT_FALSE(ui->IsAROn());
  EXPECT_TRUE(cap.Has("[AR] stop requested"));
}

TEST_F(AppUiTest, TheFadeScreenRunsTheEventsOfItsOriginOnceBehindTheCover) {
  auto* cover = MakePage<Kit::UI::FadeScreenController>("Fade");
  cover->fadeTime = 0.2f;
  cover->hiddenOnStart = true;
  auto* origin = GameObject::Create("Teleport")->AddComponent<Kit::UI::FadeScreen>();
  origin->fadeScreenController.Reset(cover);
  int runs = 0;
  origin->events.Add([&] { ++runs; });
  Frames(1, 0.05f);
  origin->Fade();
  // Comes while the fade started by `origin` is running. Accepting it would run the events twice.
  cover->Fade(origin);  // while fading: ignored
  Frames(20, 0.05f);
  EXPECT_EQ(runs, 1);
  EXPECT_FLOAT_EQ(cover->canvasGroup->alpha(), 0);
  LogCapture cap;
  // Without an origin the cover still fades and clears again, but only a warning is logged and no
  // events run.
  cover->Fade(nullptr);
  EXPECT_TRUE(cap.Has(LogLevel::Warning, "[UI] FadeScreenController: FadeSCreen origin is null!"));
  Frames(20, 0.05f);
  EXPECT_EQ(runs, 1);  // the last origin's events do not run again
  EXPECT_FLOAT_EQ(cover->canvasGroup->alpha(), 0);
}

TEST_F(AppUiTest, TheTutorialIsShownOnlyOnceEvenAfterARestart) {
  // The process id keeps test runs that go on at the same time out of each other's folder.
  const auto folder = std::filesystem::temp_directory_path() / ("vellmora-tutorial-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  Storage::SetDataRoot(folder.string());
  auto* tutorial = MakePage<Kit::UI::TutorialPage>("Tutorial");
  tutorial->hiddenOnStart = true;
  tutorial->fadeTime = 0.1f;
  Frames(1, 0.05f);
  tutorial->Show();
  Frames(5, 0.05f);
  EXPECT_TRUE(tutorial->IsVisible);
  tutorial->HideInstantly();
  // Drops the values held in memory, so the second Show depends on what the first one actually
  // saved.
  Preferences::Shared().Reload();  // as a new run reads it
  tutorial->Show();
  Frames(5, 0.05f);
  // The page stays transparent because the stored flag is found; HideInstantly alone would not
  // stop a new Show.
  EXPECT_FLOAT_EQ(tutorial->canvasGroup->alpha(), 0);
  EXPECT_EQ(Preferences::Shared().GetInt("TutorialFlag"), 1);
  // The data root is reset before the folder it pointed to is deleted.
  Storage::SetDataRoot("");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace uiapp
