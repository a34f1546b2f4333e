/*
 * Tests the staged start-up: callbacks are attached to a stage and run when that stage is fired. A
 * table of stages must be installed first; from then on a stage either fires once or, if marked as
 * reoccurring, any number of times. The table is static state, so the fixture resets it around
 * each test.
 */
#include <gtest/gtest.h>

#include "core/InitManager.h"
#include "platform/core/Log.h"

using Client::Stage;
using Stages = Base::InitManager<Stage>;
using engine::LogCapture;

namespace {

class StagedInit : public ::testing::Test {
 protected:
  void SetUp() override { Stages::Reset(); }
  void TearDown() override { Stages::Reset(); }
  void Install() {
    auto t = Stages::GenerateStages();
    // The flags are set before Initialize takes the table over, as a later Initialize is ignored.
    t[Stage::OnMapEnter].Reoccurring = true;
    t[Stage::OnMapExit].Reoccurring = true;
    Stages::Initialize(std::move(t));
  }
};

TEST_F(StagedInit, BeforeTheTableIsInstalledRegistrationsAreLostAndFiringIsRefused) {
  LogCapture cap;
  int runs = 0;
  Stages::AddFunction([&] { ++runs; }, Stage::OnStart);
  EXPECT_TRUE(cap.Lines().empty());
  Stages::InitializeStage(Stage::OnStart);
  EXPECT_TRUE(cap.Has("[EXE] <b>OnStart<b/> isn't registered. Stage won't be executed!"));
  Install();
  EXPECT_TRUE(cap.Has("[EXE] Initialize OnStart, OnLateStart, OnConfigLoaded, OnAuthorized, OnMapEnter, OnMapExit"));
  Stages::InitializeStage(Stage::OnStart);
  // The callback added before the install was dropped, not queued, so it does not run now.
  EXPECT_EQ(runs, 0);
  // With no callbacks the count is printed as nothing rather than 0, hence the two spaces in the
  // expected text.
  EXPECT_TRUE(cap.Has("[EXE] <b>Run</b> OnStart with  listeners"));
}

TEST_F(StagedInit, OneShotStagesRunLateCallbacksAtOnceAndRefuseASecondFiring) {
  Install();
  LogCapture cap;
  std::vector<std::string> order;
  Stages::AddFunction([&] { order.push_back("a"); }, Stage::OnAuthorized);
  Stages::AddFunction([&] { order.push_back("b"); }, Stage::OnAuthorized);
  EXPECT_TRUE(cap.Has("[EXE] <b>REGISTER</b> OnAuthorized"));
  Stages::InitializeStage(Stage::OnAuthorized);
  EXPECT_TRUE(cap.Has("[EXE] <b>Run</b> OnAuthorized with 2 listeners"));
  // The stage has already fired and will not fire again, so the callback must run inside
  // AddFunction or it would never run.
  Stages::AddFunction([&] { order.push_back("late"); }, Stage::OnAuthorized);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "late"}));
  Stages::InitializeStage(Stage::OnAuthorized);
  EXPECT_TRUE(cap.Has("[EXE] <b>INVALID</b> OnAuthorized was already fired"));
  EXPECT_EQ(order.size(), 3u);
}

TEST_F(StagedInit, RecurringStagesRunEveryCallbackEachTime) {
  Install();
  int first = 0, late = 0;
  Stages::AddFunction([&] { ++first; }, Stage::OnMapEnter);
  for (int i = 0; i < 3; ++i) Stages::InitializeStage(Stage::OnMapEnter);
  // Added after three firings, this callback waits for the fourth: first ends at 3 + 1 = 4 and
  // late at 1.
  Stages::AddFunction([&] { ++late; }, Stage::OnMapEnter);
  EXPECT_EQ(late, 0) << "stored for the next firing";
  Stages::InitializeStage(Stage::OnMapEnter);
  EXPECT_EQ(first, 4);
  EXPECT_EQ(late, 1);
}

TEST_F(StagedInit, SecondInitializeAndUnknownStagesChangeNothing) {
  Install();
  Stages::InitializeStage(Stage::OnStart);
  LogCapture cap;
  Stages::Initialize(Stages::GenerateStages());
  EXPECT_FALSE(cap.Contains("Initialize"));
  // The second table has no fired stages, so a HasFired that is still true shows that the first
  // one was kept.
  EXPECT_TRUE(Stages::Stages()[Stage::OnStart].HasFired);
  EXPECT_TRUE(Stages::Stages()[Stage::OnMapEnter].Reoccurring);
  auto unknown = static_cast<Stage>(42);
  // FAIL would trip if the callback ever ran. Adding to a stage outside the table is dropped, and
  // firing it logs its number, 42, in place of a name.
  Stages::AddFunction([] { FAIL(); }, unknown);
  Stages::InitializeStage(unknown);
  EXPECT_TRUE(cap.Has("[EXE] <b>42<b/> isn't registered. Stage won't be executed!"));
}

}  // namespace
