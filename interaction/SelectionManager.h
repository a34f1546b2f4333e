#pragma once
// The selection stack: selecting pushes (a child of the current selection goes above its parent),
// deselecting pops and either re-focuses the parent or tells the deselect handlers. Entries whose
// object has been destroyed are skipped.
#include <functional>
#include <vector>

#include "interaction/CustomEventHandlerDictionary.h"
#include "interaction/Interactable.h"

namespace Kit::Interactions {

class InteractionManager;

class SelectionManager : public engine::Component {
  ENGINE_COMPONENT(SelectionManager)
 public:
  engine::Ref<InteractionManager> interactionManager;
  std::vector<engine::Ref<Selectable>> selectStack;
  CustomEventHandlerDictionary<Interactable> selectionHandlers;
  CustomEventHandlerDictionary<Interactable> deselectionHandlers;
  // Set by the interface: deselecting waits while its navigation bar animates.
  std::function<bool()> IsNavbarAnimating;

  void Awake() override;
  void Start() override;

  template <typename U>
  void RegisterSelectHandler(std::function<void(U*, const engine::RaycastHit&)> handler) {
    selectionHandlers.RegisterSelectHandler<U>(std::move(handler));
  }
  template <typename U>
  void RegisterDeSelectHandler(std::function<void(U*, const engine::RaycastHit&)> handler) {
    deselectionHandlers.RegisterSelectHandler<U>(std::move(handler));
  }

  // The interact handler for every interactable: selectables are offered to TrySelect.
  void CheckForSelectable(Interactable* interactable, const engine::RaycastHit& hit);
  // Whether a tap on this object may go on; a tap on anything unrelated to the current selection
  // deselects it instead.
  bool ValidateInteract(Interactable* interactable);
  void TrySelect(Selectable* selectable);
  void Deselect();
  // Empties the stack at once, calling no handler.
  void ClearStack();

  // The current selection (stack top), or null.
  Selectable* Current();
  size_t StackSize();

 private:
  void Select(Selectable* selectable);
  void DropDeadEntries();
};

}  // namespace Kit::Interactions
