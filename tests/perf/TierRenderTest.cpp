// The shipped quality tiers as they show in offscreen frames: a red box on a green floor under a
// shadow-casting sun, against a blue sky, with a line of interface text. Multisampling smooths
// the box's edges, the lowest tier draws the 3D view with fewer pixels while the interface stays
// as sharp as in the richest, only the tiers with shadows darken the floor behind the box, and
// only the tiers with lamps light the floor blue by the lamp.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/Hub.h"
#include "perf/PerfScene.h"
#include "perf/PerformanceManager.h"
#include "platform/backend/desktop/Primitives.h"
#include "platform/core/GameObject.h"
#include "platform/core/Player.h"
#include "platform/core/Transform.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "tests/platform/backend/desktop/RenderFixture.h"

namespace engine::desktop {
namespace {

using namespace rendertest;
using Platform::PerformanceManager;

constexpr int kW = 480, kH = 270;
// The interface's text sits in the top left corner (image rows from the top).
constexpr int kTextX0 = 8, kTextX1 = 200, kTextY0 = 6, kTextY1 = 40;

class TierFrames : public OffscreenTest {
 protected:
  void SetUp() override {
    VELLMORA_REQUIRE_BACKEND(StartBackend(kW, kH, false));
    backend_->options().bloom = true;  // the tiers decide
    RenderSettings::ambientIntensity = 0.25f;  // a dim studio light: the sun's shadow shows clearly
    Base::InstanceManifest::Clear();
    BuildScene();
    Platform::BuildPerfScene();
    pm_ = Base::InstanceManifest::GetInstance<PerformanceManager>();
  }
  void TearDown() override {
    Player::Reset();
    Base::InstanceManifest::Clear();
    QualitySettings::ResetToDefaults();
    RenderSettings::ResetToDefaults();
    if (backend_) backend_->options() = RenderOptions{};
  }

  static void BuildScene() {
    GameObject* camGo = GameObject::Create("Camera");
    auto* cam = camGo->AddComponent<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = Color(0.05f, 0.1f, 0.9f, 1);
    cam->fieldOfView = 50;
    camGo->transform()->SetPosition({0, 2.2f, -5});
    camGo->transform()->SetEulerAngles({16, 0, 0});
    auto lit = [](Color c) {
      auto m = std::make_shared<Material>(Shaders::kStandard);
      m->SetColor(c);
      return m;
    };
    auto add = [](const char* name, Vector3 at, Vector3 size, std::shared_ptr<Material> m) {
      GameObject* go = GameObject::Create(name);
      go->transform()->SetPosition(at);
      go->AddComponent<MeshFilter>()->SetSharedMesh(MakeBox(size));
      go->AddComponent<MeshRenderer>()->SetSharedMaterial(std::move(m));
      return go;
    };
    add("Floor", {0, -0.05f, 4}, {20, 0.1f, 16}, lit(Color(0.15f, 0.7f, 0.15f)));
    add("Box", {0, 0.6f, 0.5f}, {1.2f, 1.2f, 1.2f}, lit(Color(0.9f, 0.05f, 0.05f)))
        ->transform()
        ->SetEulerAngles({0, 30, 0});
    GameObject* sunGo = GameObject::Create("Sun");
    auto* sun = sunGo->AddComponent<Light>();
    sun->type = LightType::Directional;
    sun->intensity = 100000;
    sun->shadows = LightShadows::Soft;
    sunGo->transform()->SetEulerAngles({35, 70, 0});  // from the left: the shadow falls to the right of the box
    // A blue lamp low over the floor on the left.
    GameObject* lampGo = GameObject::Create("Lamp");
    lampGo->transform()->SetPosition({-2.2f, 0.6f, 2.0f});
    auto* lamp = lampGo->AddComponent<Light>();
    lamp->type = LightType::Point;
    lamp->color = Color(0.0f, 0.1f, 1.0f);
    lamp->intensity = 300000;
    lamp->range = 3.0f;

    GameObject* canvasGo = GameObject::Create("Canvas");
    canvasGo->AddComponent<ui::Canvas>();
    ui::RectTransform::Of(canvasGo);
    GameObject* text = GameObject::Create("Label", canvasGo);
    ui::RectTransform::Of(text)->Set({0, 1}, {0, 1}, {kTextX0, -kTextY0}, {kTextX1 - kTextX0, kTextY1 - kTextY0},
                                     {0, 1});
    auto* label = text->AddComponent<ui::Text>();
    label->SetFontSize(22);
    label->SetColor(Color::white());
    label->SetText("Škoda Octavia");
  }

  Image InTier(int index) {
    pm_->ApplyTier(&pm_->tiers[static_cast<size_t>(index)], index, true);
    // Dynamic resolution settles after a few timed frames.
    for (int i = 0; i < 5; ++i) Player::Step();
    Image img;
    EXPECT_TRUE(backend_->Capture(img));
    return img;
  }

