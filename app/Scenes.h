#pragma once
// The application's scenes: the order in which the subsystems build their parts of the main scene,
// and the interface scene.

namespace app {
inline constexpr const char* kMainSceneName = "Main";
// Registers the builders of the main scene and the interface scene.
void RegisterScenes();
// Registers every component type content bundles may name (engine interface types and each
// subsystem's own).
void RegisterComponentTypes();
}  // namespace app
