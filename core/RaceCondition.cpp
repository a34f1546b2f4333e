/*
 * Tracks one flag per slot, announces each accepted Set through OnChanged, then fires OnReady if
 * all flags are true.
 */
#include "core/RaceCondition.h"

#include <algorithm>
#include <string>

#include "platform/core/Log.h"

namespace Misc {

// A negative count gives no slots, so Set rejects every index.
RaceCondition::RaceCondition(int count) : elements(static_cast<size_t>(std::max(0, count)), false) {}

bool RaceCondition::InvalidIndex(int i) const { return i < 0 || i > count() - 1; }

void RaceCondition::Set(int i, bool state) {
  if (InvalidIndex(i)) {
    engine::Log::Error("Race condition of " + std::to_string(count()) + " is trying to be set at index " +
                       std::to_string(i) + " with a state " + (state ? "True" : "False"));
    return;
  }
  elements[static_cast<size_t>(i)] = state;
  OnChanged.Invoke();
  if (std::all_of(elements.begin(), elements.end(), [](bool b) { return b; })) {
    // Listeners are copied and cleared before the call, so a callback that calls Set again cannot
    // run them twice.
    engine::Event<> ready = OnReady;
    OnReady.Clear();
    ready.Invoke();
  }
}

float RaceCondition::GetProgress() const {
  // Avoids dividing by zero; otherwise one true flag of four gives 0.25.
  if (elements.empty()) return 0;
  auto done = std::count(elements.begin(), elements.end(), true);
  return static_cast<float>(done) / static_cast<float>(elements.size());
}

}  // namespace Misc
