/*
 * Switches whether child objects accept taps as their parent is selected or deselected, and turns
 * preferred viewing angles into camera offsets. Start leaves the children off; Select() turns them
 * on and Deselect() off again, while the Select overload that takes a hit refreshes the offsets.
 */
#include "interaction/Interactable.h"

#include "platform/core/Log.h"

namespace Kit::Interactions {

void Interactable::Interact(const engine::RaycastHit&) {}

void Interactable::EnableChilds(bool recursive) { ToggleChilds(true, recursive); }

void Interactable::DisableChilds(bool recursive) { ToggleChilds(false, recursive); }

void Interactable::ToggleChilds(bool state, bool recursive) {
  for (const auto& ref : selectableChilds) {
    Interactable* child = ref.get();
    // A reference that yields null is skipped, so one missing child does not keep the others from
    // being switched.
    if (!child) continue;
    child->isInteractable = state;
    if (recursive) child->ToggleChilds(true, false);
  }
}

void Selectable::Start() {
  RecalculateEntryPoints();
  DisableChilds(true);
}

void Selectable::Select(const engine::RaycastHit&) { RecalculateEntryPoints(); }

void Selectable::Select() { EnableChilds(false); }

void Selectable::Deselect() { DisableChilds(false); }

void Selectable::SetActivity(bool) {}

void Selectable::RecalculateEntryPoints() {
  for (SelectableEntryView& e : entryPoints) {
    // The result depends on camSettings, so run this again after the distance, the oval or the
    // angles change.
    e.position = StandardCamera::CalculateCameraPos(e.horizontal, e.vertical, camSettings.defaultDistance,
                                                    camSettings.ovalX, camSettings.ovalY)
                     .offset;
  }
}

void Yes::Interact(const engine::RaycastHit&) { engine::Log::Info("YEEEE"); }

}  // namespace Kit::Interactions
