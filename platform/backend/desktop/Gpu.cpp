/*
 * Sets up Filament for one window or offscreen surface, draws frames through it and can copy a
 * frame back to memory. Create runs Init, which prepares the environment, then makes the engine,
 * swap chain, renderer, two scenes with their views and cameras, the materials and the studio
 * lighting; the destructor undoes this. RenderFrame passes the world view and then the interface
 * view to RenderViews, which submits them in that order and, for a capture, keeps flushing until
 * the pixels arrive. Objects handed out by the accessors belong to the Gpu and die with it.
 */
#include "platform/backend/desktop/Gpu.h"

#include <stb_image_write.h>

#include <atomic>
#include <cstring>
#include <memory>

#include <filament/Camera.h>
#include <filament/ColorGrading.h>
#include <filament/IndirectLight.h>
#include <filament/Material.h>
#include <filament/Renderer.h>
#include <filament/Scene.h>
#include <filament/Skybox.h>
#include <filament/SwapChain.h>
#include <filament/Texture.h>
#include <filament/View.h>
#include <filament/Viewport.h>
#include <image/KtxBundle.h>
#include <image/KtxUtility.h>
#include <utils/EntityManager.h>

#include "platform/backend/desktop/Display.h"
#include "platform/backend/desktop/Resources.h"
#include "platform/core/Log.h"

