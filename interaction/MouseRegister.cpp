/*
 * Holds one flag that is set at once but cleared by a routine, and registers itself as the
 * instance others look up.
 */
#include "interaction/MouseRegister.h"

#include "core/Hub.h"

namespace Kit::StandardInput {

void MouseRegister::Awake() { Base::InstanceManifest::Register(this); }

void MouseRegister::SetValid() { IsValid = true; }

void MouseRegister::SetInvalid() { StartRoutine(Invalidate()); }

engine::Routine MouseRegister::Invalidate() {
  co_await engine::NextFrame{};
  co_await engine::NextFrame{};
  IsValid = false;
}

}  // namespace Kit::StandardInput
