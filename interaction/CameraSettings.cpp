/*
 * Turns two orbit angles and a distance into an offset from the pivot; posX = 0 and posY = pi/2
 * with ovalY = 1 point along +z.
 */
#include "interaction/CameraSettings.h"

#include <cmath>

namespace Kit::StandardCamera {

CameraPos CalculateCameraPos(float posX, float posY, float distance, float ovalX, float ovalY) {
  const float sy = std::sin(posY);
  const engine::Vector3 dir{sy * std::sin(posX) * ovalX, std::cos(posY), sy * std::cos(posX) * ovalY};
  return {dir * distance, dir};
}

}  // namespace Kit::StandardCamera
