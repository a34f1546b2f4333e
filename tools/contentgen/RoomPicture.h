#pragma once
// What the simulated AR device's camera sees: a living room, drawn as a 360-degree equirectangular
// panorama from the device's starting point (1.5 m above the floor), so that the device can turn and
// tilt in it and content placed on the simulated floor (y = 0 of the AR session) stands on the
// pictured floor. Column 0 looks backwards, the middle column along +z; row 0 is straight up.
#include "tools/contentgen/Images.h"

namespace contentgen {

Image DrawRoomPanorama(float eyeHeight, int width, int height, uint64_t seed);

}  // namespace contentgen
