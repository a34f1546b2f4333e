// Quality settings and post-processing choices as they show in the pixels of offscreen frames:
// clean post-processing under the software rasteriser, multisampling, FXAA, bloom, tone mapping,
// render-resolution scaling and the texture mip drop.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "platform/backend/desktop/Display.h"
#include "platform/backend/desktop/Primitives.h"
#include "platform/backend/desktop/SceneRenderer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Player.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "tests/platform/backend/desktop/RenderFixture.h"

namespace engine::desktop {
namespace {

using namespace rendertest;

constexpr int kW = 160;
constexpr int kH = 120;

class QualityTest : public OffscreenTest {
 protected:
  void SetUp() override {
    VELLMORA_REQUIRE_BACKEND(StartBackend(kW, kH));
    camera_ = SolidCamera(Color(0, 0, 1, 1));
  }
  void TearDown() override {
    QualitySettings::ResetToDefaults();
    Player::Reset();
  }

  MeshRenderer* Box(Vector3 position, Vector3 size, std::shared_ptr<Material> m) {
    GameObject* go = GameObject::Create("Box");
    go->transform()->SetPosition(position);
    go->AddComponent<MeshFilter>()->SetSharedMesh(MakeBox(size));
    auto* mr = go->AddComponent<MeshRenderer>();
    mr->SetSharedMaterial(std::move(m));
    return mr;
  }
  static std::shared_ptr<Material> Unlit(Color c) {
    auto m = std::make_shared<Material>(Shaders::kUnlit);
    m->SetColor(c);
    return m;
  }

  // Filament scales the resolution once it has timed a few frames: the first frames after start
  // draw at full size.
  Image SettledFrame() {
    for (int i = 0; i < 4; ++i) Frame();
    return Frame();
  }

  // Pixels along the edges of a red shape over blue that are neither: smoothed edges.
  static int MixedPixels(const Image& img) {
    int n = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        Rgb c = At(img, x, y);
        n += c.r > 40 && c.b > 40;
      }
    return n;
  }

  Camera* camera_ = nullptr;
};

TEST_F(QualityTest, PostProcessingDrawsCleanFramesUnderTheSoftwareRasteriser) {
  if (Display::IsSoftware()) {
    const char* overrides = std::getenv("MESA_EXTENSION_OVERRIDE");
    ASSERT_NE(overrides, nullptr);
    EXPECT_NE(std::string(overrides).find("-GL_EXT_shader_framebuffer_fetch"), std::string::npos);
  }
  // Colour grading with the filmic curve and FXAA over a plain background: every pixel alike (the
  // framebuffer-fetch fault shows as tiles of garbage).
  backend_->options().toneMapping = RenderOptions::ToneMapping::Filmic;
  backend_->options().fxaa = true;
  backend_->options().bloom = true;
  Image img = Frame();
  Dump(img, "post_plain");
  Rgb first = At(img, 0, 0);
  int odd = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      Rgb c = At(img, x, y);
      odd += std::abs(c.r - first.r) + std::abs(c.g - first.g) + std::abs(c.b - first.b) > 12;
    }
  EXPECT_EQ(odd, 0);
}

TEST_F(QualityTest, EdgeSmoothingFollowsMultisamplingAndFxaa) {
  // A box turned so that its edges are slanted.
  MeshRenderer* box = Box({0, 0, 5}, {2, 2, 2}, Unlit(Color(1, 0, 0)));
  box->transform()->SetEulerAngles({0, 0, 20});
  const int hard = MixedPixels(Frame());
  struct Case {
    const char* what;
    int msaa;
    bool fxaa;
  };
  for (const Case& c : {Case{"4x multisampling", 4, false}, Case{"FXAA", 0, true}}) {
    QualitySettings::antiAliasing = c.msaa;
    backend_->options().fxaa = c.fxaa;
    Image img = Frame();
    Dump(img, std::string("edges_") + c.what);
    EXPECT_GT(MixedPixels(img), hard + 20) << c.what << " against " << hard << " mixed pixels without";
    EXPECT_EQ(Dominant(At(img, kW / 2, kH / 2)), 0) << c.what;
  }
}

