#pragma once
// A join counter over a fixed number of slots: OnReady fires once when every slot is true.
#include <functional>
#include <vector>

#include "platform/core/Event.h"

namespace Misc {

class RaceCondition {
 public:
  explicit RaceCondition(int count);

  std::vector<bool> elements;
  engine::Event<> OnReady;
  engine::Event<> OnChanged;

  void Set(int i, bool state);
  float GetProgress() const;
  bool InvalidIndex(int i) const;
  int count() const { return static_cast<int>(elements.size()); }
};

}  // namespace Misc
