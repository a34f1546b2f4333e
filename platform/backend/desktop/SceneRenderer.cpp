/*
 * Draws the engine's scene through Filament and decides whether a frame needs drawing at all.
 * RenderFrame first runs Sync, which takes a new frame number and brings renderables, lights and
 * views up to date, then picks the background and compares a digest of the picture with the one on
 * screen. A match skips the drawing; otherwise the camera views, the translucent copies and the
 * interface go to the GPU together. Pixel reads arrive through the FrameReadback hook and are
 * served from a cached capture of the current frame's screen cameras.
 */
#include "platform/backend/desktop/SceneRenderer.h"

#include <algorithm>
#include <cstring>

#include <filament/Camera.h>
#include <filament/ColorGrading.h>
#include <filament/IndexBuffer.h>
#include <filament/IndirectLight.h>
#include <filament/MaterialInstance.h>
#include <filament/RenderTarget.h>
#include <filament/Renderer.h>
#include <filament/Scene.h>
#include <filament/Texture.h>
#include <filament/VertexBuffer.h>
#include <filament/View.h>
#include <filament/Viewport.h>
#include <utils/EntityManager.h>

#include "platform/backend/desktop/FrameSignature.h"
#include "platform/backend/desktop/GpuObjects.h"
#include "platform/core/SceneEpoch.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSettings.h"