TEST_F(QualityTest, BloomSpreadsBrightLightAndToneMappingBendsMidTones) {
  backend_->options().toneMapping = RenderOptions::ToneMapping::Filmic;
  camera_->backgroundColor = Color(0, 0, 0, 1);
  // A small, very bright emitter.
  auto glow = std::make_shared<Material>(Shaders::kStandard);
  glow->SetColor(Color(1, 1, 1));
  glow->SetColor(MaterialProps::kEmissionColor, Color(50000, 50000, 50000));
  Box({0, 0, 5}, {0.6f, 0.6f, 0.6f}, glow);
  auto ringLuma = [](const Image& img) {
    int sum = 0;
    for (int x = kW / 2 - 40; x < kW / 2 + 40; ++x) sum += Luma(At(img, x, kH / 2 - 30));
    return sum;
  };
  const int plain = ringLuma(Frame());
  backend_->options().bloom = true;
  Image bloomed = Frame();
  Dump(bloomed, "bloom");
  EXPECT_GT(ringLuma(bloomed), plain + 200) << "light around the emitter";

  // A mid grey unlit surface: the linear curve passes it as it is, the filmic curve does not.
  Player::Reset();
  GameObject* camGo = GameObject::Create("Camera");
  auto* cam = camGo->AddComponent<Camera>();
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color(0.2f, 0.2f, 0.2f, 1);
  backend_->options().bloom = false;
  backend_->options().toneMapping = RenderOptions::ToneMapping::Linear;
  const int linear = Luma(At(Frame(), kW / 2, kH / 2));
  backend_->options().toneMapping = RenderOptions::ToneMapping::Filmic;
  const int filmic = Luma(At(Frame(), kW / 2, kH / 2));
  backend_->options().toneMapping = RenderOptions::ToneMapping::Aces;
  const int aces = Luma(At(Frame(), kW / 2, kH / 2));
  EXPECT_GT(std::abs(linear - filmic), 8) << linear << " " << filmic;
  EXPECT_GT(std::abs(linear - aces), 8) << linear << " " << aces;
}

TEST_F(QualityTest, ResolutionScaleRendersFewerPixelsIntoTheSameFrame) {
  MeshRenderer* box = Box({0, 0, 5}, {2, 2, 2}, Unlit(Color(1, 0, 0)));
  box->transform()->SetEulerAngles({0, 0, 20});
  QualitySettings::resolutionScale = 1.0f;
  const int full = MixedPixels(Frame());
  QualitySettings::resolutionScale = 0.25f;
  Image low = SettledFrame();
  Dump(low, "resolution_quarter");
  EXPECT_EQ(low.width, kW);
  EXPECT_EQ(low.height, kH);
  EXPECT_EQ(Dominant(At(low, kW / 2, kH / 2)), 0);
  EXPECT_GT(MixedPixels(low), full + 40) << "upscaled edges are wider";
}

TEST_F(QualityTest, AScreenResolutionBelowTheWindowIsRenderedSmallerAndStretched) {
  MeshRenderer* box = Box({0, 0, 5}, {2, 2, 2}, Unlit(Color(1, 0, 0)));
  box->transform()->SetEulerAngles({0, 0, 20});
  const int full = MixedPixels(Frame());
  // Half the window's size, as a quality tier asks; the interface lays out at that size.
  Screen::SetResolution(kW / 2, kH / 2, true);
  GameObject* canvasGo = GameObject::Create("Canvas");
  canvasGo->AddComponent<ui::Canvas>();
  ui::RectTransform::Of(canvasGo);
  GameObject* bar = GameObject::Create("Bar", canvasGo);
  ui::RectTransform::Of(bar)->Set({0, 0}, {1, 0}, {0, 0}, {0, 10}, {0.5f, 0});
  bar->AddComponent<ui::Image>()->SetColor(Color(0, 1, 0));
  Image img = SettledFrame();
  Dump(img, "screen_half");
  EXPECT_EQ(img.width, kW);
  EXPECT_EQ(img.height, kH);
  EXPECT_EQ(Dominant(At(img, kW / 2, kH / 2)), 0);
  EXPECT_GT(MixedPixels(img), full + 20) << "the scene drawn with fewer pixels";
  // The 10-pixel bar at the bottom of the half-size screen spans the window's bottom 20 rows.
  for (int x : {2, kW / 2, kW - 3}) {
    EXPECT_EQ(Dominant(At(img, x, kH - 3)), 1) << x;
    EXPECT_EQ(Dominant(At(img, x, kH - 18)), 1) << x;
  }
  EXPECT_NE(Dominant(At(img, 2, kH - 24)), 1);
}

TEST_F(QualityTest, TextureLimitDropsTheLargestMipLevels) {
  // A one-texel checker: at full size it shows black and white, one level down it averages to grey.
  auto checker = std::make_shared<Texture2D>(16, 16, true);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      checker->SetPixel32(x, y, (x + y) % 2 ? Color32{255, 255, 255, 255} : Color32{0, 0, 0, 255});
  checker->filterMode = FilterMode::Point;
  checker->Apply();
  auto m = Unlit(Color::white());
  m->SetMainTexture(checker);
  Box({0, 0, 2}, {3, 3, 0.1f}, m);
  auto spread = [](const Image& img) {
    int lo = 255, hi = 0;
    for (int y = kH / 2 - 10; y < kH / 2 + 10; ++y)
      for (int x = kW / 2 - 10; x < kW / 2 + 10; ++x) {
        lo = std::min(lo, Luma(At(img, x, y)));
        hi = std::max(hi, Luma(At(img, x, y)));
      }
    return hi - lo;
  };
  EXPECT_GT(spread(Frame()), 200);
  QualitySettings::masterTextureLimit = 1;
  Image dropped = Frame();
  Dump(dropped, "mip_drop");
  EXPECT_LT(spread(dropped), 20);
  EXPECT_NEAR(Luma(At(dropped, kW / 2, kH / 2)), 128, 40);
}

}  // namespace
}  // namespace engine::desktop
