#include <gtest/gtest.h>

#include "core/Hub.h"
#include "core/InitManager.h"
#include "platform/core/Player.h"
#include "platform/core/Scene.h"
#include "platform/render/Screen.h"
#include "startup/PlatformManager.h"

using namespace engine;
using Client::Stage;
using Stages = Base::InitManager<Stage>;

namespace {

class StartUp : public ::testing::Test {
 protected:
  void SetUp() override {
    Player::Reset();
    Base::InstanceManifest::Clear();
    Stages::Reset();
    Platform::PlatformManager::ResetState();
    uiBuilds = 0;
    SceneManager::RegisterBuilder(
        "Main", [](Scene&) { GameObject::Create("PlatformManager")->AddComponent<Platform::PlatformManager>(); });
    // The builder captures this test object, so every SetUp registers it anew for the current one.
    SceneManager::RegisterBuilder("Main - UI", [this](Scene&) { ++uiBuilds; });
  }
  void TearDown() override {
    Player::Reset();
    Base::InstanceManifest::Clear();
    Stages::Reset();
    Platform::PlatformManager::ResetState();
  }
  int uiBuilds = 0;
};

TEST_F(StartUp, StagesFireOnTheThirdAndFourthFrame) {
  LogCapture cap;
  SceneManager::LoadSceneNow("Main");
  EXPECT_EQ(Screen::sleepTimeout, SleepTimeout::NeverSleep);
  ASSERT_NE(Platform::P::PlatformManager(), nullptr);
  std::vector<std::pair<std::string, int64_t>> fired;
  Stages::AddFunction([&] { fired.push_back({"OnStart", Player::frameCount()}); }, Stage::OnStart);
  Stages::AddFunction([&] { fired.push_back({"OnLateStart", Player::frameCount()}); }, Stage::OnLateStart);
  // After three frames OnStart has run but OnLateStart has not; the fourth frame runs it and
  // completes the initialisation.
  Player::StepFrames(3);
  EXPECT_FALSE(Platform::PlatformManager::IsInitialized());
  Player::Step();
  EXPECT_TRUE(Platform::PlatformManager::IsInitialized());
  // Frame 1 is the manager's first frame.
  EXPECT_EQ(fired, (std::vector<std::pair<std::string, int64_t>>{{"OnStart", 3}, {"OnLateStart", 4}}));
  EXPECT_EQ(uiBuilds, 1);
  std::vector<std::string> expected = {
      "[EXE] Initialize OnStart, OnLateStart, OnConfigLoaded, OnAuthorized, OnMapEnter, OnMapExit",
      "[REG] registering PlatformManager ... ",
      "[EXE] <b>REGISTER</b> OnStart",
      "[EXE] <b>REGISTER</b> OnLateStart",
      "[EXE] <b>REGISTER</b> OnLateStart",
      "[EXE] <b>REGISTER</b> OnConfigLoaded",
      "[EXE] <b>REGISTER</b> OnAuthorized",
      "[EXE] <b>REGISTER</b> OnMapEnter",
      "[HUB] UIManager is null!",  // this interface scene is empty: no start-up cover to show
      "[EXE] <b>Run</b> OnStart with 1 listeners",
      "[EXE] <b>Run</b> OnLateStart with 2 listeners",
  };
  // The whole log is compared, so an extra line or a changed order fails. OnStart has one
  // listener, the test's own; OnLateStart has two, as the start-up registers one as well.
  EXPECT_EQ(cap.Texts(), expected);
}

TEST_F(StartUp, TheInterfaceSceneIsNotLoadedTwice) {
  SceneManager::LoadSceneNow("Main - UI");
  // Additive keeps the interface scene that is already loaded. The single build is the test's own
  // load above.
  SceneManager::LoadSceneNow("Main", LoadSceneMode::Additive);
  Player::StepFrames(2);
  EXPECT_EQ(uiBuilds, 1);
  EXPECT_EQ(SceneManager::sceneCount(), 2);
}

TEST_F(StartUp, AuthorisationRunsWaitingActionsOnceAndLaterOnesAtOnce) {
  SceneManager::LoadSceneNow("Main");
  auto* pm = Platform::P::PlatformManager();
  int early = 0, late = 0;
  // Asked for before authorisation, the action has to wait: four frames and the early stages do
  // not run it.
  pm->RaceConditionAuthorize([&] { ++early; });
  Player::StepFrames(4);
  EXPECT_EQ(early, 0);
  Stages::InitializeStage(Stage::OnAuthorized);
  EXPECT_TRUE(Platform::PlatformManager::IsAuthorized());
  EXPECT_EQ(early, 1);
  pm->RaceConditionAuthorize([&] { ++late; });
  EXPECT_EQ(late, 1);
  // A repeated OnAuthorized must not run the waiting action again.
  Stages::InitializeStage(Stage::OnAuthorized);
  EXPECT_EQ(early, 1);
}

}  // namespace
