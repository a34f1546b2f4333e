/*
 * Pins down the order and the frame in which components receive their steps. Each test builds
 * objects that hold a Recorder, drives frames by hand through Player::Step and compares the shared
 * journal with the expected entries. Journal and player are global, so the fixture resets both
 * before a test. Steps of 0.001 s keep the accumulated time below one 0.02 s fixed step, so no
 * FixedUpdate entry mixes into the exact comparisons.
 */
#include <gtest/gtest.h>

#include "platform/core/Player.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "tests/platform/core/Recorder.h"

using namespace engine;
using enginetest::Journal;
using enginetest::Recorder;

namespace {

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    Player::Reset();
    // Cleared after the reset, so that entries written while old objects go away are wiped as
    // well.
    Journal().clear();
  }
  void TearDown() override { Player::Reset(); }
};

// Keeps entries that end in the step and are longer than it. The leading dot matters: ".Update"
// leaves out "r.LateUpdate", while "Update" would match that and "r.FixedUpdate" too.
std::vector<std::string> Filter(const std::string& step) {
  std::vector<std::string> out;
  for (auto& e : Journal())
    if (e.size() > step.size() && e.compare(e.size() - step.size(), step.size(), step) == 0) out.push_back(e);
  return out;
}

TEST_F(Lifecycle, SceneCreationStepsAllRunBeforeAnyFirstFrameStep) {
  SceneManager::RegisterBuilder("Two", [](Scene&) {
    auto* a = GameObject::Create("a")->AddComponent<Recorder>();
    // The tag is set after AddComponent, yet the entry reads a.Awake: inside a builder the
    // creation steps wait until the build is finished.
    a->tag = "a";
    auto* b = GameObject::Create("b")->AddComponent<Recorder>();
    b->tag = "b";
  });
  SceneManager::LoadScene("Two");
  EXPECT_TRUE(Journal().empty()) << "loading waits for the next frame";
  Player::Step(0.01f);
  std::vector<std::string> expected = {"a.Awake", "a.OnEnable", "b.Awake",  "b.OnEnable",   "a.Start",
                                       "b.Start", "a.Update",   "b.Update", "a.LateUpdate", "b.LateUpdate"};
  EXPECT_EQ(Journal(), expected);
}

TEST_F(Lifecycle, ComponentAddedOutsideABuildAwakesAtOnceAndStartsNextFrame) {
  auto* go = GameObject::Create("x");
  Player::Step(0.01f);
  auto* r = go->AddComponent<Recorder>();
  EXPECT_EQ(Journal(), (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
  Journal().clear();
  Player::Step(0.001f);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"r.Start", "r.Update", "r.LateUpdate"}));
  (void)r;
}

TEST_F(Lifecycle, InactiveObjectsDoNotAwakeUntilActivated) {
  auto* go = GameObject::Create("x");
  // Deactivated before the component is added; on an active object Awake would run inside
  // AddComponent.
  go->SetActive(false);
  auto* r = go->AddComponent<Recorder>();
  Player::Step();
  EXPECT_TRUE(Journal().empty());
  go->SetActive(true);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
  go->SetActive(false);
  EXPECT_EQ(Journal().back(), "r.OnDisable");
  EXPECT_FALSE(r->isActiveAndEnabled());
}

TEST_F(Lifecycle, DisabledComponentSkipsUpdateAndStartsWhenEnabled) {
  auto* r = GameObject::Create("x")->AddComponent<Recorder>();
  r->SetEnabled(false);
  // Drops r.Awake, r.OnEnable and r.OnDisable. No frame has run yet, so Start is still owed and
  // follows the later OnEnable.
  Journal().clear();
  Player::StepFrames(2, 0.001f);
  EXPECT_TRUE(Journal().empty());
  r->SetEnabled(true);
  Player::Step(0.001f);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}));
}

TEST_F(Lifecycle, FixedUpdateRunsOncePerFixedStep) {
  GameObject::Create("x")->AddComponent<Recorder>();
  Player::Step(0.05f);  // 2 fixed steps, 0.01 carried over
  EXPECT_EQ(Filter(".FixedUpdate").size(), 2u);
  Player::Step(0.01f);  // 0.02 accumulated: one more
  EXPECT_EQ(Filter(".FixedUpdate").size(), 3u);
}

TEST_F(Lifecycle, DestroyWaitsForTheEndOfTheFrameAndEmptiesReferences) {
  auto* go = GameObject::Create("x");
  auto* r = go->AddComponent<Recorder>();
  Ref<GameObject> goRef(go);
  Ref<Recorder> rRef(r);
  Player::Step(0.001f);
  Journal().clear();
  Object::Destroy(go);
  EXPECT_TRUE(goRef) << "still there until the frame ends";
  // The object goes after this frame's updates, which is why r.Update and r.LateUpdate still
  // precede r.OnDisable.
  Player::Step(0.001f);
  EXPECT_FALSE(goRef);
  EXPECT_FALSE(rRef);
  EXPECT_TRUE(rRef.IsDestroyed());
  EXPECT_EQ(Journal(), (std::vector<std::string>{"r.Update", "r.LateUpdate", "r.OnDisable", "r.OnDestroy"}));
}

TEST_F(Lifecycle, DestroyImmediateTakesChildrenAndComponentsAtOnce) {
  auto* parent = GameObject::Create("p");
  auto* child = GameObject::Create("c", parent);
  auto* cr = child->AddComponent<Recorder>();
  cr->tag = "c";
  Ref<Recorder> ref(cr);
  Object::DestroyImmediate(parent);
  EXPECT_FALSE(ref);
  // The parent has no recorder, so this entry shows that destruction reached the child's
  // component.
  EXPECT_EQ(Journal().back(), "c.OnDestroy");
  EXPECT_EQ(SceneManager::GetActiveScene()->rootCount(), 0);
}

TEST_F(Lifecycle, DestroyingAComponentKeepsItsObject) {
  auto* go = GameObject::Create("x");
  auto* r = go->AddComponent<Recorder>();
  Object::DestroyImmediate(r);
  EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
  EXPECT_TRUE(go->IsAlive());
}

TEST_F(Lifecycle, DelayedDestroyUsesScaledTime) {
  auto* go = GameObject::Create("x");
  Ref<GameObject> ref(go);
  Object::Destroy(go, 0.5f);
  // Two frames reach 0.4 s, short of the 0.5 s delay; the third reaches 0.6 s and the object goes.
  Player::StepFrames(2, 0.2f);
  EXPECT_TRUE(ref);
  Player::Step(0.2f);
  EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, TimeAdvancesWithTheManualClockAndScale) {
  Player::Step(0.1f);
  Time::timeScale = 0.5f;
  // Adds 0.05 s of scaled and 0.1 s of unscaled time: 0.1 + 0.05 = 0.15 and 0.1 + 0.1 = 0.2.
  Player::Step(0.1f);
  EXPECT_FLOAT_EQ(Time::time, 0.15f);
  EXPECT_FLOAT_EQ(Time::unscaledTime, 0.2f);
  EXPECT_FLOAT_EQ(Time::deltaTime, 0.05f);
  EXPECT_EQ(Time::frameCount, 2);
}

}  // namespace
