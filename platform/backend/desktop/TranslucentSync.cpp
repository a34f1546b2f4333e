#include "platform/backend/desktop/GpuObjects.h"

#include <algorithm>

#include <filament/ColorGrading.h>
#include <filament/View.h>
#include <filament/Viewport.h>

#include "platform/render/Camera.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Texture.h"
#include "platform/ui/Pack.h"

// The sources of the interface's translucent panels: a screen camera with a translucent image
// source also draws its picture small (an eighth of its size by default) into the source's
// blurred texture, which the panels show magnified and spread behind them. The copy is drawn
// without multisampling, edge smoothing, bloom or shadows; it shares the camera's exposure and
// colour grading, so a panel's backdrop matches what is around it.

namespace engine::desktop {

namespace fl = filament;

int SceneRenderer::TranslucentDivisor(int downsample) { return 1 << std::clamp(downsample + 2, 2, 5); }

void SceneRenderer::SyncTranslucentSources() {
  fl::Engine* e = gpu_.engine();
  translucentDrawn_.clear();
  for (CameraView* cv : drawn_) {
    if (cv->source->targetTexture) continue;
    auto* src = cv->source->GetComponent<ui::TranslucentImageSource>();
    if (!src) continue;
    if (!src->enabled() || !options_.translucentSource || !QualitySettings::translucentSource) {
      // Panels fall back to their own colour.
      src->blurredTexture.reset();
      continue;
    }
    const fl::Viewport& vp = cv->view->getViewport();
    const int divisor = TranslucentDivisor(src->downsample);
    const int w = std::max(1, static_cast<int>(vp.width) / divisor);
    const int h = std::max(1, static_cast<int>(vp.height) / divisor);
    auto target = std::dynamic_pointer_cast<RenderTexture>(src->blurredTexture);
    if (!target || target->width() != w || target->height() != h) {
      target = std::make_shared<RenderTexture>(w, h);
      target->Create();
      src->blurredTexture = target;
    }
    TextureFor(target, false);
    const auto& gt = textures_[target.get()];
    if (!gt || !gt->target) continue;
    if (translucentViews_.size() <= translucentDrawn_.size()) {
      fl::View* v = e->createView();
      v->setScene(gpu_.scene());
      v->setName("translucent source");
      translucentViews_.push_back(v);
    }
    fl::View* view = translucentViews_[translucentDrawn_.size()];
    view->setCamera(cv->camera);
    view->setRenderTarget(gt->target);
    view->setViewport(fl::Viewport(0, 0, static_cast<uint32_t>(w), static_cast<uint32_t>(h)));
    view->setBlendMode(fl::View::BlendMode::OPAQUE);
    view->setPostProcessingEnabled(options_.postProcessing);
    view->setSampleCount(1);
    view->setAntiAliasing(fl::View::AntiAliasing::NONE);
    view->setBloomOptions(fl::View::BloomOptions{});
    view->setShadowingEnabled(false);
    view->setDynamicResolutionOptions(fl::View::DynamicResolutionOptions{});
    view->setColorGrading(ColorGradingFor(QualitySettings::colorGrading));
    translucentDrawn_.push_back(view);
  }
  // Views not drawn keep no hold on targets that may go.
  for (size_t i = translucentDrawn_.size(); i < translucentViews_.size(); ++i)
    translucentViews_[i]->setRenderTarget(nullptr);
}

}  // namespace engine::desktop
