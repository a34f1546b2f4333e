/*
 * Hands the interaction component types to the component registry, one Register call per type; a
 * new type that content bundles are to name needs its own line here.
 */
#include "interaction/InteractionComponents.h"

#include "interaction/CameraScreenshotter.h"
#include "interaction/Interactable.h"
#include "interaction/OrientationReference.h"
#include "platform/bundle/ComponentRegistry.h"

namespace Kit::Interactions {

void RegisterInteractionComponents() {
  engine::ComponentRegistry::Register<Interactable>();
  engine::ComponentRegistry::Register<Selectable>();
  engine::ComponentRegistry::Register<Floor>();
  engine::ComponentRegistry::Register<CameraScreenshotter>();
  engine::ComponentRegistry::Register<Yes>();
  engine::ComponentRegistry::Register<OrientationReference>();
}

}  // namespace Kit::Interactions
