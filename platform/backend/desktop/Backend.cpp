#include "platform/backend/desktop/Backend.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/backend/desktop/Display.h"
#include "platform/backend/desktop/FramePacing.h"
#include "platform/backend/desktop/Gpu.h"
#include "platform/backend/desktop/Interface.h"
#include "platform/backend/desktop/Overlay.h"
#include "platform/backend/desktop/SceneRenderer.h"
#include "platform/backend/desktop/SdlInput.h"
#include "platform/core/Log.h"
#include "platform/core/Player.h"
#include "platform/render/Camera.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Screen.h"
#include "platform/ui/RectTransform.h"

namespace engine::desktop {

void* X11WindowOf(SDL_Window* window);

namespace {
Backend* gCurrent = nullptr;
}  // namespace

struct Backend::Window {
  SDL_Window* window = nullptr;
  std::unique_ptr<SdlInput> input;
  ~Window() {
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
};

Backend* Backend::Current() { return gCurrent; }

std::unique_ptr<Backend> Backend::Create(const BackendOptions& options) {
  if (gCurrent) {
    Log::Error("[RENDER] a desktop backend is already running");
    return nullptr;
  }
  std::unique_ptr<Backend> b(new Backend());
  if (!b->Init(options)) return nullptr;
  return b;
}

bool Backend::Init(const BackendOptions& options) {
  if (!Display::Ensure(options.offscreen)) return false;
  // Mesa honours the vertical-sync choice when the context is made.
  if (QualitySettings::vSyncCount == 0 && !std::getenv("vblank_mode")) setenv("vblank_mode", "0", 1);
  void* native = nullptr;
  int w = std::max(1, options.width), h = std::max(1, options.height);
  if (!options.offscreen) {
    // Filament draws through GLX: the window must be an X11 one.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      Log::Errorf("[RENDER] SDL could not start: {}", SDL_GetError());
      return false;
    }
    window_ = std::make_unique<Window>();
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN | (options.highDpi ? SDL_WINDOW_ALLOW_HIGHDPI : 0);
    window_->window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_->window) {
      Log::Errorf("[RENDER] the window could not be created: {}", SDL_GetError());
      return false;
    }
    native = X11WindowOf(window_->window);
    if (!native) {
      Log::Error("[RENDER] the window is not an X11 window");
      return false;
    }
    SDL_GetWindowSizeInPixels(window_->window, &w, &h);
    window_->input = std::make_unique<SdlInput>(window_->window);
    SDL_StartTextInput();
  }
  gpu_ = Gpu::Create(native, w, h);
  if (!gpu_) return false;
  scene_ = std::make_unique<SceneRenderer>(*gpu_);
  overlay_ = std::make_unique<Overlay>(*gpu_, *scene_);
  drawInterface_ = options.drawInterface;
  // A window keeps its picture on screen: a still one is not drawn again every frame.
  scene_->ReuseStillFrames(!options.offscreen);
  gCurrent = this;
  Camera::renderBackend = [] {
    if (gCurrent) gCurrent->Render();
  };
  // Every windowed frame ends with the window's events and the wait for the next frame, whether
  // or not a camera drew.
  endHook_ = Player::AddHook(FramePhase::FrameEnd, [] {
    if (!gCurrent) return;
    gCurrent->PumpEvents();
    gCurrent->Pace();
  });
  UpdateScreen();
  return true;
}

Backend::~Backend() {
  if (gCurrent == this) {
    gCurrent = nullptr;
    Camera::renderBackend = nullptr;
  }
  if (endHook_) Player::RemoveHook(endHook_);
  // Uploads still queued for the GPU thread read memory that the parts below free.
  if (gpu_) gpu_->Finish();
  overlay_.reset();
  scene_.reset();
  gpu_.reset();
  window_.reset();
}

bool Backend::offscreen() const { return gpu_->offscreen(); }
int Backend::width() const { return gpu_->width(); }
int Backend::height() const { return gpu_->height(); }
RenderOptions& Backend::options() { return scene_->options(); }