namespace engine::desktop {

using namespace filament;

// Pixels are four bytes each with no padding, so rows lie width * 4 bytes apart: 2560 bytes for a
// width of 640. An empty image returns false without a log line.
bool WritePng(const std::string& path, const Image& image) {
  if (image.empty()) return false;
  // Written next to the target and renamed, so a failed write never leaves half a file in place.
  std::string tmp = path + ".part";
  if (!stbi_write_png(tmp.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
    std::remove(tmp.c_str());
    Log::Errorf("[RENDER] cannot write the screenshot {}", path);
    return false;
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    Log::Errorf("[RENDER] cannot write the screenshot {}", path);
    return false;
  }
  return true;
}

namespace {

Texture* SolidTexture(Engine* engine, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  Texture* t = Texture::Builder()
                   .width(1)
                   .height(1)
                   .levels(1)
                   .sampler(Texture::Sampler::SAMPLER_2D)
                   .format(Texture::InternalFormat::RGBA8)
                   .build(*engine);
  // Filament uploads later, on its own thread, so the bytes live on the heap and the callback
  // frees them; a local array would be gone by then.
  auto* px = new uint8_t[4]{r, g, b, a};
  t->setImage(*engine, 0,
              Texture::PixelBufferDescriptor(px, 4, Texture::Format::RGBA, Texture::Type::UBYTE,
                                             [](void* buf, size_t, void*) { delete[] static_cast<uint8_t*>(buf); }));
  return t;
}

}  // namespace

std::unique_ptr<Gpu> Gpu::Create(void* nativeWindow, int width, int height) {
  std::unique_ptr<Gpu> gpu(new Gpu());
  // Init may stop halfway. The destructor then runs on the partly built object, which is why it
  // tests its pointers before destroying them.
  if (!gpu->Init(nativeWindow, width, height)) return nullptr;
  return gpu;
}

bool Gpu::Init(void* nativeWindow, int width, int height) {
  // Must come before Engine::create, because Mesa reads the extension override when the first
  // context is made.
  Display::PrepareEnvironment();
  engine_ = Engine::create(Engine::Backend::OPENGL);
  if (!engine_) {
    Log::Error("[RENDER] the Filament engine could not be created");
    return false;
  }
  // A minimised window can report a size of 0; one pixel is the least a viewport or swap chain is
  // given here.
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  offscreen_ = nativeWindow == nullptr;
  swapChain_ = offscreen_ ? engine_->createSwapChain(static_cast<uint32_t>(width_), static_cast<uint32_t>(height_),
                                                     SwapChain::CONFIG_READABLE)
                          : engine_->createSwapChain(nativeWindow);
  if (!swapChain_) {
    Log::Error("[RENDER] the swap chain could not be created");
    return false;
  }
  renderer_ = engine_->createRenderer();
  if (offscreen_) {
    // No display to pace against. A refresh rate of zero would make every frame time infinite and
    // the resolution scaling blank the frame; a fast nominal display keeps every frame drawn.
    Renderer::DisplayInfo info;
    info.refreshRate = 1000.0f;
    renderer_->setDisplayInfo(info);
  }
  Renderer::ClearOptions clear;
  clear.clearColor = {0.0f, 0.0f, 0.0f, 1.0f};
  clear.clear = true;
  renderer_->setClearOptions(clear);

  auto& em = utils::EntityManager::get();
  scene_ = engine_->createScene();
  view_ = engine_->createView();
  cameraEntity_ = em.create();
  camera_ = engine_->createCamera(cameraEntity_);
  // Aperture f/16, 1/125 s and ISO 100 give an exposure value of log2(256 * 125), about 15, which
  // is daylight. Light intensities such as kStudioLight are chosen against it.
  camera_->setExposure(16.0f, 1.0f / 125.0f, 100.0f);
  view_->setScene(scene_);
  view_->setCamera(camera_);
  view_->setName("world");

  uiScene_ = engine_->createScene();
  uiView_ = engine_->createView();
  uiCameraEntity_ = em.create();
  uiCamera_ = engine_->createCamera(uiCameraEntity_);
  uiView_->setScene(uiScene_);
  uiView_->setCamera(uiCamera_);
  uiView_->setName("interface");
  // Without post-processing the interface colours skip tone mapping, and the translucent blend
  // mode below lays the view over the world instead of replacing it.
  uiView_->setPostProcessingEnabled(false);
  uiView_->setShadowingEnabled(false);
  uiView_->setBlendMode(View::BlendMode::TRANSLUCENT);
  Resize(width_, height_);

  for (const char* name :
       {"lit", "litmasked", "clearcoat", "clearcoatmasked", "sheen", "sheenmasked", "transmission", "volume", "carpaint",
        "glass", "unlit"}) {
    // A missing material is logged but does not fail Init; material() later returns null for that
    // name. A missing environment does fail it.
    BlobView blob = FindBlob(std::string("material_") + name);
    if (!blob) {
      Log::Errorf("[RENDER] the material {} is missing from the build", name);
      continue;
    }
    materials_[name] = Material::Builder().package(blob.data, blob.size).build(*engine_);
  }
  white_ = SolidTexture(engine_, 255, 255, 255, 255);
  flatNormal_ = SolidTexture(engine_, 128, 128, 255, 255);
  if (!LoadEnvironment()) return false;
  Log::Infof("[RENDER] Filament ready ({}x{}, {}, {})", width_, height_, offscreen_ ? "offscreen" : "window",
             Display::RendererName().empty() ? std::string("unknown renderer") : Display::RendererName());
  return true;
}

bool Gpu::LoadEnvironment() {
  BlobView ibl = FindBlob("ibl_studio");
  BlobView sky = FindBlob("skybox_studio");
  if (!ibl || !sky) {
    Log::Error("[RENDER] the studio environment is missing from the build");
    return false;
  }
  auto* iblBundle = new image::KtxBundle(ibl.data, static_cast<uint32_t>(ibl.size));
  math::float3 sh[9];
  // The harmonics are read first because createTexture takes over the bundle and frees it after
  // the upload; for the same reason nothing is deleted here.
  bool haveSh = iblBundle->getSphericalHarmonics(sh);
  iblTexture_ = image::ktx::createTexture(engine_, iblBundle, false);
  auto* skyBundle = new image::KtxBundle(sky.data, static_cast<uint32_t>(sky.size));
  skyTexture_ = image::ktx::createTexture(engine_, skyBundle, false);
  IndirectLight::Builder builder;
  // The studio light fills the room but leaves the sun enough contrast to cast visible shadows.
  builder.reflections(iblTexture_).intensity(kStudioLight);
  // Three bands are 3 * 3 = 9 coefficients, the size of sh.
  if (haveSh) builder.irradiance(3, sh);
  ibl_ = builder.build(*engine_);
  skybox_ = Skybox::Builder().environment(skyTexture_).showSun(false).build(*engine_);
  scene_->setIndirectLight(ibl_);
  scene_->setSkybox(skybox_);
  return true;
}

Gpu::~Gpu() {
  if (!engine_) return;
  // Lets the queued commands finish before the objects they use are destroyed. Material instances
  // made elsewhere must already be gone, since Filament does not allow a material to be destroyed
  // before its instances. The engine goes last because it performs the other destructions.
  engine_->flushAndWait();
  for (auto& [name, m] : materials_) engine_->destroy(m);
  if (ibl_) engine_->destroy(ibl_);
  if (skybox_) engine_->destroy(skybox_);
  if (iblTexture_) engine_->destroy(iblTexture_);
  if (skyTexture_) engine_->destroy(skyTexture_);
  if (white_) engine_->destroy(white_);
  if (flatNormal_) engine_->destroy(flatNormal_);
  if (view_) engine_->destroy(view_);
  if (uiView_) engine_->destroy(uiView_);
  if (scene_) engine_->destroy(scene_);
  if (uiScene_) engine_->destroy(uiScene_);
  // This removes only the camera component; the entities themselves are returned to the entity
  // manager below.
  if (camera_) engine_->destroyCameraComponent(cameraEntity_);
  if (uiCamera_) engine_->destroyCameraComponent(uiCameraEntity_);
  auto& em = utils::EntityManager::get();
  em.destroy(cameraEntity_);
  em.destroy(uiCameraEntity_);
  if (renderer_) engine_->destroy(renderer_);
  if (swapChain_) engine_->destroy(swapChain_);
  Engine::destroy(&engine_);
}

Material* Gpu::material(const std::string& name) const {
  auto it = materials_.find(name);
  return it == materials_.end() ? nullptr : it->second;
}

// Both views must exist, so Init calls this only after creating them. A window's swap chain is
// kept, since it follows the native window.
void Gpu::Resize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  Viewport vp(0, 0, static_cast<uint32_t>(width_), static_cast<uint32_t>(height_));
  view_->setViewport(vp);
  uiView_->setViewport(vp);
  if (offscreen_ && swapChain_) {
    // An offscreen swap chain has a fixed size: make a new one.
    engine_->flushAndWait();
    engine_->destroy(swapChain_);
    swapChain_ = engine_->createSwapChain(static_cast<uint32_t>(width_), static_cast<uint32_t>(height_),
                                          SwapChain::CONFIG_READABLE);
  }
}

bool Gpu::RenderFrame(Image* capture) { return RenderViews({view_, uiView_}, capture); }

bool Gpu::RenderViews(const std::vector<View*>& views, Image* capture) {
  bool go = renderer_->beginFrame(swapChain_);
  // Filament permits drawing although beginFrame advised skipping. Offscreen runs and captures do
  // so because they need the frame; a plain window frame is dropped, and endFrame must then not be
  // called.
  if (!go && !offscreen_ && !capture) return false;
  for (View* v : views) renderer_->render(v);
  // The pixels belong to the read request until its callback ran, even if we stop waiting.
  struct Readback {
    std::atomic<bool> done{false};
    std::vector<uint8_t> pixels;
  };
  auto state = std::make_shared<Readback>();
  if (capture) {
    // Four bytes per pixel: 640 x 480 needs 1,228,800 bytes. The cast comes first so that the
    // product is computed in size_t.
    state->pixels.resize(static_cast<size_t>(width_) * height_ * 4);
    // A second owner on the heap travels with the request, so the buffer outlives this call if the
    // wait below gives up.
    auto* keep = new std::shared_ptr<Readback>(state);
    renderer_->readPixels(
        0, 0, static_cast<uint32_t>(width_), static_cast<uint32_t>(height_),
        backend::PixelBufferDescriptor(
            state->pixels.data(), state->pixels.size(), backend::PixelDataFormat::RGBA, backend::PixelDataType::UBYTE,
            [](void*, size_t, void* user) {
              // The flag is set before the owner is deleted, since the flag lives in the object
              // that this owner may be the last to hold.
              auto* s = static_cast<std::shared_ptr<Readback>*>(user);
              (*s)->done = true;
              delete s;
            },
            keep));
  }
  renderer_->endFrame();
  if (capture) {
    // The read completes once the GPU passed the frame; a few more flushes hand it back.
    for (int i = 0; i < 100 && !state->done; ++i) {
      engine_->flushAndWait();
      if (!state->done && renderer_->beginFrame(swapChain_)) renderer_->endFrame();
    }
    if (!state->done) {
      Log::Error("[RENDER] the frame could not be read back");
      return false;
    }
    // The capture is filled only once the read is done, so a failed read leaves the caller's image
    // as it was.
    capture->width = width_;
    capture->height = height_;
    capture->rgba = std::move(state->pixels);
  }
  return true;
}

void Gpu::Finish() { engine_->flushAndWait(); }

}  // namespace engine::desktop
