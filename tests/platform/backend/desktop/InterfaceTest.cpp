// The interface tree drawn over the scene offscreen, checked pixel by pixel: images, gradients,
// fills, group alpha, texts placed where the layout measured them, masks and scroll viewports.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/backend/desktop/Backend.h"
#include "platform/backend/desktop/SceneRenderer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Player.h"
#include "platform/render/Camera.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Texture.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Pack.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "tests/platform/backend/desktop/RenderFixture.h"

namespace engine::desktop {
namespace {

using namespace rendertest;
using namespace engine::ui;
using UiImage = engine::ui::Image;

constexpr int kW = 240;
constexpr int kH = 160;

class InterfaceTest : public OffscreenTest {
 protected:
  void SetUp() override {
    VELLMORA_REQUIRE_BACKEND(StartBackend(kW, kH));
    SolidCamera(Color(0, 0, 0, 1));
    canvas_ = MakeCanvas(1.0f);
  }
  void TearDown() override { Player::Reset(); }

  static Canvas* MakeCanvas(float scale, int order = 0) {
    GameObject* go = GameObject::Create("Canvas");
    auto* c = go->AddComponent<Canvas>();
    c->scaleMode = CanvasScaleMode::ConstantPixelSize;
    c->constantScaleFactor = scale;
    c->sortingOrder = order;
    RectTransform::Of(go);
    return c;
  }

  // A rectangle placed from the parent's lower-left corner, in canvas units.
  static GameObject* Box(const std::string& name, GameObject* parent, Rect r) {
    GameObject* go = GameObject::Create(name, parent);
    RectTransform::Of(go)->Set({0, 0}, {0, 0}, {r.x, r.y}, {r.width, r.height}, {0, 0});
    return go;
  }

  static UiImage* Fill(GameObject* parent, Rect r, Color c, const std::string& name = "Image") {
    auto* img = Box(name, parent, r)->AddComponent<UiImage>();
    img->SetColor(c);
    return img;
  }

  Text* Label(Rect r, const std::string& text, int size, Color c = Color::black()) {
    auto* t = Box("Text", canvas_->gameObject(), r)->AddComponent<Text>();
    t->SetText(text);
    t->SetFontSize(size);
    t->SetColor(c);
    t->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    return t;
  }

  // Screen pixel (origin bottom-left) of a captured frame.
  static Rgb Px(const Image& img, int x, int y) { return At(img, x, kH - 1 - y); }

  // Columns and rows (screen coordinates) holding ink darker than the white panel, inside r.
  struct Ink {
    int minX = 1 << 20, maxX = -1, minY = 1 << 20, maxY = -1, count = 0;
  };
  static Ink InkIn(const Image& img, Rect r) {
    Ink ink;
    for (int y = std::max(0, static_cast<int>(r.y)); y < std::min(kH, static_cast<int>(r.yMax())); ++y)
      for (int x = std::max(0, static_cast<int>(r.x)); x < std::min(kW, static_cast<int>(r.xMax())); ++x)
        if (Luma(Px(img, x, y)) < 140) {
          ink.minX = std::min(ink.minX, x);
          ink.maxX = std::max(ink.maxX, x);
          ink.minY = std::min(ink.minY, y);
          ink.maxY = std::max(ink.maxY, y);
          ++ink.count;
        }
    return ink;
  }

  Canvas* canvas_ = nullptr;
};

TEST_F(InterfaceTest, ImagesGradientsFillsAndGroupAlpha) {
  GameObject* root = canvas_->gameObject();
  Fill(root, Rect(10, 10, 40, 40), Color(1, 0, 0));
  // Gradient: black at the left edge to white at the right edge.
  auto* gradient = Fill(root, Rect(60, 10, 80, 40), Color::white())->gameObject()->AddComponent<UIGradient>();
  gradient->color1 = Color::black();
  gradient->color2 = Color::white();
  // A group at half opacity over the black background.
  GameObject* group = Box("Group", root, Rect(150, 10, 40, 40));
  group->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
  Fill(group, Rect(0, 0, 40, 40), Color(0, 1, 0));
  // Texels are shown as stored: left half mid grey, right half blue.
  auto tex = std::make_shared<Texture2D>(8, 8, false);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) tex->SetPixel32(x, y, x < 4 ? Color32{128, 128, 128, 255} : Color32{0, 0, 255, 255});
  tex->Apply();
  auto* raw = Box("Raw", root, Rect(10, 60, 80, 30))->AddComponent<RawImage>();
  raw->SetTexture(tex);
  auto* half = Box("RawHalf", root, Rect(100, 60, 40, 30))->AddComponent<RawImage>();
  half->SetTexture(tex);
  half->uvRect = Rect(0, 0, 0.5f, 1);
  // Fills: the left half of a bar, the left half of a dial.
  UiImage* bar = Fill(root, Rect(10, 110, 100, 20), Color::white());
  bar->type = UiImage::Type::Filled;
  bar->fillMethod = UiImage::FillMethod::Horizontal;
  bar->SetFillAmount(0.5f);
  UiImage* dial = Fill(root, Rect(130, 100, 40, 40), Color::white());
  dial->type = UiImage::Type::Filled;
  dial->fillMethod = UiImage::FillMethod::Radial360;
  dial->SetFillAmount(0.5f);

