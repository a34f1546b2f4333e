#pragma once
// Where a script's named interface targets are on the screen: objects by the end of their path in the
// interface tree ("TabButtons/Tab Galerie"). Positions are pixels from the bottom-left corner.
#include <string>

#include "platform/math/Math.h"

namespace app {

// The centre of the first active interface object, in drawing order, whose path ends with `path` and
// whose opacity is at least `minAlpha`; false when there is none. With `reachable`, the pointer at
// that centre must also land on the object (or inside it), not on a cover drawn over it.
bool FindInterfaceTarget(const std::string& path, float minAlpha, engine::Vector2& centre, bool reachable = false);

}  // namespace app
