#pragma once
// The desktop backend: a window (SDL2, resizable, high-DPI aware) or an offscreen surface, with
// Filament drawing the engine's scene every frame and the window's events feeding the engine's
// input. Creating it installs it as the engine's renderer: each Player::Frame() then pumps window
// events and draws the frame, with the cameras' post-render hooks after drawing.
//
//   auto backend = engine::desktop::Backend::Create({.offscreen = headlessRender});
//   while (backend && !backend->quitRequested()) engine::Player::Frame();
//   backend->Screenshot("frame.png");
#include <memory>

#include <cstdint>
#include <string>
#include "platform/backend/desktop/FramePacing.h"

namespace engine::desktop {

class Gpu;
class Overlay;
class SceneRenderer;
struct Image;
struct RenderOptions;

struct BackendOptions {
  bool offscreen = false;  // no window: an offscreen swap chain (a private Xvfb if no display)
  int width = 1280;        // window size in points; offscreen size in pixels
  int height = 720;
  std::string title = "Vellmora";
  bool highDpi = true;
  // Draw the engine's interface tree (its canvases) over the scene every frame.
  bool drawInterface = true;
};

class Backend {
 public:
  // Null (with a logged reason) when no window or GPU context can be made.
  static std::unique_ptr<Backend> Create(const BackendOptions& options = {});
  // The backend currently installed, if any.
  static Backend* Current();
  ~Backend();
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;

  // The window was closed (or RequestQuit called).
  bool quitRequested() const { return quit_; }
  void RequestQuit() { quit_ = true; }
  bool offscreen() const;

  // Window events to the engine's input; runs at the end of every frame.
  void PumpEvents();
  // Draws the engine's scene and the interface now; the engine's render step calls it.
  bool Render();
  // Draws the current state and writes exactly that frame (scene and interface) as a PNG.
  bool Screenshot(const std::string& path);
  // Draws the current state and reads the frame back.
  bool Capture(Image& out);

  // Drawable size in pixels (what the engine's Screen reports).
  int width() const;
  int height() const;
  // Offscreen: a new size; windowed: resizes the window.
  void Resize(int width, int height);
  // The refresh rate of the window's display in hertz; 0 when unknown (and offscreen).
  double RefreshRate() const;

  Gpu& gpu() { return *gpu_; }
  SceneRenderer& scene() { return *scene_; }
  Overlay& overlay() { return *overlay_; }
  RenderOptions& options();

 private:
  Backend() = default;
  bool Init(const BackendOptions& options);
  void UpdateScreen();
  // Waits for the next windowed frame: the target frame rate, else vertical sync, else the
  // display's refresh rate.
  void Pace();
  void PaintInterface();
  void FollowScreenResolution();

  struct Window;
  std::unique_ptr<Window> window_;
  std::unique_ptr<Gpu> gpu_;
  std::unique_ptr<SceneRenderer> scene_;
  std::unique_ptr<Overlay> overlay_;
  uint64_t endHook_ = 0;
  bool quit_ = false;
  bool drawInterface_ = true;
  bool interfaceShown_ = false;
  int screenW_ = 0, screenH_ = 0;  // the screen size last reported to the engine
  FramePacer pacer_;
};

// Renders the engine's current scene once, offscreen at width x height, into a PNG. Uses the
// installed backend when there is one (at its size). False with a logged reason on failure.
bool RenderToPng(const std::string& path, int width = 1280, int height = 720);

}  // namespace engine::desktop
