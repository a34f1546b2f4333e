#pragma once
// `vellmora --preview BUNDLE`: one content bundle in the window with the studio lighting, a floor
// under object bundles and an orbit camera (drag to turn, wheel to zoom), for content authors.
#include <string>

#include "platform/backend/desktop/Backend.h"

namespace engine::desktop {

struct PreviewOptions {
  BackendOptions window;
  int frames = -1;         // stop after this many frames (-1: until the window closes)
  std::string screenshot;  // written after the last frame when set
};

// Runs the preview; returns the process exit code (0, or 1 when the bundle or window failed).
int RunPreview(const std::string& bundlePath, const PreviewOptions& options = {});

}  // namespace engine::desktop
