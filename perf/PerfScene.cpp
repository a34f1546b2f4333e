#include "perf/PerfScene.h"

#include "core/Hub.h"
#include "interaction/CameraSet.h"
#include "perf/PerformanceManager.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Pack.h"

namespace Platform {

using engine::AnisotropicFiltering;

std::vector<PerformanceTier> ShippedTiers() {
  // The least pixels, no multisampling, no post-processing, no shadows, no lamps (the sun and the
  // environment light the room), half textures.
  PerformanceTier low;
  low.Name = "Low";
  low.localizationKey = "perf_tier_low";
  low.TargetFPS = 30;
  low.Resolution = 0.0f;
  low.MSAA = 0;
  low.VSync = 1;
  low.TextureQuality = TextureQualityLevel::Half;
  low.Anisotropic = AnisotropicFiltering::Disable;
  low.Shadows = false;
  low.LocalLights = false;

  PerformanceTier medium;
  medium.Name = "Medium";
  medium.localizationKey = "perf_tier_medium";
  medium.TargetFPS = 45;
  medium.Resolution = 0.5f;
  medium.FXAA = true;
  medium.ColorGrading = true;
  medium.TranslucentSource = true;
  medium.VSync = 1;
  medium.TextureQuality = TextureQualityLevel::Full;
  medium.Anisotropic = AnisotropicFiltering::Enable;
  medium.Shadows = true;
  medium.ShadowMapSize = 1024;

  PerformanceTier high;
  high.Name = "High";
  high.localizationKey = "perf_tier_high";
  high.TargetFPS = 60;
  high.Resolution = 1.0f;
  high.MSAA = 4;
  high.FXAA = true;
  high.ColorGrading = true;
  high.Bloom = true;
  high.TranslucentSource = true;
  high.VSync = 1;
  high.TextureQuality = TextureQualityLevel::Full;
  high.Anisotropic = AnisotropicFiltering::ForceEnable;
  high.Shadows = true;
  high.ShadowMapSize = 2048;
  return {low, medium, high};
}

void BuildPerfScene() {
  // The manager's creation step sees its tiers, also when built outside a scene load.
  engine::AwakeBatch batch;
  engine::GameObject* go = engine::GameObject::Create("Performance");
  auto* manager = go->AddComponent<PerformanceManager>();
  manager->tiers = ShippedTiers();
  manager->defaultTierIndex = 1;
  // The lowest tier renders a quarter of a 720-line window's height (the renderer draws no less than
  // a quarter of any window's), which keeps a two-core machine drawing the showroom in software at
  // 20 frames a second.
  manager->MinScreenHeight = 180;
  // The showroom's and the configurator's cameras each draw the blurred copy of their view behind
  // the interface's translucent panels, while the tier allows it.
  if (auto* cameras = Base::InstanceManifest::GetInstance<CameraManager>()) {
    for (const auto& set : {cameras->normalCamSet, cameras->aspCamSet}) {
      if (!set || !set->Camera) continue;
      set->TransImgSource.Reset(set->Camera->gameObject()->AddComponent<engine::ui::TranslucentImageSource>());
    }
    manager->translucentSource = cameras->normalCamSet->TransImgSource;
  }
}

}  // namespace Platform
