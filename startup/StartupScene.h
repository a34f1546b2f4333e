#pragma once
// The start-up subsystem's part of the main scene.

namespace Platform {
// The platform manager. It must be the scene's first object: its creation step installs the stage
// table that every other manager registers with.
void BuildStartupScene();
}  // namespace Platform
