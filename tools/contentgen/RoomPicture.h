#pragma once
// The picture the simulated AR device's camera sees: a living room drawn in perspective from 1.5 m
// above its floor, looking 30 degrees down, with the field of view of the AR camera, so that content
// placed on the simulated floor (y = 0 of the AR session) stands on the pictured floor.
#include "tools/contentgen/Images.h"

namespace contentgen {

struct RoomView {
  float eyeHeight = 1.5f;  // metres above the floor
  float pitch = 30;        // degrees below the horizon
  float fieldOfView = 55;  // vertical, degrees
};

Image DrawRoomPicture(const RoomView& view, int width, int height, uint64_t seed);

}  // namespace contentgen
