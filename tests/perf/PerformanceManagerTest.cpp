/*
 * Checks how the performance manager picks, applies and remembers a quality tier, on a manual
 * clock that stands in for real frames. A test starts the shipped scene through the fixture, steps
 * frames of a chosen length to simulate a frame rate, and reads the outcome from the manager, the
 * log and the static quality settings. Player, instance manifest, stages, settings, screen and
 * preferences are shared by the whole process, so the fixture puts them in a known state around
 * each test. Starting depends on order: reset, scene, default tier, creation step, start stage.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/Hub.h"
#include "core/InitManager.h"
#include "interaction/InputManager.h"
#include "perf/PerfScene.h"
#include "perf/PerformanceManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Player.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Screen.h"
#include "platform/storage/Preferences.h"
#include "platform/storage/Storage.h"

namespace {

using engine::GameObject;
using engine::Player;
using engine::QualitySettings;
using Platform::PerformanceManager;
using Stages = Base::InitManager<Client::Stage>;
using Client::Stage;

// Gives each test its own data folder, named after the test, and a 1280 by 720 screen, the size
// behind the expected resolution scale. TearDown resets the player before it moves the data root
// away and deletes the folder.
class Tiers : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("perf-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    engine::Storage::SetDataRoot(folder_.string());
    engine::Preferences::Shared().DeleteAll();
    Reset();
    engine::Screen::SetResolution(1280, 720, false);
  }
  void TearDown() override {
    Reset();
    engine::Screen::SetResolution(1080, 1920, false);
    engine::Storage::SetDataRoot("");
    std::filesystem::remove_all(folder_);
  }
  // Leaves the stored preferences alone. The test of the stored choice needs that to play a
  // restart, while a test that wants a clean start again has to call DeleteAll itself.
  static void Reset() {
    Player::Reset();
    Base::InstanceManifest::Clear();
    Stages::Reset();
    QualitySettings::ResetToDefaults();
    auto table = Stages::GenerateStages();
    table[Stage::OnMapEnter].Reoccurring = true;
    table[Stage::OnMapExit].Reoccurring = true;
    Stages::Initialize(std::move(table));
  }
  // A fresh start: the shipped scene's manager, its creation step and the start stage.
  PerformanceManager* Start(int defaultTier = 2) {
    Platform::BuildPerfScene();
    auto* pm = Platform::P::PerformanceManager();
    // Set before the creation step and the start stage, since the tier is chosen during the start.
    // A valid stored tier wins over this default. The step of 0 s lets the new objects be created
    // without moving the clock.
    pm->defaultTierIndex = defaultTier;
    Player::Step(0.0f);
    Stages::InitializeStage(Stage::OnStart);
    return pm;
  }
  // Runs `seconds` of frames of `dt` on the manual clock.
  static void Run(float seconds, float dt) {
    // The last frame may run past `seconds` by up to one `dt`, so callers keep their times well
    // clear of the moment they test.
    for (float t = 0; t < seconds; t += dt) Player::Step(dt);
  }

  std::filesystem::path folder_;
};

TEST_F(Tiers, StepsByTheMeasuredFrameRate) {
  struct Case {
    const char* name;
    int startTier;
    float fps;
    bool automatic;
    float seconds;
    int expected;
  };
  // A sample takes about two seconds and a decision needs six, so it falls at about 12 s: 11.5 s
  // is just too short and 12.5 s just enough. The 40 s rows leave room for three decisions, none
  // of which may change the tier.
  const std::vector<Case> cases = {
      {"30 fps against 60 stays for the first five samples", 2, 30, true, 11.5f, 2},
      {"30 fps against 60 steps down after six samples", 2, 30, true, 12.5f, 1},
      {"automatic mode off changes nothing", 2, 30, false, 40, 2},
      {"the lowest tier keeps a slow device", 0, 10, true, 40, 0},
      {"the highest tier keeps a fast device", 2, 120, true, 40, 2},
      {"a fast device tries the next tier", 1, 60, true, 12.5f, 2},
      {"meeting the middle tier's target tries the next tier", 1, 46, true, 12.5f, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    // Needed beside Reset, because a tier left in the preferences would override the row's
    // startTier.
    engine::Preferences::Shared().DeleteAll();
    auto* pm = Start(c.startTier);
    ASSERT_EQ(pm->GetCurrentTier(), c.startTier);
    // Set before the map stage, so that entering with automatic mode off is shown not to start the
    // measurement.
    pm->SetAutomaticPerformance(c.automatic);
    Stages::InitializeStage(Stage::OnMapEnter);
    EXPECT_EQ(pm->isActive(), c.automatic);
    Run(c.seconds, 1.0f / c.fps);
    EXPECT_EQ(pm->GetCurrentTier(), c.expected);
  }
}

TEST_F(Tiers, ThirtyFramesASecondAgainstSixtyLogsItsPerformance) {
  engine::LogCapture log;
  auto* pm = Start(2);
  pm->SetAutomaticPerformance(true);
  EXPECT_TRUE(log.Has("[PERF] AUTO DETECTION STARTED"));
  Run(2.05f, 1.0f / 30);
  // P is the measured rate placed between 1 and 60 frames a second, (30 - 1) / (60 - 1) = 0.492,
  // and T is the target of 60 on the same scale. The number in brackets counts the samples before
  // this one, so the sixth logs (5).
  EXPECT_TRUE(log.Has("[PERF] P:0.492 / T:1.000 / (0)"));
  EXPECT_NEAR(pm->fps(), 30.0f, 0.5f);
  EXPECT_EQ(pm->tiers[2].PerformanceSamples, 1);
  EXPECT_NEAR(pm->tiers[2].LastFPS, 30.0f, 0.5f);
  // Brings the total to 12.15 s, just past the sixth sample and its decision.
  Run(10.1f, 1.0f / 30);
  EXPECT_TRUE(log.Has("[PERF] P:0.492 / T:1.000 / (5)"));
  EXPECT_TRUE(log.Has("[PERF] <b>Medium</b>"));
  EXPECT_EQ(pm->GetCurrentTier(), 1);
  EXPECT_EQ(pm->tiers[1].PerformanceSamples, 0) << "a tier collects its samples afresh";

  // Leaving the showroom stops the measurement; the counters stay for the run.
  Stages::InitializeStage(Stage::OnMapExit);
  EXPECT_FALSE(pm->isActive());
  // Long enough for two more decisions if the measurement were still running.
  Run(30, 1.0f / 30);
  EXPECT_EQ(pm->GetCurrentTier(), 1);
}

TEST_F(Tiers, ANextTierTriedOftenIsEnteredOnlyAboveItsTarget) {
  auto* pm = Start(0);
  // Set after Start, which builds the scene and its tiers anew. At this limit the next tier's own
  // target has to be beaten. Below it, meeting the current tier's target is enough, as in the
  // table above, where 46 fps leads from the middle tier to the highest, whose target is 60.
  pm->tiers[1].MeasurementSessions = pm->maximalMeasureSessions;
  pm->SetAutomaticPerformance(true);
  Run(12.5f, 1.0f / 40);  // above Low's 30, not above Medium's 45
  EXPECT_EQ(pm->GetCurrentTier(), 0);
  Run(12.5f, 1.0f / 50);
  EXPECT_EQ(pm->GetCurrentTier(), 1);
}

TEST_F(Tiers, ApplyingATierDrivesTheQualitySettings) {
  auto* pm = Start(0);
  const auto& low = pm->tiers[0];
  EXPECT_EQ(QualitySettings::antiAliasing, 0);
  EXPECT_EQ(QualitySettings::masterTextureLimit, 1);
  EXPECT_FALSE(QualitySettings::fxaa);
  EXPECT_FALSE(QualitySettings::bloom);
  EXPECT_FALSE(QualitySettings::shadows);
  EXPECT_FALSE(QualitySettings::localLights);
  // 180 / 720 = 0.25, so the figure holds only for the screen height set in SetUp.
  EXPECT_NEAR(QualitySettings::resolutionScale, 0.25f, 1e-3f) << "the lowest tier draws 180 of 720 lines";
  EXPECT_EQ(QualitySettings::anisotropicFiltering, low.Anisotropic);
  pm->SetTier(2);
  EXPECT_EQ(QualitySettings::antiAliasing, 4);
  EXPECT_EQ(QualitySettings::masterTextureLimit, 0);
  EXPECT_TRUE(QualitySettings::fxaa && QualitySettings::bloom && QualitySettings::colorGrading);
  EXPECT_TRUE(QualitySettings::shadows && QualitySettings::localLights);
  EXPECT_EQ(QualitySettings::shadowMapSize, 2048);
  EXPECT_EQ(QualitySettings::anisotropicFiltering, engine::AnisotropicFiltering::ForceEnable);
  EXPECT_FLOAT_EQ(QualitySettings::resolutionScale, 1.0f);
  EXPECT_EQ(engine::Screen::width, 1280) << "the screen and the interface keep their size";
}

TEST_F(Tiers, TheDefaultTierIsRecordedAsCurrent) {
  engine::LogCapture log;
  auto* pm = Start(1);
  EXPECT_EQ(pm->GetCurrentTier(), 1);
  EXPECT_TRUE(log.Has("[PERF] <b>Medium</b>"));
  // The frame rate asked of the device stays at 60, apart from the 45 that the middle tier is
  // measured against.
  EXPECT_EQ(QualitySettings::targetFrameRate, 60);
  // Applying the default at the start already counts as one session of that tier.
  EXPECT_EQ(pm->tiers[1].MeasurementSessions, 1);
  // A down step from the default goes to the tier below it, not below the last.
  pm->TierDown();
  EXPECT_EQ(pm->GetCurrentTier(), 0);
  pm->TierDown();
  EXPECT_EQ(pm->GetCurrentTier(), 0);
}

TEST_F(Tiers, TheStoredChoiceIsAppliedAtTheNextStart) {
  {
    // Kept in a block of its own, because the Reset below ends this run and its manager must not
    // be used afterwards.
    auto* pm = Start(2);
    pm->SetTier(0);
    EXPECT_EQ(pm->GetCurrentTier(), 0);
    // The current tier again: nothing is applied, the choice is still stored.
    engine::LogCapture log;
    pm->SetTier(0);
    // A tier change logs the tier's name in bold, so a log without that tag shows that nothing was
    // applied. The capture starts after the first SetTier, whose line would otherwise be caught.
    EXPECT_FALSE(log.Contains("<b>"));
  }
  // Reads the preferences back from storage, so SetTier must have saved the choice itself. The
  // fallback of -1 cannot be mistaken for the stored tier 0.
  engine::Preferences::Shared().Reload();
  EXPECT_EQ(engine::Preferences::Shared().GetInt(PerformanceManager::tierKey, -1), 0);
  Reset();
  auto* pm = Start(2);
  EXPECT_EQ(pm->GetCurrentTier(), 0);
  // Shows that the stored tier was really applied and not merely reported as current.
  EXPECT_FALSE(QualitySettings::shadows);

  // A stored index that names no tier (the list changed) falls back to the default.
  engine::Preferences::Shared().SetInt(PerformanceManager::tierKey, 7);
  engine::Preferences::Shared().Save();
  Reset();
  engine::LogCapture log;
  pm = Start(2);
  EXPECT_EQ(pm->GetCurrentTier(), 2);
  EXPECT_TRUE(log.Contains("stored tier 7"));
}

TEST_F(Tiers, RefusesWhatNamesNoTierOrSampleCount) {
  auto* pm = Start(1);
  engine::LogCapture log;
  pm->SetTier(3);
  pm->SetTier(-1);
  EXPECT_EQ(pm->GetCurrentTier(), 1);
  EXPECT_EQ(log.Count("[PERF] there is no tier 3 (the list has 3)"), 1u);
  // Neither the refused calls nor the default tier applied by Start may leave a stored choice.
  EXPECT_FALSE(engine::Preferences::Shared().Has(PerformanceManager::tierKey));

  struct Msaa {
    const char* text;
    int expected;
  };
  // The rows share one setting and run in order, so the order matters. "0" brings it to 0, where
  // it stays through all the texts up to the empty one; then "2" sets 2, which is still there
  // after the last number, too large for a 32-bit int. "4x" must not pass as 4.
  for (const Msaa& m : std::vector<Msaa>{{"4", 4}, {"8", 8}, {"0", 0}, {"3", 0}, {"16", 0}, {"-2", 0}, {"x", 0},
                                         {"4x", 0}, {"", 0}, {"2", 2}, {"99999999999", 2}}) {
    SCOPED_TRACE(m.text);
    pm->ForceMSAA(m.text);
    EXPECT_EQ(QualitySettings::antiAliasing, m.expected);
  }
}

TEST_F(Tiers, FrameRateAndResolutionMaths) {
  auto* pm = Start(1);
  // The range runs from 1 to 60, hence 29 / 59 for 30 fps. Rates outside it are held at 0 and 1.
  EXPECT_NEAR(pm->GetPerformance(30), 29.0f / 59.0f, 1e-6f);
  EXPECT_EQ(pm->GetPerformance(0), 0.0f);
  EXPECT_EQ(pm->GetPerformance(500), 1.0f);
  // With both ends at 30 the result becomes a plain threshold: 0 below 30 and 1 from 30 on. The
  // usual range is put back before the next checks.
  pm->MaxFrameRate = pm->MinFrameRate = 30;  // an empty range divides by nothing
  EXPECT_EQ(pm->GetPerformance(29), 0.0f);
  EXPECT_EQ(pm->GetPerformance(30), 1.0f);
  pm->MaxFrameRate = 60;
  pm->MinFrameRate = 1;

  pm->ForceFPS(0);
  EXPECT_EQ(QualitySettings::targetFrameRate, 9);
  pm->ForceFPS(1);
  EXPECT_EQ(QualitySettings::targetFrameRate, 60);
  pm->ForceFPS(0.5f);
  // Halfway between 9 and 60 is 34.5, which ends as 34. An input above 1, such as the 7 below, is
  // held at 1.
  EXPECT_EQ(QualitySettings::targetFrameRate, 34);
  pm->ForceFPS(7);
  EXPECT_EQ(QualitySettings::targetFrameRate, 60);

  // A phone's portrait screen keeps its aspect ratio.
  Reset();
  engine::Screen::SetResolution(1080, 2340, true);
  pm = Start(1);
  pm->MinScreenHeight = 400;
  pm->ScaleResolution(0.5f);
  // The scale runs from the minimal height to the full one: 400 + 0.5 * (2340 - 400) = 1370 lines.
  // The width follows the aspect ratio, 1370 * 1080 / 2340 = 632.3, cut to 632.
  EXPECT_EQ(pm->scaledWidth(), 632);
  EXPECT_EQ(pm->scaledHeight(), 1370);
  pm->ScaleResolution(1);
  EXPECT_EQ(pm->scaledWidth(), 1080);
  EXPECT_EQ(pm->scaledHeight(), 2340);
  EXPECT_FLOAT_EQ(QualitySettings::resolutionScale, 1.0f);
}

TEST_F(Tiers, TheInputPauseKeepsOtherHoldsAndEndsOnce) {
  auto* input = GameObject::Create("Input")->AddComponent<InputManager>();
  auto* pm = Start(1);
  // Lets the pause caused by the start tier run out. The counters are attached only afterwards, so
  // they miss that first change.
  Run(1.5f, 0.05f);
  ASSERT_TRUE(input->active());
  int pre = 0, post = 0;
  pm->OnTierPreApplied.Add([&] { ++pre; });
  pm->OnTierPostApplied.Add([&] { ++post; });

  // Several changes within a second: input off throughout, one post notification after the last.
  pm->SetTier(2);
  EXPECT_FALSE(input->active());
  Run(0.5f, 0.05f);
  pm->SetTier(0);
  // Now 1.2 s after the first change but only 0.7 s after the second. No post notification yet
  // means that the second change restarted the wait; the next 0.5 s carry it past one second.
  Run(0.7f, 0.05f);
  EXPECT_EQ(post, 0);
  EXPECT_FALSE(input->active());
  Run(0.5f, 0.05f);
  EXPECT_EQ(pre, 2);
  EXPECT_EQ(post, 1);
  EXPECT_TRUE(input->active());

  // A change during augmented reality leaves camera input off once the pause is over.
  input->SetControls(false, "AR");
  pm->SetTier(1);
  Run(1.5f, 0.05f);
  EXPECT_EQ(post, 2);
  // The second post notification shows that the pause is over, so what still keeps the input off
  // is the hold named "AR". Ending the pause may release only its own hold.
  EXPECT_FALSE(input->active());
  input->SetControls(true, "AR");
  EXPECT_TRUE(input->active());
}

}  // namespace
