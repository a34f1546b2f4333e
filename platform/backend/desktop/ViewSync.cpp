#include "platform/backend/desktop/GpuObjects.h"

#include <algorithm>
#include <cmath>

#include <filament/Camera.h>
#include <filament/ColorGrading.h>
#include <filament/LightManager.h>
#include <filament/RenderTarget.h>
#include <filament/View.h>
#include <filament/Viewport.h>
#include <utils/EntityManager.h>

#include "platform/backend/desktop/Handedness.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Texture.h"

// View synchronisation: every engine camera drawn through a Filament view with the quality
// settings as view options, and the main light's shadow map fitted to what the screen camera sees.

namespace engine::desktop {

namespace fl = filament;
namespace fm = filament::math;

// ---- views --------------------------------------------------------------------------------------

void SceneRenderer::ApplyViewOptions(fl::View* view, bool renderTarget) {
  int samples = QualitySettings::antiAliasing;
  samples = samples >= 8 ? 8 : samples >= 4 ? 4 : samples >= 2 ? 2 : 1;
  view->setSampleCount(static_cast<uint8_t>(samples));
  view->setPostProcessingEnabled(options_.postProcessing);
  // The backend's options say what this renderer may draw, the quality settings what the
  // application's tier asks for.
  const bool fxaa = options_.fxaa && QualitySettings::fxaa;
  view->setAntiAliasing(fxaa ? fl::View::AntiAliasing::FXAA : fl::View::AntiAliasing::NONE);
  fl::View::BloomOptions bloom;
  bloom.enabled = options_.bloom && QualitySettings::bloom;
  view->setBloomOptions(bloom);
  view->setShadowingEnabled(ShadowsOn());
  fl::View::DynamicResolutionOptions dr;
  float scale = std::clamp(QualitySettings::resolutionScale * screenScale_, 0.25f, 1.0f);
  dr.enabled = !renderTarget && scale < 0.999f;
  dr.minScale = dr.maxScale = fm::float2{scale, scale};
  dr.homogeneousScaling = true;
  view->setDynamicResolutionOptions(dr);
  view->setColorGrading(ColorGradingFor(QualitySettings::colorGrading));
  if (QualitySettings::motionBlur && !motionBlurNoted_) {
    Log::Info("[RENDER] motion blur is not available in this renderer; the setting is ignored");
    motionBlurNoted_ = true;
  }
}

bool SceneRenderer::ShadowsOn() const { return options_.shadows && QualitySettings::shadows; }

fl::ColorGrading* SceneRenderer::ColorGradingFor(bool graded) {
  ColorGradingSlot& slot = colorGradings_[graded ? 1 : 0];
  if (slot.grading && slot.toneMapping == options_.toneMapping) return slot.grading;
  if (slot.grading) pendingGradings_.push_back(slot.grading);
  auto tm = options_.toneMapping == RenderOptions::ToneMapping::Linear ? fl::ColorGrading::ToneMapping::LINEAR
            : options_.toneMapping == RenderOptions::ToneMapping::Aces ? fl::ColorGrading::ToneMapping::ACES
                                                                       : fl::ColorGrading::ToneMapping::FILMIC;
  fl::ColorGrading::Builder builder;
  builder.toneMapping(tm);
  // The showroom grade: a touch more contrast and colour, a slightly warm white. The neutral
  // grading keeps the tone mapping, so switching between them keeps the brightness.
  if (graded) builder.contrast(1.08f).vibrance(1.15f).saturation(1.05f).whiteBalance(0.04f, 0.0f);
  slot.grading = builder.build(*gpu_.engine());
  slot.toneMapping = options_.toneMapping;
  return slot.grading;
}

void SceneRenderer::SyncViews() {
  fl::Engine* e = gpu_.engine();
  auto& em = utils::EntityManager::get();
  drawn_.clear();
  // The scene's exposure at a fixed shutter time: the aperture that gives its exposure value.
  constexpr float kShutter = 1.0f / 125.0f;
  const float ev = std::clamp(RenderSettings::exposure, -6.0f, 24.0f);
  const float aperture = std::sqrt(std::exp2(ev) * kShutter);
  std::vector<engine::Camera*> cams = engine::Camera::allCameras();
  // Cameras drawing into render textures go first: screen cameras may show their images.
  std::stable_partition(cams.begin(), cams.end(), [](engine::Camera* c) { return c->targetTexture != nullptr; });
  bool screenDrawn = false;
  for (size_t i = 0; i < cams.size(); ++i) {
    engine::Camera* cam = cams[i];
    if (views_.size() <= i) {
      auto cv = std::make_unique<CameraView>();
      cv->view = e->createView();
      cv->entity = em.create();
      cv->camera = e->createCamera(cv->entity);
      cv->view->setScene(gpu_.scene());
      cv->view->setCamera(cv->camera);
      views_.push_back(std::move(cv));
    }
    CameraView& cv = *views_[i];
    cv.source = cam;
    cv.camera->setExposure(aperture, kShutter, 100.0f);
    int tw = gpu_.width(), th = gpu_.height();
    fl::RenderTarget* target = nullptr;
    if (cam->targetTexture) {
      TextureFor(cam->targetTexture, false);
      auto& gt = textures_[cam->targetTexture.get()];
      target = gt ? gt->target : nullptr;
      tw = cam->targetTexture->width();
      th = cam->targetTexture->height();
    }
    cv.view->setRenderTarget(target);
    const Rect& r = cam->rect;
    int vx = static_cast<int>(std::lround(r.x * tw)), vy = static_cast<int>(std::lround(r.y * th));
    int vw = std::max(1, static_cast<int>(std::lround(r.width * tw)));
    int vh = std::max(1, static_cast<int>(std::lround(r.height * th)));
    cv.view->setViewport(fl::Viewport(vx, vy, static_cast<uint32_t>(vw), static_cast<uint32_t>(vh)));
    // A second camera on the same target draws over the first.
    const bool over = !target && screenDrawn;
    cv.view->setBlendMode(over ? fl::View::BlendMode::TRANSLUCENT : fl::View::BlendMode::OPAQUE);
    if (!target) screenDrawn = true;
    ApplyViewOptions(cv.view, target != nullptr);

    const double aspect = static_cast<double>(vw) / static_cast<double>(vh);
    const double nearPlane = std::max(0.001f, cam->nearClipPlane);
    const double farPlane = std::max(static_cast<double>(cam->farClipPlane), nearPlane + 0.01);
    if (cam->orthographic) {
      double h = cam->orthographicSize, w = h * aspect;
      cv.camera->setProjection(fl::Camera::Projection::ORTHO, -w, w, -h, h, nearPlane, farPlane);
    } else {
      cv.camera->setProjection(std::clamp(static_cast<double>(cam->fieldOfView), 1.0, 179.0), aspect, nearPlane,
                               farPlane, fl::Camera::Fov::VERTICAL);
    }
    Transform* t = cam->transform();
    cv.camera->setModelMatrix(ToFilamentMatrix(Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one())));
    drawn_.push_back(&cv);
  }
}

