#pragma once
// The interaction subsystem's part of the main scene: the input providers, the interaction manager
// and the cameras, with the values an editor would set.

namespace Kit::Interactions {
// The camera manager with the showroom and configurator camera sets.
void BuildInteractionScene();
}  // namespace Kit::Interactions
