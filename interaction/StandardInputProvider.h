#pragma once
// The per-frame input triple: (x, y) is how far the pointer moved this frame as fractions of the
// screen width and height (positive right and up), z a zoom amount (negative when two fingers
// spread). Providers raise it once per frame, after all updates.
#include "platform/core/Event.h"

namespace Kit::StandardInput {

using OnStandardInput = engine::Event<float, float, float>;

class IStandardInputProvider {
 public:
  virtual ~IStandardInputProvider() = default;
  virtual OnStandardInput& OnInput() = 0;
};

}  // namespace Kit::StandardInput
