// A short soak: 50 showroom switches (the large hall, the small hall, the configurator room, the VIP
// room in turn) with a car picked after each, in one process. No switch leaves the loading screen up
// or input held, no long-lived event list gains listeners after the first ten switches, and the
// resident memory stays within 5 % of the figure after the tenth.
#include <gtest/gtest.h>

#include "tests/support/Soak.h"

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer keeps freed memory in quarantine, so resident memory says nothing there.
constexpr bool kResidentMemoryMeans = false;
#else
constexpr bool kResidentMemoryMeans = true;
#endif

TEST(Soak, FiftySwitchesWithPicksKeepMemoryAndListenersFlatAndNothingStuck) {
  const testsupport::SoakResult r = testsupport::RunSoak(50);
  ASSERT_TRUE(r.started) << r.failure;
  ASSERT_TRUE(r.failure.empty()) << r.failure;
  ASSERT_EQ(r.samples.size(), 50u);
  EXPECT_GE(r.picks, 25) << "cars picked between the switches";
  for (const auto& s : r.samples) {
    EXPECT_FALSE(s.loadingShown) << "switch " << s.index << " into " << s.showroom << " left the loading screen up";
    EXPECT_FALSE(s.inputHeld) << "switch " << s.index << " into " << s.showroom << " left input held";
  }
  for (const auto& g : testsupport::GrownListeners(r)) ADD_FAILURE() << "listeners grew: " << g;
  if (kResidentMemoryMeans) {
    EXPECT_LE(testsupport::ResidentRatio(r), 1.05) << "resident memory after the 10th switch "
                                                 << r.samples[9].residentMB << " MB, after the last "
                                                 << r.samples.back().residentMB << " MB";
  }
}
