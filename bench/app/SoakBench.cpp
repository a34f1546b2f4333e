// The long visit: 1,000 showroom switches (the large hall, the small hall, the configurator room, the
// VIP room in turn) with a car picked after each, in one process against an in-process devserver.
// Prints the resident memory every 50 switches and, at the end, the last switch's memory against
// that after the tenth (goal: at most 1.05), the switches that left the loading screen up or input
// held (goal: none), and the event lists that grew after the tenth switch (goal: none).
// `bench_soak N` runs N switches instead.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "tests/support/Soak.h"

int main(int argc, char** argv) {
  const int switches = argc > 1 ? std::max(11, std::atoi(argv[1])) : 1000;
  const testsupport::SoakResult r = testsupport::RunSoak(switches, [](const testsupport::SoakSample& s) {
    if (s.index == 1 || s.index == 10 || s.index % 50 == 0)
      std::printf("switch %4d (%s): %.1f MB resident\n", s.index, s.showroom.c_str(), s.residentMB);
  });
  if (!r.started || !r.failure.empty()) {
    std::printf("the soak stopped: %s\n", r.failure.c_str());
    return 1;
  }
  int stuckLoading = 0, heldInput = 0;
  for (const auto& s : r.samples) {
    stuckLoading += s.loadingShown;
    heldInput += s.inputHeld;
  }
  const double ratio = testsupport::ResidentRatio(r);
  const auto grown = testsupport::GrownListeners(r);
  std::printf("switches %zu, picks %d\n", r.samples.size(), r.picks);
  std::printf("ratio resident_after_last_switch / resident_after_10th_switch = %.4f (goal <= 1.05: %s)\n", ratio,
              ratio <= 1.05 ? "met" : "NOT met");
  std::printf("switches leaving the loading screen up: %d, leaving input held: %d (goal 0: %s)\n", stuckLoading,
              heldInput, stuckLoading + heldInput == 0 ? "met" : "NOT met");
  std::printf("event lists grown after the 10th switch: %zu (goal 0: %s)\n", grown.size(),
              grown.empty() ? "met" : "NOT met");
  for (const auto& g : grown) std::printf("  %s\n", g.c_str());
  return 0;
}
