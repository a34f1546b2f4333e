#pragma once
// The application's scene builders: the values an editor would set on the main scene's objects.

namespace app {
inline constexpr const char* kMainSceneName = "Main";
// Registers the builders of the main scene and the interface scene.
void RegisterScenes();
// Registers every component type content bundles may name (engine interface types and each
// subsystem's own).
void RegisterComponentTypes();
}  // namespace app
