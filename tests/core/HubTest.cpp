/*
 * Tests the registry of manager instances and the accessor that looks them up. Register stores an
 * instance under its type, and Platform::P reads it back, logging an error and returning null when
 * there is none. The registry is shared by the whole process, so the fixture clears it around each
 * test.
 */
#include <gtest/gtest.h>

#include "core/Hub.h"
#include "platform/core/Player.h"
#include "startup/PlatformManager.h"

using namespace engine;

namespace {

// Adds nothing to its base; only its type differs, which is what the exact-match test needs.
class DerivedManager : public Platform::PlatformManager {};

class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    Player::Reset();
    Base::InstanceManifest::Clear();
  }
  void TearDown() override {
    Player::Reset();
    Base::InstanceManifest::Clear();
    Platform::PlatformManager::ResetState();
  }
  // A manager object that is not awake (so it does not register itself).
  template <typename T>
  T* MakeInactive() {
    auto* go = GameObject::Create("m");
    // Has to come before AddComponent: on an active object the manager would wake and register
    // itself ahead of the test's own call.
    go->SetActive(false);
    return go->AddComponent<T>();
  }
};

TEST_F(Registry, MissingManagerIsReportedUntilItRegisters) {
  LogCapture cap;
  EXPECT_EQ(Platform::P::PlatformManager(), nullptr);
  EXPECT_TRUE(cap.Has(LogLevel::Error, "[HUB] PlatformManager is null!"));
  auto* m = MakeInactive<Platform::PlatformManager>();
  Base::InstanceManifest::Register(m);
  EXPECT_TRUE(cap.Has("[REG] registering PlatformManager ... "));
  // Drops the error from the first lookup, which would otherwise fail the check that "is null" no
  // longer appears.
  cap.Clear();
  EXPECT_EQ(Platform::P::PlatformManager(), m);
  EXPECT_FALSE(cap.Contains("is null"));
}

TEST_F(Registry, FirstRegistrationWinsAndTypesMatchExactly) {
  LogCapture cap;
  auto* first = MakeInactive<Platform::PlatformManager>();
  auto* second = MakeInactive<Platform::PlatformManager>();
  Base::InstanceManifest::Register(first);
  Base::InstanceManifest::Register(second);
  Base::InstanceManifest::Register(first);
  // Two lines are expected because registering the same instance again is skipped just like
  // registering a different one.
  EXPECT_EQ(cap.Count("[REG] instance of type PlatformManager is already registered. Skipping registration."), 2u);
  EXPECT_EQ(Platform::P::PlatformManager(), first);

  // Registered under its most derived type, so the base type's accessor does not see it.
  Base::InstanceManifest::Clear();
  Base::InstanceManifest::Register(MakeInactive<DerivedManager>());
  EXPECT_TRUE(cap.Has("[REG] registering DerivedManager ... "));
  EXPECT_EQ(Platform::P::PlatformManager(), nullptr);
}

TEST_F(Registry, ADestroyedManagerReadsAsMissingInsteadOfDangling) {
  auto* m = MakeInactive<Platform::PlatformManager>();
  Base::InstanceManifest::Register(m);
  ASSERT_EQ(Platform::P::PlatformManager(), m);
  // The test never takes the manager out of the registry, so the lookup itself has to notice that
  // the object is gone.
  Object::DestroyImmediate(m->gameObject());
  LogCapture cap;
  EXPECT_EQ(Platform::P::PlatformManager(), nullptr);
  EXPECT_TRUE(cap.Has("[HUB] PlatformManager is null!"));
}

}  // namespace
