// The interfaces' way into AR and out: the car lent and given back, the showroom hidden and shown,
// input held off under AR's own name, and a showroom change ending AR; the AR panel's colours.
#include "catalogue/CarConfiguration.h"
#include "core/Stage.h"
#include "tests/ar/ARFixture.h"
#include "ui/ARMode.h"

namespace artest {
namespace {

using Stages = Base::InitManager<Client::Stage>;

TEST_F(ARFixture, EnteringLendsTheCarAndHoldsInputLeavingGivesEverythingBack) {
  GameObject* car = MakeCar({3, 0, 4});
  Client::ARControl* control = Client::ARControl::Find();
  ASSERT_EQ(control, static_cast<Client::ARControl*>(manager));
  int left = 0;
  control->OnARLeft.Add([&] { ++left; });
  ASSERT_TRUE(control->EnterAR(car, Client::ARControl::ReturnTo::Showroom));
  EXPECT_FALSE(control->EnterAR(car, Client::ARControl::ReturnTo::Showroom)) << "AR is on already";
  EXPECT_TRUE(car->transform()->IsChildOf(Mount()->transform()));
  EXPECT_FALSE(Content()->contentRoot->gameObject()->activeSelf());
  EXPECT_FALSE(Input_()->active());
  EXPECT_FALSE(Taps()->Active());
  UntilFloorFound();
  Tap();
  EXPECT_TRUE(car->activeInHierarchy()) << "the car stands on the floor";

  // A quality change meanwhile holds camera input too; AR ending leaves that hold alone.
  Input_()->SetPaused(true);
  control->LeaveAR();
  EXPECT_EQ(left, 1);
  EXPECT_FALSE(control->InAR());
  EXPECT_FALSE(manager->arMode);
  EXPECT_EQ(Cameras()->CurrentSet(), Cameras()->normalCamSet);
  EXPECT_TRUE(car->transform()->IsChildOf(Content()->contentRoot.get()));
  EXPECT_LT(Vector3::Distance(car->transform()->position(), {3, 0, 4}), 1e-4f);
  EXPECT_TRUE(Content()->contentRoot->gameObject()->activeSelf());
  EXPECT_TRUE(Taps()->Active());
  EXPECT_FALSE(Input_()->active()) << "the quality change still holds camera input";
  Input_()->SetPaused(false);
  EXPECT_TRUE(Input_()->active());
  control->LeaveAR();
  EXPECT_EQ(left, 1) << "leaving twice leaves once";
}

TEST_F(ARFixture, LeavingTheShowroomEndsARAndTheLentCarGoesWithIt) {
  GameObject* car = MakeCar();
  ASSERT_TRUE(manager->EnterAR(car, Client::ARControl::ReturnTo::Showroom));
  UntilFloorFound();
  // The teardown destroys the lent car, then the showroom is left.
  Content()->DestroyEverything(nullptr);
  Stages::InitializeStage(Client::Stage::OnMapExit);
  Frames(1);
  EXPECT_FALSE(manager->InAR());
  EXPECT_FALSE(manager->arMode);
  EXPECT_FALSE(manager->root->activeSelf());
  EXPECT_TRUE(Input_()->active());
  EXPECT_TRUE(Taps()->Active());
  EXPECT_EQ(Mount()->transform()->childCount(), 0) << "nothing of the old showroom stays in AR";
}

TEST_F(ARFixture, AShowroomChangeDuringThePermissionWaitCallsTheStartOff) {
  ar::SimSettings::cameraGranted = false;
  manager->StartAR();
  Frames(20);
  Stages::InitializeStage(Client::Stage::OnMapExit);
  Frames(90);
  EXPECT_FALSE(manager->arMode);
}

TEST_F(ARFixture, TheInterfacesARControlStartsAndStopsWithThePanel) {
  GameObject* car = MakeCar();
  auto* pageGo = GameObject::Create("ARMode");
  pageGo->AddComponent<ui::CanvasGroup>();
  auto* page = pageGo->AddComponent<ARMode>();
  page->hiddenOnStart = true;
  page->fadeTime = 0.1f;
  UI()->arModePage.Reset(page);
  Client::Car* selected = car->GetComponent<Client::Car>();
  UI()->selection.CurrentCar = [&] { return selected; };
  Frames(1);
  UI()->StartAR();
  EXPECT_TRUE(UI()->IsAROn());
  EXPECT_TRUE(manager->InAR());
  Frames(20);
  EXPECT_TRUE(page->IsVisible);
  // A deep link arrives: the showroom is left while AR is on.
  selected = nullptr;
  Stages::InitializeStage(Client::Stage::OnMapExit);
  Frames(20);
  EXPECT_FALSE(UI()->IsAROn());
  EXPECT_FALSE(manager->InAR());
  EXPECT_FALSE(page->IsVisible);
  UI()->StartAR();  // no car any more: nothing
  EXPECT_FALSE(manager->InAR());
}

TEST_F(ARFixture, ThePanelOffersTheCarsPaintJobsAndGuardsAMissingCar) {
  GameObject* car = MakeCar();
  auto* configuration = car->AddComponent<Client::CarConfiguration>();
  configuration->Materials.resize(3);
  auto* pageGo = GameObject::Create("ARMode");
  pageGo->AddComponent<ui::CanvasGroup>();
  auto* page = pageGo->AddComponent<ARMode>();
  Frames(1);
  Client::Car* selected = nullptr;
  UI()->selection.CurrentCar = [&] { return selected; };
  LogCapture log;
  page->ShowARMode();
  EXPECT_TRUE(log.Has("[UI] no car selected"));
  selected = car->GetComponent<Client::Car>();
  page->ShowARMode();  // no colour list: nothing to fill, nothing breaks
  selected->CarConfiguration.Reset();
  page->ShowARMode();
  EXPECT_TRUE(log.Contains("has no paint configuration"));
}

}  // namespace
}  // namespace artest