namespace engine::desktop {

namespace fl = filament;
namespace fm = filament::math;

// ---- life ---------------------------------------------------------------------------------------

namespace {
// The readback hook captures nothing, so it finds its renderer here. The latest one constructed
// wins.
SceneRenderer* gActive = nullptr;
}

SceneRenderer::SceneRenderer(Gpu& gpu) : gpu_(gpu) {
  gActive = this;
  FrameReadback::read = [](int x, int y, int w, int h, std::vector<uint8_t>& rgba) {
    return gActive ? gActive->ReadBack(x, y, w, h, rgba) : false;
  };
}

SceneRenderer::~SceneRenderer() {
  // An older renderer that goes away after a newer one was made must leave the newer one's hook in
  // place.
  if (gActive == this) {
    gActive = nullptr;
    FrameReadback::read = nullptr;
  }
  fl::Engine* e = gpu_.engine();
  e->flushAndWait();
  auto& em = utils::EntityManager::get();
  // Renderables go before the material instances and buffers they refer to; likewise views go
  // before their cameras and render targets before their attachments.
  for (auto& [id, r] : renderables_) r->Destroy(*e, *gpu_.scene());
  for (auto& [id, l] : lights_) {
    gpu_.scene()->remove(l->entity);
    e->destroy(l->entity);
    em.destroy(l->entity);
  }
  for (fl::View* v : translucentViews_) e->destroy(v);
  for (auto& v : views_) {
    e->destroy(v->view);
    e->destroyCameraComponent(v->entity);
    em.destroy(v->entity);
  }
  for (auto& [p, m] : materials_) e->destroy(m->instance);
  for (auto& [p, m] : meshes_) {
    e->destroy(m->vb);
    e->destroy(m->ib);
  }
  for (auto* map : {&textures_, &linearTextures_}) {
    for (auto& [p, t] : *map) {
      if (t->target) e->destroy(t->target);
      if (t->depth) e->destroy(t->depth);
      if (t->texture) e->destroy(t->texture);
    }
  }
  for (auto* t : pendingTextures_) e->destroy(t);
  for (auto& slot : colorGradings_) {
    if (slot.grading) e->destroy(slot.grading);
  }
  for (auto* g : pendingGradings_) e->destroy(g);
}

// ---- frame --------------------------------------------------------------------------------------

void SceneRenderer::Sync() {
  // Entries used this frame are stamped with this number; SyncRenderables and SyncLights erase
  // those with an older stamp.
  ++frame_;
  if (fl::IndirectLight* ibl = gpu_.indirectLight()) {
    const float strength = Gpu::kStudioLight * std::clamp(RenderSettings::ambientIntensity, 0.0f, 100.0f);
    if (ibl->getIntensity() != strength) ibl->setIntensity(strength);
  }
  // Renderables come before lights: a light without a range takes its falloff from sceneBounds_,
  // which SyncRenderables recomputes.
  SyncRenderables();
  SyncLights();
  SyncViews();
  SyncTranslucentSources();
  UpdateShadows();
  DropUnused();
}

bool SceneRenderer::RenderFrame(Image* capture) {
  Sync();
  // The first screen camera decides what is behind the scene: the skybox or its solid colour.
  engine::Camera* first = nullptr;
  for (CameraView* cv : drawn_) {
    if (!cv->source->targetTexture) {
      first = cv->source;
      break;
    }
  }
  fl::Renderer::ClearOptions clear;
  clear.clear = true;
  // Skybox and clear options are set once for the whole frame, so the first screen camera's choice
  // also holds for the cameras after it.
  if (first && first->clearFlags == CameraClearFlags::SolidColor) {
    gpu_.scene()->setSkybox(nullptr);
    clear.clearColor = ToFloat4(first->backgroundColor);
    clear.clearColor.a = 1.0f;
  } else {
    gpu_.scene()->setSkybox(options_.skybox ? gpu_.skybox() : nullptr);
    clear.clearColor = {0, 0, 0, 1};
  }
  gpu_.renderer()->setClearOptions(clear);
  const bool still = reuseStill_ && !capture;
  const uint64_t signature =
      still ? StillSignature(first && first->clearFlags == CameraClearFlags::SolidColor ? first->backgroundColor
                                                                                        : Color(0, 0, 0, 1),
                             gpu_.scene()->getSkybox() != nullptr)
            : 0;
  bool ok = true;
  if (still && shown_ && signature == shownSignature_) {
    ++stats_.framesReused;
    // Work queued for the GPU outside frames (releases, uploads) is handed over now and then,
    // so it never piles up while the picture stands.
    if (++reusedInARow_ % 64 == 0) gpu_.Finish();
  } else {
    reusedInARow_ = 0;
    std::vector<fl::View*> views;
    for (CameraView* cv : drawn_) views.push_back(cv->view);
    views.insert(views.end(), translucentDrawn_.begin(), translucentDrawn_.end());
    views.push_back(gpu_.uiView());
    ok = gpu_.RenderViews(views, capture);
    // A frame the renderer skipped (the GPU still busy with earlier ones) is not on screen.
    shown_ = still && ok;
    // Stored even when the draw failed; shown_ is then false, so the value goes unused and the
    // next frame draws.
    shownSignature_ = signature;
    if (ok) ++stats_.framesDrawn;
  }
  for (CameraView* cv : drawn_) {
    Ref<engine::Camera> alive(cv->source);
    if (alive) engine::Camera::InvokePostRender(cv->source);
  }
  return ok;
}

std::vector<fl::View*> SceneRenderer::drawnViews() const {
  std::vector<fl::View*> views;
  for (const CameraView* cv : drawn_) views.push_back(cv->view);
  views.insert(views.end(), translucentDrawn_.begin(), translucentDrawn_.end());
  return views;
}

// A setting that changes the picture has to go in here; one left out would leave a stale frame on
// screen when it alone changes. The clear colour's alpha is omitted because RenderFrame forces it
// to 1.
uint64_t SceneRenderer::StillSignature(const Color& clear, bool skybox) const {
  FrameSignature sig;
  // Renderables, their meshes, materials and textures, transforms and activation all move the
  // scene's epoch.
  sig << engine::SceneEpoch::value << gpu_.width() << gpu_.height() << screenScale_;
  sig << clear.r << clear.g << clear.b << skybox << interfaceSignature_;
  sig << RenderSettings::exposure << RenderSettings::ambientIntensity;
  sig << QualitySettings::antiAliasing << QualitySettings::masterTextureLimit << QualitySettings::anisotropicFiltering
      << QualitySettings::resolutionScale << QualitySettings::fxaa << QualitySettings::bloom
      << QualitySettings::colorGrading << QualitySettings::shadows << QualitySettings::shadowMapSize
      << QualitySettings::localLights;
  sig << options_.postProcessing << options_.fxaa << options_.bloom << options_.toneMapping << options_.shadows
      << options_.shadowMapSize << options_.shadowCascades << options_.skybox << options_.translucentSource
      << QualitySettings::translucentSource << translucentDrawn_.size();
  for (const CameraView* cv : drawn_) {
    const fl::Viewport& vp = cv->view->getViewport();
    sig << cv->view << vp.left << vp.bottom << vp.width << vp.height << cv->view->getBlendMode();
    const auto projection = cv->camera->getProjectionMatrix();
    const auto model = cv->camera->getModelMatrix();
    sig.Add(&projection, sizeof projection);
    sig.Add(&model, sizeof model);
    const engine::Camera* cam = cv->source;
    sig << cam->cullingMask << cam->allowMSAA << cam->allowHDR << cam->targetTexture.get();
  }
  // Positions and directions are missing here because transforms already move the epoch. Switching
  // a light off drops its fields from the digest, which also leads to a redraw.
  for (const Light* l : Light::All()) {
    if (!l || !l->isActiveAndEnabled()) continue;
    sig << l << l->type << l->color.r << l->color.g << l->color.b << l->color.a << l->intensity << l->range
        << l->spotAngle << l->innerSpotAngle << l->shadows << l->cullingMask;
  }
  return sig.value();
}

// Fills rgba with w * h pixels of four bytes, top row first. The first read in a frame draws and
// caches the capture; later reads in that frame copy from it. When there is no screen camera or
// the draw fails, the frame number is not recorded, so the next call tries again.
bool SceneRenderer::ReadBack(int x, int y, int w, int h, std::vector<uint8_t>& rgba) {
  if (w <= 0 || h <= 0) return false;
  if (lastCaptureFrame_ != static_cast<int64_t>(frame_)) {
    // Draws the frame's screen cameras again and reads them back.
    std::vector<fl::View*> views;
    for (CameraView* cv : drawn_)
      if (!cv->source->targetTexture) views.push_back(cv->view);
    // A window shows what was drawn last: the cameras without the interface until the next
    // frame is drawn.
    shown_ = false;
    if (views.empty() || !gpu_.RenderViews(views, &lastCapture_)) return false;
    lastCaptureFrame_ = static_cast<int64_t>(frame_);
  }
  const Image& img = lastCapture_;
  rgba.assign(static_cast<size_t>(w) * h * 4, 0);
  // x, y count from the bottom-left corner; the image's rows run top-down.
  for (int row = 0; row < h; ++row) {
    // With an image 100 rows high, y = 10 and h = 20, row 0 reads image row 70 and row 19 reads
    // row 89. Rows and columns outside the image keep the zeros from assign.
    int sy = img.height - (y + h) + row;
    if (sy < 0 || sy >= img.height) continue;
    for (int col = 0; col < w; ++col) {
      int sx = x + col;
      if (sx < 0 || sx >= img.width) continue;
      std::memcpy(&rgba[(static_cast<size_t>(row) * w + col) * 4], img.at(sx, sy), 4);
    }
  }
  return true;
}

}  // namespace engine::desktop
