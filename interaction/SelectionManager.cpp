/*
 * Keeps a stack of nested selections and moves it one level at a time. Interactables arrive
 * through CheckForSelectable, and TrySelect compares a selectable with the live top: a listed
 * child is pushed, an unrelated object only pops. Empty interactions pop as well. Select and
 * Deselect tell the registered handlers, while leaving a showroom clears the stack without them.
 */
#include "interaction/SelectionManager.h"

#include <algorithm>

#include "core/Hub.h"
#include "core/InitManager.h"
#include "interaction/InteractionManager.h"
#include "platform/core/Log.h"

namespace Kit::Interactions {

void SelectionManager::Awake() { Base::InstanceManifest::Register(this); }

void SelectionManager::Start() {
  engine::Ref<SelectionManager> self(this);
  InteractionManager* interaction = interactionManager.get();
  if (!interaction) interaction = Platform::P::InteractionManager();
  if (interaction) {
    interaction->RegisterInteractHandler<Interactable>([self](Interactable* i, const engine::RaycastHit& hit) {
      if (self) self->CheckForSelectable(i, hit);
    });
    interaction->emptyHandlers.Add([self] {
      if (self) self->Deselect();
    });
  }
  // What was selected belongs to the showroom being left.
  Base::InitManager<Client::Stage>::AddFunction(
      [self] {
        if (self) self->ClearStack();
      },
      Client::Stage::OnMapExit);
}

void SelectionManager::DropDeadEntries() {
  selectStack.erase(
      std::remove_if(selectStack.begin(), selectStack.end(), [](const engine::Ref<Selectable>& s) { return !s; }),
      selectStack.end());
}

Selectable* SelectionManager::Current() {
  DropDeadEntries();
  return selectStack.empty() ? nullptr : selectStack.back().get();
}

size_t SelectionManager::StackSize() {
  DropDeadEntries();
  return selectStack.size();
}

namespace {
bool ListsChild(const Selectable* parent, const Interactable* child) {
  for (const auto& c : parent->selectableChilds)
    if (c.get() == child) return true;
  return false;
}
}  // namespace

void SelectionManager::CheckForSelectable(Interactable* interactable, const engine::RaycastHit&) {
  if (auto* s = dynamic_cast<Selectable*>(interactable)) TrySelect(s);
}

// Null is refused without touching the selection. While something is selected, only the top or one
// of its listed children passes; an object that is not interactable causes a deselect even when it
// is the top itself.
bool SelectionManager::ValidateInteract(Interactable* interactable) {
  if (!interactable) return false;
  Selectable* top = Current();
  if (interactable->isInteractable) {
    if (!top) return true;
    if (top == interactable || ListsChild(top, interactable)) return true;
  }
  Deselect();
  return false;
}

void SelectionManager::TrySelect(Selectable* selectable) {
  if (!selectable) return;
  Selectable* top = Current();
  if (!top) {
    Select(selectable);
  } else if (ListsChild(top, selectable)) {
    Select(selectable);
  } else if (top != selectable) {
    // Pops one level and does not select the new object: with A and B stacked, an unrelated C
    // removes B and leaves A on top.
    Deselect();
  }
}

void SelectionManager::Select(Selectable* selectable) {
  engine::Ref<Selectable> ref(selectable);
  // Runs before the push, so a handler that asks Current() still gets the parent, or null for a
  // first selection.
  selectionHandlers.TryInvokeAction(selectable, engine::RaycastHit{}, true);
  // A handler may have destroyed it (a showroom change).
  if (!ref) return;
  ref->Select();
  selectStack.push_back(ref);
  engine::Log::Info("[SEL] select stack: " + std::to_string(StackSize()));
}

void SelectionManager::Deselect() {
  if (IsNavbarAnimating && IsNavbarAnimating()) return;
  DropDeadEntries();
  if (selectStack.empty()) return;
  engine::Ref<Selectable> s = selectStack.back();
  selectStack.pop_back();
  s->Deselect();
  // With A below B, popping B runs the selection handlers for A again, but not A's own Select().
  // The deselection handlers run only when no live entry remains, and only if the popped object
  // survived its Deselect().
  Selectable* parent = Current();
  if (parent) {
    selectionHandlers.TryInvokeAction(parent, engine::RaycastHit{}, true);
  } else if (Selectable* gone = s.get()) {
    deselectionHandlers.TryInvokeAction(gone, engine::RaycastHit{}, true);
  }
}

void SelectionManager::ClearStack() { selectStack.clear(); }

}  // namespace Kit::Interactions
