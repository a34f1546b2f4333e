#pragma once
// The start-up subsystem's part of the main scene.

namespace Platform {
// The platform manager and the update check. The platform manager must be the scene's first object:
// its creation step installs the stage table that every other manager registers with.
void BuildStartupScene();
}  // namespace Platform