  Image img = Frame();
  Dump(img, "ui_shapes");
  EXPECT_EQ(Dominant(Px(img, 30, 30)), 0);
  EXPECT_LT(Luma(Px(img, 5, 30)), 20);
  int left = Luma(Px(img, 64, 30)), right = Luma(Px(img, 136, 30)), middle = Luma(Px(img, 100, 30));
  EXPECT_LT(left, 40);
  EXPECT_GT(right, 210);
  EXPECT_NEAR(middle, 128, 30);
  Rgb faded = Px(img, 170, 30);
  EXPECT_NEAR(faded.g, 128, 30);
  EXPECT_LT(faded.r, 30);
  Rgb grey = Px(img, 25, 75), blue = Px(img, 75, 75);
  EXPECT_NEAR(grey.r, 128, 16) << "an sRGB round trip would move mid grey far from 128";
  EXPECT_NEAR(grey.b, 128, 16);
  EXPECT_EQ(Dominant(blue), 2);
  EXPECT_NEAR(Px(img, 120, 75).r, 128, 16) << "the uv rectangle shows only the grey half";
  EXPECT_GT(Luma(Px(img, 30, 120)), 220);
  EXPECT_LT(Luma(Px(img, 90, 120)), 20);
  EXPECT_GT(Luma(Px(img, 138, 120)), 220) << "a half-filled dial from the bottom, clockwise: the left half";
  EXPECT_LT(Luma(Px(img, 162, 120)), 20);
}

TEST_F(InterfaceTest, TextIsDrawnWhereTheLayoutPlacesItWithCzechLettersColourAndWeight) {
  // At both canvas scales the ink starts at the rectangle's left edge and ends where the layout
  // measured the line's end.
  for (float scale : {1.0f, 2.0f}) {
    Player::Reset();
    GameObject* camGo = GameObject::Create("Camera");
    camGo->AddComponent<Camera>()->clearFlags = CameraClearFlags::SolidColor;
    canvas_ = MakeCanvas(scale);
    Fill(canvas_->gameObject(), Rect(0, 0, kW, kH), Color::white(), "Panel");
    const float s = 1.0f / scale;
    Text* line = Label(Rect(8 * s, 120 * s, 220 * s, 30 * s), "Žluťoučký kůň úpěl", static_cast<int>(16 * s));
    Image img = Frame();
    Dump(img, "ui_text_" + std::to_string(static_cast<int>(scale)));
    const float width = line->Layout().width * scale;
    Ink ink = InkIn(img, Rect(0, 115, kW, 40));
    ASSERT_GT(ink.count, 100) << "scale " << scale;
    EXPECT_GE(ink.minX, 8) << "scale " << scale;
    EXPECT_LE(ink.minX, 11) << "scale " << scale;
    EXPECT_NEAR(ink.maxX, 8 + width, 3.0f) << "scale " << scale << ", measured width " << width;
    EXPECT_LE(ink.maxY, 150) << "glyphs stay below the rectangle's top";
  }

  Player::Reset();
  GameObject* camGo = GameObject::Create("Camera");
  camGo->AddComponent<Camera>()->clearFlags = CameraClearFlags::SolidColor;
  canvas_ = MakeCanvas(1.0f);
  Fill(canvas_->gameObject(), Rect(0, 0, kW, kH), Color::white(), "Panel");
  // The caron over Ž reaches above the plain Z.
  Label(Rect(10, 100, 40, 40), "Z", 28);
  Label(Rect(60, 100, 40, 40), "Ž", 28);
  // A colour tag colours its own run only; bold ink is heavier than regular ink.
  Text* rich = Label(Rect(10, 60, 220, 24), "<color=#ff0000>červená</color> modrá", 16);
  Label(Rect(10, 20, 100, 24), "tučně", 16);
  Label(Rect(120, 20, 100, 24), "<b>tučně</b>", 16);
  Image img = Frame();
  Dump(img, "ui_rich");
  Ink plainZ = InkIn(img, Rect(10, 100, 40, 40)), caronZ = InkIn(img, Rect(60, 100, 40, 40));
  ASSERT_GT(plainZ.count, 20);
  EXPECT_GE(caronZ.maxY, plainZ.maxY + 3) << "the caron of Ž";
  EXPECT_NEAR(caronZ.minY, plainZ.minY, 1) << "same baseline";

  const TextLayout layout = rich->Layout();
  ASSERT_EQ(layout.lines.size(), 1u);
  ASSERT_EQ(layout.lines[0].runs.size(), 2u);
  const TextRun& red = layout.lines[0].runs[0];
  const TextRun& rest = layout.lines[0].runs[1];
  int redInRed = 0, redInRest = 0, darkInRest = 0;
  for (int y = 60; y < 84; ++y) {
    for (int x = 10; x < 230; ++x) {
      Rgb c = Px(img, x, y);
      bool isRed = c.r > 150 && c.g < 110 && c.b < 110;
      float lx = static_cast<float>(x - 10);
      if (lx >= red.x && lx < red.x + red.width) redInRed += isRed;
      if (lx >= rest.x && lx < rest.x + rest.width) {
        redInRest += isRed;
        darkInRest += Luma(c) < 100;
      }
    }
  }
  EXPECT_GT(redInRed, 30);
  EXPECT_EQ(redInRest, 0);
  EXPECT_GT(darkInRest, 30);
  Ink regular = InkIn(img, Rect(10, 20, 100, 24)), bold = InkIn(img, Rect(120, 20, 100, 24));
  EXPECT_GT(bold.count, regular.count * 5 / 4) << regular.count << " vs " << bold.count;
}

TEST_F(InterfaceTest, MasksAndScrollViewportsClipTheirChildren) {
  GameObject* root = canvas_->gameObject();
  // A rectangle mask: a large child shows only inside it.
  GameObject* masked = Box("Masked", root, Rect(20, 20, 40, 40));
  masked->AddComponent<RectMask2D>();
  Fill(masked, Rect(-80, -80, 200, 200), Color(1, 0, 0));
  // A mask that hides its own graphic: only the child, and only inside.
  UiImage* maskGraphic = Fill(root, Rect(120, 20, 40, 40), Color(0, 0, 1), "MaskGraphic");
  maskGraphic->gameObject()->AddComponent<Mask>()->showMaskGraphic = false;
  Fill(maskGraphic->gameObject(), Rect(10, -40, 20, 120), Color(0, 1, 0));
  // A scroll view with no mask of its own still shows its content only in the viewport.
  GameObject* scroll = Box("Scroll", root, Rect(20, 90, 100, 40));
  auto* sr = scroll->AddComponent<ScrollRect>();
  GameObject* content = Box("Content", scroll, Rect(0, 0, 300, 40));
  Fill(content, Rect(0, 0, 300, 40), Color(1, 1, 0));
  sr->content.Reset(RectTransform::Of(content));

  Image img = Frame();
  Dump(img, "ui_clip");
  EXPECT_EQ(Dominant(Px(img, 40, 40)), 0);
  for (auto [x, y] : {std::pair{10, 10}, {70, 40}, {40, 70}, {15, 40}}) {
    EXPECT_LT(Luma(Px(img, x, y)), 20) << x << "," << y;
  }
  EXPECT_EQ(Dominant(Px(img, 140, 40)), 1);
  EXPECT_LT(Luma(Px(img, 124, 24)), 20) << "the mask's own graphic is hidden";
  EXPECT_LT(Luma(Px(img, 140, 75)), 20) << "the child ends at the mask";
  Rgb inside = Px(img, 60, 110);
  EXPECT_GT(inside.r, 200);
  EXPECT_GT(inside.g, 200);
  EXPECT_LT(Luma(Px(img, 160, 110)), 20) << "content beyond the viewport";
}

TEST_F(InterfaceTest, TheDrawingFollowsTheTreeFrameByFrame) {
  UiImage* red = Fill(canvas_->gameObject(), Rect(10, 10, 60, 60), Color(1, 0, 0));
  // A canvas with a higher sorting order draws over the first.
  Canvas* top = MakeCanvas(1.0f, 5);
  Fill(top->gameObject(), Rect(40, 10, 60, 60), Color(0, 0, 1));
  Image img = Frame();
  EXPECT_EQ(Dominant(Px(img, 20, 40)), 0);
  EXPECT_EQ(Dominant(Px(img, 55, 40)), 2);

  red->SetColor(Color(0, 1, 0));
  EXPECT_EQ(Dominant(Px(Frame(), 20, 40)), 1);
  red->gameObject()->SetActive(false);
  EXPECT_LT(Luma(Px(Frame(), 20, 40)), 20);
  Object::DestroyImmediate(top->gameObject());
  Object::DestroyImmediate(canvas_->gameObject());
  EXPECT_LT(Luma(Px(Frame(), 55, 40)), 20) << "no canvas left: the interface is cleared";
}

}  // namespace
}  // namespace engine::desktop
