#pragma once
// A long visit in one process: the application's main scene against an in-process devserver serving
// the demo content switches between the showrooms (the large hall, the small hall, the configurator
// room, the VIP room) again and again, picking a car in between. After each switch it records the
// resident memory, whether the loading screen or an input hold stayed up, and how many listeners the
// long-lived event lists hold. The soak test and the soak benchmark both run it.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

struct SoakSample {
  int index = 0;           // 1-based switch number
  std::string showroom;    // the showroom entered
  double residentMB = 0;   // after the switch and its pick
  bool loadingShown = false;
  bool inputHeld = false;  // camera input or taps still held off
  std::map<std::string, size_t> listeners;
};

struct SoakResult {
  bool started = false;         // the scene stood and the stock arrived
  std::string failure;          // why the soak stopped early (empty when it ran through)
  std::vector<SoakSample> samples;
  int picks = 0;
};

// Runs `switches` showroom switches; `onSample` (optional) sees each sample as it is taken.
SoakResult RunSoak(int switches, const std::function<void(const SoakSample&)>& onSample = nullptr);

// The lists that grew between the sample after the tenth switch and the last one ("name a -> b").
std::vector<std::string> GrownListeners(const SoakResult& r);
// The last sample's resident memory over the one after the tenth switch.
double ResidentRatio(const SoakResult& r);

}  // namespace testsupport
