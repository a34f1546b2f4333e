// The interface's translucent panels over the 3D view, offscreen: a camera with a translucent
// image source keeps a small copy of its picture, and a panel over the lower half of the screen
// shows the part of it behind the panel, softened; with the source off (a cheap quality tier) the
// panel shows only its own colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/backend/desktop/Primitives.h"
#include "platform/core/GameObject.h"
#include "platform/core/Player.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Pack.h"
#include "platform/ui/RectTransform.h"
#include "tests/platform/backend/desktop/RenderFixture.h"

namespace engine::desktop {
namespace {

using namespace rendertest;

constexpr int kW = 240, kH = 160;

class TranslucentPanel : public OffscreenTest {
 protected:
  void SetUp() override {
    VELLMORA_REQUIRE_BACKEND(StartBackend(kW, kH));
    // Looking straight at a wall 80 pixels a unit: green above, and below white stripes six
    // pixels wide on the left and blue on the right.
    Camera* cam = SolidCamera(Color(0, 0, 0, 1));
    cam->orthographic = true;
    cam->orthographicSize = 1;
    source_ = cam->gameObject()->AddComponent<ui::TranslucentImageSource>();
    Wall({0, 0.5f}, {3, 1}, Color(0, 1, 0));
    Wall({0.75f, -0.5f}, {1.5f, 1}, Color(0, 0, 1));
    for (int i = 0; i < 12; ++i) Wall({-1.5f + 0.0375f + 0.15f * static_cast<float>(i), -0.5f}, {0.075f, 1}, Color::white());

    GameObject* canvasGo = GameObject::Create("Canvas");
    auto* canvas = canvasGo->AddComponent<ui::Canvas>();
    canvas->scaleMode = ui::CanvasScaleMode::ConstantPixelSize;
    ui::RectTransform::Of(canvasGo);
    GameObject* panel = GameObject::Create("Panel", canvasGo);
    ui::RectTransform::Of(panel)->Set({0, 0}, {0, 0}, {0, 0}, {kW, kH / 2.0f}, {0, 0});
    panel_ = panel->AddComponent<ui::TranslucentImage>();
    panel_->SetColor(Color(1, 1, 1, 0));  // the backdrop alone
    panel_->source = source_;
  }
  void TearDown() override { Player::Reset(); }

  static void Wall(Vector2 centre, Vector2 size, Color c) {
    GameObject* go = GameObject::Create("Wall");
    go->transform()->SetPosition({centre.x, centre.y, 5});
    go->AddComponent<MeshFilter>()->SetSharedMesh(MakeBox({size.x, size.y, 0.1f}));
    auto m = std::make_shared<Material>(Shaders::kUnlit);
    m->SetColor(c);
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
  }

  // Pixels of the striped part below the panel's top (image rows from the top) that are plain
  // black or plain white.
  static int HardStripePixels(const Image& img) {
    int n = 0;
    for (int y = kH / 2 + 10; y < kH - 10; ++y)
      for (int x = 10; x < kW / 2 - 10; ++x) {
        const int l = Luma(At(img, x, y));
        n += l < 25 || l > 230;
      }
    return n;
  }

  ui::TranslucentImageSource* source_ = nullptr;
  ui::TranslucentImage* panel_ = nullptr;
};

TEST_F(TranslucentPanel, ShowsTheViewBehindItSoftenedAndOnlyWhileItsSourceIsOn) {
  const int area = (kH / 2 - 20) * (kW / 2 - 20);
  Player::Step();
  const Image on = Frame();
  Dump(on, "translucent_on");
  ASSERT_NE(source_->blurredTexture, nullptr);
  EXPECT_LT(source_->blurredTexture->width(), kW / 4) << "a small copy";
  // Behind the panel: the stripes softened into greys, the blue beside them; the green above
  // stays above (the copy is not upside down) and stays sharp outside the panel.
  EXPECT_LT(HardStripePixels(on), area / 10);
  EXPECT_EQ(Dominant(At(on, kW * 3 / 4, kH * 3 / 4)), 2);
  const Rgb stripes = At(on, kW / 4, kH * 3 / 4);
  EXPECT_GT(Luma(stripes), 40);
  EXPECT_NE(Dominant(stripes), 1);
  EXPECT_EQ(Dominant(At(on, kW / 2, kH / 4)), 1);

  // Switched off by the quality settings: no copy, and the panel shows its own (clear) colour.
  QualitySettings::translucentSource = false;
  Player::Step();
  const Image off = Frame();
  Dump(off, "translucent_off");
  EXPECT_EQ(source_->blurredTexture, nullptr);
  EXPECT_GT(HardStripePixels(off), area * 8 / 10);

  // A tinted panel without a source is its colour over the view.
  panel_->SetColor(Color(1, 0, 0, 1));
  Player::Step();
  EXPECT_EQ(Dominant(At(Frame(), kW * 3 / 4, kH * 3 / 4)), 0);
}

}  // namespace
}  // namespace engine::desktop
