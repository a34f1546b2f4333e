#pragma once
// The interaction subsystem's part of the main scene: the input providers, the interaction and
// selection managers, the showroom's orbital camera and the camera sets, with the values an editor
// would set.

namespace Kit::Interactions {

// Creates, in this order (which fixes the order of the handler tables): the interaction and
// selection managers with the tap detector, the input providers with the input manager, the
// camera manager with the showroom set (the orbital camera's rig) and the configurator set.
void BuildInteractionScene();

}  // namespace Kit::Interactions
