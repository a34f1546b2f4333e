/*
 * Checks that an event calls its handlers in the order added, with changes made by a handler
 * taking effect from the next call.
 */
#include <gtest/gtest.h>

#include "platform/core/Event.h"

using namespace engine;

TEST(Event, RunsInOrderWithASnapshotAndRemovalTokens) {
  Event<int> ev;
  std::vector<std::string> log;
  // Declared ahead of the lambda, which captures it by reference and reads the token that Add
  // assigns later.
  EventToken second = 0;
  ev.Add([&](int v) { log.push_back("a" + std::to_string(v)); });
  second = ev.Add([&](int v) {
    log.push_back("b" + std::to_string(v));
    ev.Remove(second);                                                  // removes itself
    ev.Add([&](int w) { log.push_back("late" + std::to_string(w)); });  // not run by this call
  });
  ev.AddOnce([&](int v) { log.push_back("once" + std::to_string(v)); });
  ev.Invoke(1);
  ev.Invoke(2);
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "once1", "a2", "late2"}));
  EXPECT_FALSE(ev.Remove(second));
  ev.Clear();
  ev.Invoke(3);
  EXPECT_EQ(log.size(), 5u);
}
