#pragma once
// The interaction types that content bundles name.

namespace Kit::Interactions {

// Registers Interactable, Selectable, Floor, Yes and OrientationReference with the component
// registry. Safe to call more than once.
void RegisterInteractionComponents();

}  // namespace Kit::Interactions
