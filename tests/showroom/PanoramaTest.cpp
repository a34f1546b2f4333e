/*
 * Opens and closes the interior panorama in a running showroom, with its pictures fetched from the
 * test server. Showing one hides the showroom's content and holds the taps; closing restores both
 * while the stopper covers the screen. The tests follow that cycle through a normal exit, failed
 * fetches and showroom changes that cut it short. The last test leaves the panorama aside and
 * follows a car selection to the navigation bar and its home tab.
 */
#include "ShowroomFixture.h"

#include "interaction/CameraSet.h"
#include "interaction/InteractionManager.h"
#include "interaction/OrbitalCamera.h"
#include "interaction/StandardInteraction.h"
#include "showroom/PanoramaManager.h"
#include "showroom/StateManager.h"
#include "ui/HomeTab.h"
#include "ui/UIManager.h"

namespace showroomtest {
namespace {

class Panorama : public ShowroomFixture {
 protected:
  static PanoramaManager* Pano() { return Base::InstanceManifest::GetInstance<PanoramaManager>(); }
  // Asks for the hold under the panorama's own name, so a hold kept by something else does not
  // count.
  static bool TapsHeld() { return Platform::P::StandardInteraction()->holds().HeldBy("panorama"); }
  static bool ContentShown() { return Content()->contentRoot->gameObject()->activeSelf(); }
  static float StopperAlpha() { return Platform::P::UIManager()->Stopper->g->alpha(); }
  static int PanoramaRequests(const std::string& media) {
    int n = 0;
    // The closing "&" makes the name match to its end: a search for pano_48170 would not count a
    // request for pano_4817011. Each comparison adds 0 or 1.
    for (const auto& r : server->Requests()) n += r.query.find("name=" + media + "&") != std::string::npos;
    return n;
  }
  // Counters instead of flags, so a callback that runs twice is noticed. The callbacks keep a
  // reference to this object, so it has to outlive the request.
  struct Outcome {
    int shown = 0, failed = 0;
  };
  static void Fetch(const std::string& media, int offset, Outcome& o) {
    Pano()->FetchAndDisplay(
        media, offset, [&o] { ++o.shown; }, [&o] { ++o.failed; });
  }
};

TEST_F(Panorama, ShowsTheInteriorTurnedByItsOffsetAndClosesBehindTheStopper) {
  ASSERT_TRUE(EnterAndWait("showroom_main"));
  ASSERT_NE(Pano(), nullptr);
  EXPECT_FALSE(Pano()->sphere->activeSelf());
  Outcome first, second;
  Fetch("pano_4817011", 90, first);
  Fetch("pano_4817011", 90, second);  // a second tap while the first is on its way
  ASSERT_TRUE(StepUntil([&] { return first.shown + first.failed > 0; }));
  EXPECT_EQ(first.shown, 1);
  // The refused call reports neither success nor failure, so a caller cannot wait for an answer to
  // it.
  EXPECT_EQ(second.shown + second.failed, 0);
  EXPECT_EQ(PanoramaRequests("pano_4817011"), 1);
  EXPECT_EQ(Pano()->state(), PanoramaManager::State::Shown);
  EXPECT_TRUE(Pano()->sphere->activeSelf());
  EXPECT_FALSE(ContentShown());
  EXPECT_TRUE(TapsHeld());
  ASSERT_TRUE(Pano()->currentTexture());
  EXPECT_EQ(Pano()->currentTexture()->width(), 2048);
  EXPECT_NEAR(Pano()->panoramaRoot->localEulerAngles().y, 90, 0.01f);
  // The sphere stands around the camera, which turns in place at its centre once it settled.
  const auto* orbit = Platform::P::CameraManager()->fpsCamera.get();
  const engine::Vector3 centre = Pano()->panoramaRoot->position();
  EXPECT_GT(centre.magnitude(), 1) << "the pivot stands away from the world's origin";
  // The sphere is centred on the orbit's pivot at once, while the camera gets 1.5 seconds to
  // settle within 0.2 of that point.
  EXPECT_LT((centre - orbit->root->position()).magnitude(), 1e-4f);
  StepFor(1.5);
  EXPECT_LT((orbit->cam->position() - centre).magnitude(), 0.2f);
  // Shown already: another fetch is refused and the texture stays.
  auto texture = Pano()->currentTexture();
  Fetch("pano_4817038", 0, second);
  EXPECT_EQ(Pano()->currentTexture(), texture);

  Pano()->Exit();
  Pano()->Exit();  // a second exit frees nothing twice
  StepFor(0.6);
  // At 0.6 seconds the stopper is more than half opaque and the content still hidden; by 1.2
  // seconds the content is back. The swap thus happens under cover, and only then does the stopper
  // fade out.
  EXPECT_GT(StopperAlpha(), 0.5f);
  EXPECT_FALSE(ContentShown());
  StepFor(0.6);
  EXPECT_TRUE(ContentShown());
  EXPECT_FALSE(Pano()->sphere->activeSelf());
  EXPECT_FALSE(TapsHeld());
  EXPECT_FALSE(Pano()->currentTexture());
  ASSERT_TRUE(StepUntil([] { return StopperAlpha() == 0; }, 3));
  EXPECT_EQ(Pano()->state(), PanoramaManager::State::Hidden);
}

TEST_F(Panorama, BytesThatAreNotAPictureAreAFailureAndChangeNothing) {
  ASSERT_TRUE(EnterAndWait("showroom_main"));
  Outcome o;
  engine::LogCapture log;
  // The request gets an answer, but not one that decodes to a picture. This has to end in the
  // failure callback before anything in the scene is switched.
  Fetch("carData", 0, o);
  ASSERT_TRUE(StepUntil([&] { return o.shown + o.failed > 0; }));
  EXPECT_EQ(o.failed, 1);
  EXPECT_EQ(o.shown, 0);
  EXPECT_TRUE(ContentShown());
  EXPECT_FALSE(Pano()->sphere->activeSelf());
  EXPECT_FALSE(TapsHeld());
  EXPECT_EQ(Pano()->state(), PanoramaManager::State::Hidden);
  // A missing item fails the same way, and the viewer takes the next request.
  Fetch("pano_missing", 0, o);
  // The same counters go on through the test, so the second failure brings the count from 1 to 2.
  ASSERT_TRUE(StepUntil([&] { return o.failed == 2; }, 8));
  Fetch("pano_4817011", 0, o);
  ASSERT_TRUE(StepUntil([&] { return o.shown == 1; }));
}

TEST_F(Panorama, LeavingTheShowroomClosesAnOpenPanorama) {
  ASSERT_TRUE(EnterAndWait("showroom_main"));
  Outcome o;
  Fetch("pano_4817011", 0, o);
  ASSERT_TRUE(StepUntil([&] { return o.shown == 1; }));
  ASSERT_TRUE(EnterAndWait("showroom_city"));
  // No extra time is stepped after the change, so the panorama must be closed by the time the new
  // showroom is ready.
  EXPECT_EQ(Pano()->state(), PanoramaManager::State::Hidden);
  EXPECT_TRUE(ContentShown());
  EXPECT_FALSE(TapsHeld());

  // Left while it closes: the closing timers go with it, nothing is restored twice and the
  // stopper does not stay up.
  Fetch("pano_4817011", 0, o);
  ASSERT_TRUE(StepUntil([&] { return o.shown == 2; }));
  Pano()->Exit();
  // Capturing starts after Exit, so the count covers what closes from here on. The 2.5 seconds
  // stepped later are longer than the 1.2 seconds a normal close needs to restore the content; a
  // leftover timer would add a second line.
  engine::LogCapture log;
  ASSERT_TRUE(EnterAndWait("showroom_main"));
  StepFor(2.5);
  EXPECT_EQ(log.Count("[UI] panorama closed"), 1u);
  EXPECT_EQ(Pano()->state(), PanoramaManager::State::Hidden);
  EXPECT_TRUE(ContentShown());
  EXPECT_FALSE(TapsHeld());
  EXPECT_TRUE(StepUntil([] { return StopperAlpha() == 0; }, 3));
}

TEST_F(Panorama, SelectingACarPeeksTheBarAndItsHomeTabShowsTheVariant) {
  ASSERT_TRUE(EnterAndWait("showroom_main"));
  auto* ui = Platform::P::UIManager();
  ASSERT_NE(ui->currentSet(), nullptr);
  Kit::UI::Navbar* bar = ui->currentSet()->Navbar.get();
  ASSERT_NE(bar, nullptr);
  Client::Car* octavia = Content()->GetCarInfo("car_skoda_octavia").first;
  ASSERT_NE(octavia, nullptr);
  ASSERT_TRUE(StepUntil([&] { return !bar->isMoving(); }, 3));  // entering hid the bar
  engine::LogCapture log;
  Platform::P::InteractionManager()->TryInteract(octavia, engine::RaycastHit{}, true);
  ASSERT_TRUE(StepUntil([&] { return !bar->isMoving() && bar->IsVisible; }, 5));
  // Before Open is called the bar rests at its position 0, the peek; only Open presents it in
  // full.
  EXPECT_NEAR(bar->referenceTransform->anchoredPosition().x, bar->TargetPosition(0), 0.5f);
  bar->Open();
  // The cast gives null when the current tab is of another type, so the next check also proves
  // that the home tab comes first.
  auto* home = dynamic_cast<HomeTab*>(bar->current.get());
  ASSERT_NE(home, nullptr);
  ASSERT_TRUE(StepUntil([&] { return bar->isPresented; }, 5));
  const auto* variant = Base::InstanceManifest::GetInstance<StateManager>()->CurrentVariant();
  ASSERT_NE(variant, nullptr);
  EXPECT_EQ(home->carName->text(), variant->FullName());
  EXPECT_TRUE(log.Contains("[CFG] Paintjob ("));
}

}  // namespace
}  // namespace showroomtest
