#pragma once
// The two blocking overlays of the interface scene: the stopper shown while something waits, and
// the start-up cover that hides everything until the translations are in.
#include "platform/core/GameObject.h"

class StopperController;

namespace ui {
StopperController* BuildStopper(engine::GameObject* parent);
// Starts opaque.
StopperController* BuildAutStopper(engine::GameObject* parent);
}  // namespace ui
