/*
 * Decides whether a tap goes through and then delivers it. Both entry points ask the validators
 * first; a tap on an object must also pass the selection manager before handlers run.
 */
#include "interaction/InteractionManager.h"

#include "core/Hub.h"
#include "interaction/SelectionManager.h"
#include "platform/core/Log.h"

namespace Kit::Interactions {

void InteractionManager::Awake() { Base::InstanceManifest::Register(this); }

SelectionManager* InteractionManager::Selection() const {
  // The wired reference wins; the hub's instance is the fallback.
  if (SelectionManager* s = selectManager.get()) return s;
  return Platform::P::SelectionManager();
}

bool InteractionManager::Validate() const {
  bool ok = true;
  // A validator may add another; walk by index over the ones present now.
  const size_t count = isInteractiveValidators.size();
  for (size_t i = 0; i < count; ++i) {
    // Copied, because a validator that adds another may reallocate the vector while this one runs.
    ValidateInteraction v = isInteractiveValidators[i];
    if (v && !v()) ok = false;
  }
  return ok;
}

void InteractionManager::TryInteract(Interactable* interactable, const engine::RaycastHit& hit, bool force) {
  engine::Log::Info("[SEL] try to interact");
  if (!interactable) return;
  engine::Ref<Interactable> target(interactable);
  // With force the validators still run and only their refusal is ignored; the selection check
  // below cannot be forced.
  if (!Validate() && !force) return;
  SelectionManager* selection = Selection();
  if (!selection || !selection->ValidateInteract(interactable)) return;
  engine::Log::Info("[SEL] validated, interacting");
  interactHandlers.TryInvokeAction(interactable, hit, true);
  // A handler may have torn the object down.
  if (Interactable* still = target.get()) still->Interact(hit);
}

void InteractionManager::EmptyInteract() {
  if (Validate()) emptyHandlers.Invoke();
}

}  // namespace Kit::Interactions
