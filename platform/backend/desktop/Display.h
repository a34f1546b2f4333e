#pragma once
// The X display that Filament's OpenGL backend (GLX) renders through. Windowed runs use the
// desktop's display; offscreen runs without one start a private virtual frame buffer (Xvfb) for
// the life of the process, so `--headless --render` works on machines with no X server.
#include <string>

namespace engine::desktop {

class Display {
 public:
  // Makes DISPLAY point at a reachable X server with GLX. allowPrivate: start Xvfb when none is
  // reachable. False with a logged reason when nothing can be made.
  static bool Ensure(bool allowPrivate);
  // The renderer string of the display's OpenGL implementation ("llvmpipe (LLVM 15.0.6, 256 bits)").
  static const std::string& RendererName();
  // True when rendering runs on Mesa's software rasteriser.
  static bool IsSoftware();
  // Applies environment settings the OpenGL implementation needs before Filament starts.
  static void PrepareEnvironment();
  // Stops the private server, if one was started.
  static void Shutdown();
};

}  // namespace engine::desktop