  // Pixels where the box's edge blends into the floor: hues between the red box and the green
  // floor, which neither surface has.
  static int MixedEdgePixels(const Image& img) {
    int n = 0;
    for (int y = kTextY1 + 4; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        const Rgb c = At(img, x, y);
        float hue = 0, sat = 0;
        HueSat(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, hue, sat);
        n += hue > 15 && hue < 100 && sat > 0.25f;
      }
    return n;
  }
  // Floor pixels (green clearly dominant) clearly darker than the floor's median brightness.
  static int ShadowedFloorPixels(const Image& img) {
    std::vector<int> floor;
    for (int y = img.height / 2; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        const Rgb c = At(img, x, y);
        if (c.g > c.r + 8 && c.g > c.b + 8) floor.push_back(Luma(c));
      }
    if (floor.size() < 100) return -1;
    std::vector<int> sorted = floor;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const int median = sorted[sorted.size() / 2];
    return static_cast<int>(std::count_if(floor.begin(), floor.end(), [&](int l) { return l * 100 < median * 75; }));
  }
  // Floor pixels turned blue by the lamp (below the horizon: the floor has as much red as blue).
  static int LampLitPixels(const Image& img) {
    int n = 0;
    for (int y = img.height / 2; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        const Rgb c = At(img, x, y);
        n += c.b > c.r + 40;
      }
    return n;
  }
  // The mean channel difference over the text's corner.
  static double TextDifference(const Image& a, const Image& b) {
    double sum = 0;
    for (int y = kTextY0; y < kTextY1; ++y)
      for (int x = kTextX0; x < kTextX1; ++x) {
        const Rgb p = At(a, x, y), q = At(b, x, y);
        sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
      }
    return sum / ((kTextY1 - kTextY0) * (kTextX1 - kTextX0) * 3);
  }
  static int BrightTextPixels(const Image& img) {
    int n = 0;
    for (int y = kTextY0; y < kTextY1; ++y)
      for (int x = kTextX0; x < kTextX1; ++x) n += Luma(At(img, x, y)) > 200;
    return n;
  }

  PerformanceManager* pm_ = nullptr;
};

TEST_F(TierFrames, EachTierShowsWhatItPaysFor) {
  ASSERT_NE(pm_, nullptr);
  ASSERT_EQ(pm_->tiers.size(), 3u);
  const Image low = InTier(0);
  const Image medium = InTier(1);
  const Image high = InTier(2);
  // The richest tier without its multisampling and edge smoothing.
  pm_->ForceMSAA("0");
  QualitySettings::fxaa = false;
  for (int i = 0; i < 3; ++i) Player::Step();
  Image hard;
  ASSERT_TRUE(backend_->Capture(hard));
  Dump(low, "tier_low");
  Dump(medium, "tier_medium");
  Dump(high, "tier_high");
  Dump(hard, "tier_high_no_aa");

  // Every frame shows the box, the floor and the sky.
  for (const Image* img : {&low, &medium, &high}) {
    EXPECT_EQ(Dominant(At(*img, kW / 2, kH / 2)), 0);
    EXPECT_EQ(Dominant(At(*img, kW / 2, kH - 10)), 1);
    EXPECT_EQ(Dominant(At(*img, kW - 20, 50)), 2);
  }

  // Multisampling: the box's edges blend into the floor.
  const int hardEdges = MixedEdgePixels(hard), smoothEdges = MixedEdgePixels(high);
  EXPECT_GT(smoothEdges, hardEdges + 20) << smoothEdges << " mixed edge pixels with 4x, " << hardEdges << " without";

  // The lowest tier: a third of the lines, scaled up (wide, soft edges) ...
  const int lowEdges = MixedEdgePixels(low);
  EXPECT_GT(lowEdges, hardEdges * 2) << lowEdges << " against " << hardEdges;
  // ... under an interface drawn at the window's size: the text is as crisp as in the richest tier.
  EXPECT_GT(BrightTextPixels(high), 60);
  EXPECT_GT(BrightTextPixels(low), BrightTextPixels(high) * 9 / 10);
  EXPECT_LT(TextDifference(low, high), 12.0);

  // Shadows only where the tier has them.
  const int lowShadow = ShadowedFloorPixels(low), mediumShadow = ShadowedFloorPixels(medium),
            highShadow = ShadowedFloorPixels(high);
  EXPECT_LT(lowShadow, 40) << "the lowest tier casts no shadow";
  EXPECT_GT(mediumShadow, 800);
  EXPECT_GT(highShadow, 800);

  // The lamp only where the tier has lamps.
  EXPECT_LT(LampLitPixels(low), 20) << "the lowest tier draws no lamps";
  EXPECT_GT(LampLitPixels(medium), 400);
  EXPECT_GT(LampLitPixels(high), 400);
}

}  // namespace
}  // namespace engine::desktop
