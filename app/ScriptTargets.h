#pragma once
// Where a script's named targets are on the screen: interface objects by the end of their path in the
// interface tree ("Navbar/TabButtons/Galerie"), scene objects by name (the middle of their colliders
// seen through the current camera). Positions are pixels from the bottom-left corner.
#include <string>

#include "platform/math/Math.h"

namespace app {

// The centre of the first active interface object, in drawing order, whose path ends with `path` and
// whose opacity is at least `minAlpha`; false when there is none. With `reachable`, the pointer at
// that centre must also land on the object (or inside it), not on a cover drawn over it.
bool FindInterfaceTarget(const std::string& path, float minAlpha, engine::Vector2& centre, bool reachable = false);

// The screen point of the middle of an active scene object's colliders (or its position when it has
// none), when it lies in front of the camera and inside the screen.
bool FindWorldTarget(const std::string& name, engine::Vector2& screen);

}  // namespace app
