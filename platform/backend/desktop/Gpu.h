#pragma once
// The Filament side of the backend: engine, renderer, swap chain (window or offscreen), the 3D and
// interface views, the compiled materials, the studio light and skybox, and frame readback.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <filament/Engine.h>
#include <utils/Entity.h>

namespace filament {
class Camera;
class IndirectLight;
class Material;
class MaterialInstance;
class Renderer;
class Scene;
class Skybox;
class SwapChain;
class Texture;
class View;
class ColorGrading;
}  // namespace filament

namespace engine::desktop {

// RGBA8 pixels, rows top-down.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  bool empty() const { return width <= 0 || height <= 0 || rgba.empty(); }
  // Pixel (x, y) from the top-left corner.
  const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

bool WritePng(const std::string& path, const Image& image);

class Gpu {
 public:
  // Strength of the studio environment light at daylight exposure.
  static constexpr float kStudioLight = 12000.0f;

  // nativeWindow: the X window to present into, or null for an offscreen swap chain of width x height.
  static std::unique_ptr<Gpu> Create(void* nativeWindow, int width, int height);
  ~Gpu();
  Gpu(const Gpu&) = delete;
  Gpu& operator=(const Gpu&) = delete;

  filament::Engine* engine() const { return engine_; }
  filament::Renderer* renderer() const { return renderer_; }
  filament::Scene* scene() const { return scene_; }
  filament::View* view() const { return view_; }      // the 3D view
  filament::View* uiView() const { return uiView_; }  // the interface, drawn over the 3D view
  filament::Camera* camera() const { return camera_; }
  filament::IndirectLight* indirectLight() const { return ibl_; }
  filament::Skybox* skybox() const { return skybox_; }
  filament::Texture* whiteTexture() const { return white_; }
  filament::Texture* flatNormalTexture() const { return flatNormal_; }
  // A compiled material by name (see FilamentMaterialName); null when unknown.
  filament::Material* material(const std::string& name) const;

  int width() const { return width_; }
  int height() const { return height_; }
  bool offscreen() const { return offscreen_; }
  // Follows a window resize (drawable pixels).
  void Resize(int width, int height);

  // Renders the 3D view and then the interface view. With capture set, the frame is read back
  // into it (waiting for the GPU). False when the frame was skipped.
  bool RenderFrame(Image* capture = nullptr);
  // Renders the given views instead of the default pair (benchmarks, tests).
  bool RenderViews(const std::vector<filament::View*>& views, Image* capture = nullptr);

  // Waits until every submitted command ran.
  void Finish();

 private:
  Gpu() = default;
  bool Init(void* nativeWindow, int width, int height);
  bool LoadEnvironment();

  filament::Engine* engine_ = nullptr;
  filament::Renderer* renderer_ = nullptr;
  filament::SwapChain* swapChain_ = nullptr;
  filament::Scene* scene_ = nullptr;
  filament::Scene* uiScene_ = nullptr;
  filament::View* view_ = nullptr;
  filament::View* uiView_ = nullptr;
  utils::Entity cameraEntity_;
  utils::Entity uiCameraEntity_;
  filament::Camera* camera_ = nullptr;
  filament::Camera* uiCamera_ = nullptr;
  filament::IndirectLight* ibl_ = nullptr;
  filament::Texture* iblTexture_ = nullptr;
  filament::Skybox* skybox_ = nullptr;
  filament::Texture* skyTexture_ = nullptr;
  filament::Texture* white_ = nullptr;
  filament::Texture* flatNormal_ = nullptr;
  std::map<std::string, filament::Material*> materials_;
  int width_ = 0;
  int height_ = 0;
  bool offscreen_ = false;
};

}  // namespace engine::desktop
