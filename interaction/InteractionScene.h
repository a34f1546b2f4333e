#pragma once
// The interaction subsystem's part of the main scene: the input providers, the interaction manager
// and the cameras, with the values an editor would set.

namespace Kit::Interactions {
// No interaction manager lives in the main scene yet; this is where they are created.
void BuildInteractionScene();
}  // namespace Kit::Interactions
