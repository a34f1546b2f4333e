/*
 * Answers the camera permission from the simulation settings; a request only logs that answer and
 * changes nothing.
 */
#include "platform/ar/Permission.h"

#include <string>

#include "platform/ar/ARSettings.h"
#include "platform/core/Log.h"

namespace engine::ar {

bool CameraPermission::Has() { return SimSettings::cameraGranted; }

void CameraPermission::Request() {
  Log::Info(std::string("[AR] ") + kName + (SimSettings::cameraGranted ? " granted" : " denied"));
}

}  // namespace engine::ar
