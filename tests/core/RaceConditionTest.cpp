/*
 * Tests a counter of conditions: each slot is set by index, OnChanged follows each accepted Set,
 * and OnReady fires once when all slots are true.
 */
#include <gtest/gtest.h>

#include "core/RaceCondition.h"
#include "platform/core/Log.h"

TEST(RaceCondition, ReadyFiresOnceWhenEverySlotIsSet) {
  Misc::RaceCondition rc(3);
  int ready = 0, changed = 0;
  rc.OnReady.Add([&] { ++ready; });
  rc.OnChanged.Add([&] { ++changed; });
  rc.Set(0, true);
  rc.Set(1, true);
  EXPECT_FLOAT_EQ(rc.GetProgress(), 2.0f / 3.0f);
  EXPECT_EQ(ready, 0);
  rc.Set(2, true);
  EXPECT_EQ(ready, 1);
  rc.Set(1, true);
  EXPECT_EQ(ready, 1);
  // Setting slot 1 to true again still counts as a change, giving 3 + 1 = 4, but does not repeat
  // OnReady.
  EXPECT_EQ(changed, 4);
}

TEST(RaceCondition, OutOfRangeSlotsAreRefusedWithAnError) {
  Misc::RaceCondition rc(3);
  engine::LogCapture cap;
  int changed = 0;
  rc.OnChanged.Add([&] { ++changed; });
  rc.Set(3, true);
  rc.Set(-1, false);
  EXPECT_TRUE(cap.Has(engine::LogLevel::Error, "Race condition of 3 is trying to be set at index 3 with a state True"));
  EXPECT_TRUE(
      cap.Has(engine::LogLevel::Error, "Race condition of 3 is trying to be set at index -1 with a state False"));
  EXPECT_EQ(changed, 0);
  EXPECT_TRUE(rc.InvalidIndex(3));
  EXPECT_FALSE(rc.InvalidIndex(2));
  Misc::RaceCondition empty(0);
  // Without slots the ratio would be 0 / 0, so progress must be a plain 0.
  EXPECT_EQ(empty.GetProgress(), 0.0f);
}
