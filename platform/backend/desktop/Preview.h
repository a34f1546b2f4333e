#pragma once
// `vellmora --preview BUNDLE`: one content bundle in the window with the studio lighting, a floor
// under object bundles and an orbit camera (drag to turn, wheel to zoom), for content authors.
#include <string>

#include "platform/backend/desktop/Backend.h"
#include "platform/math/Math.h"

namespace engine {
class Camera;
class GameObject;
class Light;
}  // namespace engine

namespace engine::desktop {

struct PreviewOptions {
  BackendOptions window;
  int frames = -1;         // stop after this many frames (-1: until the window closes)
  std::string screenshot;  // written after the last frame when set
};

// Runs the preview; returns the process exit code (0, or 1 when the bundle or window failed).
int RunPreview(const std::string& bundlePath, const PreviewOptions& options = {});

// The preview's stage around everything drawn now: a camera orbiting the content's centre at a
// distance that fits it in view, the studio sun with shadows and, with floor, a floor under it.
struct PreviewStage {
  Camera* camera = nullptr;
  Light* sun = nullptr;
  GameObject* floor = nullptr;
  Vector3 target;
  float radius = 1;
  float distance = 5;
};
// yaw and pitch in degrees: yaw 0 looks along +z, positive pitch looks down.
PreviewStage StagePreview(bool floor, float yaw = 30.0f, float pitch = 20.0f);

}  // namespace engine::desktop