void SceneRenderer::UpdateShadows() {
  GpuLight* caster = nullptr;
  uint64_t casterId = 0;
  for (auto& [id, l] : lights_) {
    if (l->shadows) {
      caster = l.get();
      casterId = id;
    }
  }
  engine::Camera* cam = nullptr;
  for (CameraView* cv : drawn_) {
    if (!cv->source->targetTexture) {
      cam = cv->source;
      break;
    }
  }
  if (!caster || !cam) return;
  // The shadow map covers what the camera sees of the scene, not the camera's whole range: a map
  // stretched to a far plane of a kilometre leaves each texel metres wide, and lit surfaces shadow
  // themselves in stripes. (Filament 1.9 draws no shadows at all once shadowFar is set, so the
  // reach goes into the quality hints and the cascade splits instead.)
  const float nearPlane = std::max(0.001f, cam->nearClipPlane);
  const float farPlane = std::max(cam->farClipPlane, nearPlane + 0.01f);
  float reach = farPlane;
  if (haveBounds_) {
    Vector3 eye = cam->transform()->position();
    Vector3 mn = sceneBounds_.min(), mx = sceneBounds_.max();
    float farthest = 0;
    for (int i = 0; i < 8; ++i) {
      Vector3 corner{(i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z};
      farthest = std::max(farthest, (corner - eye).magnitude());
    }
    reach = std::clamp(farthest * 1.05f, nearPlane * 2.0f, farPlane);
  }
  const int mapSize =
      std::clamp(QualitySettings::shadowMapSize > 0 ? QualitySettings::shadowMapSize : options_.shadowMapSize, 256, 4096);
  const int cascades = std::clamp(options_.shadowCascades, 1, 4);
  ShadowState& st = shadowState_;
  // Orbiting cameras move the reach a little every frame; a new layout only past 10 %.
  if (st.light == casterId && st.mapSize == mapSize && st.cascades == cascades && st.far > 0 &&
      std::abs(reach - st.far) <= st.far * 0.1f) {
    return;
  }
  fl::LightManager::ShadowOptions so;
  uint32_t size = 256;
  while (size * 2 <= static_cast<uint32_t>(mapSize)) size *= 2;
  so.mapSize = size;
  so.shadowCascades = static_cast<uint8_t>(cascades);
  // Splits spread over the scene's reach, given as fractions of the camera's range.
  float splits[3] = {0.25f, 0.5f, 0.75f};
  fl::LightManager::ShadowCascades::computePracticalSplits(splits, so.shadowCascades, nearPlane, reach, 0.5f);
  for (int i = 0; i + 1 < cascades; ++i) {
    float d = nearPlane + splits[i] * (reach - nearPlane);
    so.cascadeSplitPositions[i] = std::clamp((d - nearPlane) / (farPlane - nearPlane), 0.0f, 1.0f);
  }
  so.shadowNearHint = std::min(1.0f, reach * 0.5f);
  so.shadowFarHint = reach;
  // Biases against acne at grazing light: a little along the normal, a little away from the light.
  so.constantBias = 0.002f;
  so.normalBias = 1.5f;
  so.polygonOffsetConstant = 1.0f;
  so.polygonOffsetSlope = 2.5f;
  auto& lm = gpu_.engine()->getLightManager();
  lm.setShadowOptions(lm.getInstance(caster->entity), so);
  st = {casterId, reach, mapSize, cascades};
}

}  // namespace engine::desktop