void Backend::UpdateScreen() {
  int w = gpu_->width(), h = gpu_->height();
  Screen::SetResolution(w, h, false);
  screenW_ = w;
  screenH_ = h;
  Screen::orientation = w >= h ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
  if (window_) {
    float ddpi = 0;
    int display = SDL_GetWindowDisplayIndex(window_->window);
    if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) Screen::dpi = ddpi;
  } else {
    Screen::dpi = 96.0f;
  }
}

void Backend::Resize(int w, int h) {
  if (window_) {
    SDL_SetWindowSize(window_->window, w, h);
    SDL_GetWindowSizeInPixels(window_->window, &w, &h);
  }
  gpu_->Resize(w, h);
  UpdateScreen();
}

void Backend::PumpEvents() {
  if (!window_) return;
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    if (ev.type == SDL_QUIT) {
      quit_ = true;
    } else if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_EXPOSED) {
      scene_->RedrawNextFrame();  // uncovered: the window's content must be drawn again
    } else if (ev.type == SDL_WINDOWEVENT &&
               (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || ev.window.event == SDL_WINDOWEVENT_RESIZED)) {
      int w = 1, h = 1;
      SDL_GetWindowSizeInPixels(window_->window, &w, &h);
      if (w != gpu_->width() || h != gpu_->height()) {
        gpu_->Resize(w, h);
        UpdateScreen();
      }
    } else {
      window_->input->Handle(ev);
    }
  }
}

void Backend::Pace() {
  if (!window_) return;  // offscreen frames are drawn as fast as they are asked for
  pacer_.Wait(FramePeriod(QualitySettings::targetFrameRate, QualitySettings::vSyncCount, RefreshRate()));
}

double Backend::RefreshRate() const {
  if (!window_) return 0;
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window_->window);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  return 0;
}

void Backend::PaintInterface() {
  // Commands recorded by hand (tests, tools) that were not handed over yet are left alone.
  if (!drawInterface_ || overlay_->open()) return;
  const bool any = !ui::Canvas::RootCanvases().empty();
  // Once the last canvas is gone, one empty frame clears what was drawn.
  if (!any && !interfaceShown_) return;
  overlay_->Begin();
  DrawInterface(*overlay_);
  overlay_->End();
  interfaceShown_ = any;
}

void Backend::FollowScreenResolution() {
  // Screen::SetResolution from the application (quality tiers) asks for fewer pixels than the
  // window has: the scene renders at that share and is scaled up; the interface is laid out at
  // the asked size and stretched.
  float scale = 1.0f;
  if ((Screen::width != screenW_ || Screen::height != screenH_) && Screen::height > 0 && gpu_->height() > 0) {
    scale = std::clamp(static_cast<float>(Screen::height) / static_cast<float>(gpu_->height()), 0.25f, 1.0f);
  }
  scene_->SetScreenScale(scale);
}

bool Backend::Render() {
  FollowScreenResolution();
  PaintInterface();
  scene_->SetInterfaceSignature(overlay_->signature());
  return scene_->RenderFrame(nullptr);
}

bool Backend::Capture(Image& out) {
  FollowScreenResolution();
  PaintInterface();
  return scene_->RenderFrame(&out);
}

bool Backend::Screenshot(const std::string& path) {
  Image img;
  if (!Capture(img)) {
    Log::Errorf("[RENDER] the screenshot {} could not be taken", path);
    return false;
  }
  return WritePng(path, img);
}

bool RenderToPng(const std::string& path, int width, int height) {
  if (Backend* b = Backend::Current()) return b->Screenshot(path);
  BackendOptions o;
  o.offscreen = true;
  o.width = width;
  o.height = height;
  auto backend = Backend::Create(o);
  if (!backend) return false;
  return backend->Screenshot(path);
}

}  // namespace engine::desktop
