// Offscreen renders of small scenes, checked pixel by pixel. The backend makes its own display
// (the desktop's, or a private Xvfb); without one the tests are skipped.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/backend/desktop/Backend.h"
#include "platform/backend/desktop/Gpu.h"
#include "platform/backend/desktop/Overlay.h"
#include "platform/backend/desktop/Primitives.h"
#include "platform/backend/desktop/SceneRenderer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Player.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/render/Texture.h"
#include "tests/platform/backend/desktop/RenderFixture.h"

namespace engine::desktop {
namespace {

using namespace rendertest;

// The pixel positions below are worked out from this size, with (80, 60) as the middle of the
// picture. StartBackend restores it before a test that follows one which resized the backend.
constexpr int kW = 160;
constexpr int kH = 120;

// There is no TearDown here: objects, quality and render settings, size and options left by one
// test are cleared by StartBackend when the next one begins.
class RenderTest : public OffscreenTest {
 protected:
  // The skip macro returns from the function it stands in, so it has to be used directly in SetUp;
  // the test body is then not run and backend_ is not touched while null.
  void SetUp() override { VELLMORA_REQUIRE_BACKEND(StartBackend(kW, kH)); }

  // A camera at the origin looking along +z over a solid background.
  Camera* MakeCamera(Color background = Color(0, 0, 1, 1)) {
    GameObject* go = GameObject::Create("Camera");
    go->tag = "MainCamera";
    auto* cam = go->AddComponent<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = background;
    // Set explicitly because the sampled pixel positions depend on the angle of view.
    cam->fieldOfView = 60;
    return cam;
  }

  // With the default size of 2 and a centre at z = 5, the near face stands at z = 4 and spans -1
  // to 1, so it covers the middle pixel and leaves the corners free. The name hides the free
  // function that builds the mesh, hence the qualified call inside.
  MeshRenderer* MakeBox(Vector3 position, std::shared_ptr<Material> material, Vector3 size = Vector3::one() * 2) {
    GameObject* go = GameObject::Create("Box");
    go->transform()->SetPosition(position);
    go->AddComponent<MeshFilter>()->SetSharedMesh(desktop::MakeBox(size));
    auto* mr = go->AddComponent<MeshRenderer>();
    mr->SetSharedMaterial(std::move(material));
    return mr;
  }

  // An unlit material needs no lamp in the scene, and with the linear tone curve chosen by
  // StartBackend its colour can be checked against tight limits.
  static std::shared_ptr<Material> Flat(Color c) {
    auto m = std::make_shared<Material>(Shaders::kUnlit);
    m->SetColor(c);
    return m;
  }

  // Mean x and y (image rows, top-down) of the pixels of a dominant channel.
  static bool Centroid(const Image& img, int channel, float& cx, float& cy) {
    // Doubles hold the sums, and the division waits until a pixel has been found. With none, the
    // result is false and cx and cy keep what the caller put in them.
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x)
        if (Dominant(At(img, x, y)) == channel) {
          sx += x;
          sy += y;
          ++n;
        }
    if (n == 0) return false;
    cx = static_cast<float>(sx / n);
    cy = static_cast<float>(sy / n);
    return true;
  }
};

TEST_F(RenderTest, ObjectShowsItsColourWhereItStandsAndTheBackgroundElsewhere) {
  MakeCamera();
  MakeBox({0, 0, 5}, Flat(Color(1, 0, 0)));
  Image img = Frame();
  ASSERT_EQ(img.width, kW);
  ASSERT_EQ(img.height, kH);
  Rgb centre = At(img, kW / 2, kH / 2);
  EXPECT_GT(centre.r, 200);
  EXPECT_LT(centre.g, 40);
  EXPECT_LT(centre.b, 40);
  // Two pixels in from the corners is well outside the box's outline, so these points show plain
  // background; a picture that was red all over would fail here.
  for (auto [x, y] : {std::pair{2, 2}, {kW - 3, 2}, {2, kH - 3}, {kW - 3, kH - 3}}) {
    Rgb c = At(img, x, y);
    EXPECT_EQ(Dominant(c), 2) << x << "," << y << ": " << c.r << " " << c.g << " " << c.b;
    EXPECT_GT(c.b, 200);
  }
}

TEST_F(RenderTest, LitShadersKeepThePaintHueUnderTheStudioLight) {
  struct Case {
    const char* shader;
    Color color;
    int channel;
  };
  // The three cases put the paint in a different channel, so a swap of channels in either shader's
  // path shows as a wrong index from Dominant.
  const Case cases[] = {
      {Shaders::kStandard, Color(0.8f, 0.05f, 0.05f), 0},
      {Shaders::kCarPaint, Color(0.05f, 0.6f, 0.05f), 1},
      {Shaders::kStandard, Color(0.05f, 0.05f, 0.8f), 2},
  };
  // Replaces the linear curve set by StartBackend. The curve and the lighting both alter the
  // values, so the checks below ask which channel leads by more than 40, not for exact colours.
  backend_->options().toneMapping = RenderOptions::ToneMapping::Filmic;
  for (const Case& c : cases) {
    // Clears the camera, box and sun of the case before; otherwise they would pile up in the
    // scene. The tone curve belongs to the backend's options and is set once, outside the loop.
    Player::Reset();
    Camera* cam = MakeCamera();
    cam->clearFlags = CameraClearFlags::Skybox;
    auto m = std::make_shared<Material>(c.shader);
    m->SetColor(c.color);
    m->SetFloat(MaterialProps::kRoughness, 0.6f);
    MakeBox({0, 0, 5}, m);
    GameObject* sun = GameObject::Create("Sun");
    auto* light = sun->AddComponent<Light>();
    light->type = LightType::Directional;
    light->intensity = 60000;
    light->shadows = LightShadows::Soft;
    sun->transform()->SetEulerAngles({50, 30, 0});
    Image img = Frame();
    if (std::getenv("DUMP")) WritePng(std::string("/tmp/lit_") + c.shader + std::to_string(c.channel) + ".png", img);
    Rgb centre = At(img, kW / 2, kH / 2);
    EXPECT_EQ(Dominant(centre), c.channel) << c.shader << ": " << centre.r << " " << centre.g << " " << centre.b;
    // Behind the box: the studio environment, not black.
    Rgb corner = At(img, 2, 2);
    // A sum above 90 means more than 30 per channel on average, which a black background cannot
    // reach.
    EXPECT_GT(corner.r + corner.g + corner.b, 90) << c.shader;
  }
}

TEST_F(RenderTest, LampsOfARoomShowOnceTheExposureOpensAndTheStudioLightFollowsItsStrength) {
  Camera* cam = MakeCamera();
  cam->clearFlags = CameraClearFlags::Skybox;
  auto grey = std::make_shared<Material>(Shaders::kStandard);
  grey->SetColor(Color(0.7f, 0.7f, 0.7f));
  grey->SetFloat(MaterialProps::kRoughness, 0.9f);
  MakeBox({0, 0, 5}, grey);
  // A lamp of a few hundred lux on the box's face, as rooms have them.
  GameObject* lamp = GameObject::Create("Lamp");
  // On the camera's axis, 1.5 units before the box's near face at z = 4, so the middle pixel looks
  // at the spot nearest to the lamp.
  lamp->transform()->SetPosition({0, 0, 2.5f});
  auto* light = lamp->AddComponent<Light>();
  light->type = LightType::Point;
  light->intensity = 2500;
  light->range = 10;
  // Without the studio light the lamp is the one source left, so the two readings below differ by
  // exposure alone.
  RenderSettings::ambientIntensity = 0;
  const int daylight = Luma(At(Frame(), kW / 2, kH / 2));
  // A lower exposure value gives a brighter picture: the same lamp has to rise from below 25 to
  // above 80.
  RenderSettings::exposure = 10.5f;
  const int indoor = Luma(At(Frame(), kW / 2, kH / 2));
  EXPECT_LT(daylight, 25);
  EXPECT_GT(indoor, 80);
  // The studio environment behind the box: gone at strength 0, back when it returns.
  RenderSettings::exposure = RenderSettings::kDaylightExposure;
  // This pixel looks past the box at the environment. Exposure is back at its daylight value for
  // both readings, so the change from dark to studio comes from ambientIntensity.
  const int dark = Luma(At(Frame(), 2, 2));
  RenderSettings::ambientIntensity = 1;
  const int studio = Luma(At(Frame(), 2, 2));
  EXPECT_LT(dark, 10);
  EXPECT_GT(studio, 40);
}

// A lamp without a range (0) lights as far as the scene reaches, as much as one whose range is
// generous; a short range ends before the wall. A spot of the same candela lights its axis as the
// point lamp does, from its first frame on.
TEST_F(RenderTest, LampsWithoutARangeReachTheWholeScene) {
  Camera* cam = MakeCamera();
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = Color(0, 0, 0, 1);
  auto grey = std::make_shared<Material>(Shaders::kStandard);
  grey->SetColor(Color(0.7f, 0.7f, 0.7f));
  grey->SetFloat(MaterialProps::kRoughness, 0.9f);
  MakeBox({0, 0, 5}, grey);
  RenderSettings::ambientIntensity = 0;
  RenderSettings::exposure = 10.5f;
  GameObject* lamp = GameObject::Create("Lamp");
  lamp->transform()->SetPosition({0, 0, 0.5f});  // 3.5 m before the box's face
  auto* light = lamp->AddComponent<Light>();
  light->intensity = 12000;
  light->spotAngle = 60;
  // Holds -1 until the point lamp has been measured; the spot's pass then compares itself with
  // that reading. The order of the types in the loop therefore matters.
  int pointLuma = -1;
  for (LightType type : {LightType::Point, LightType::Spot}) {
    SCOPED_TRACE(type == LightType::Point ? "point" : "spot");
    light->type = type;
    int luma[3];
    // No range, a generous one, and one of 1 that ends long before the face 3.5 away. The type and
    // range change on the same live light, and a single frame is taken after each change, with no
    // frames to settle.
    const float ranges[3] = {0.0f, 50.0f, 1.0f};
    for (int i = 0; i < 3; ++i) {
      light->range = ranges[i];
      luma[i] = Luma(At(Frame(), kW / 2, kH / 2));
    }
    EXPECT_GT(luma[0], 60);
    // The tolerance grows with brightness: a reading of 120 allows 120 / 8 + 2 = 17 levels of
    // difference.
    EXPECT_NEAR(luma[0], luma[1], luma[1] / 8 + 2);
    EXPECT_LT(luma[2], 10);
    if (pointLuma < 0) pointLuma = luma[1];
    else EXPECT_NEAR(luma[0], pointLuma, pointLuma / 8 + 2);
  }
}

TEST_F(RenderTest, MaterialChangesShowInTheNextFrame) {
  MakeCamera();
  auto shared = Flat(Color(1, 0, 0));
  MeshRenderer* left = MakeBox({-1.5f, 0, 5}, shared, Vector3::one());
  MakeBox({1.5f, 0, 5}, shared, Vector3::one());
  Image before = Frame();
  // The near faces stand at z = 4.5. If the 60 degrees span the picture's height, a unit there
  // covers about 23 pixels, so a box centred at 1.5 lies about 35 pixels from the middle and 33
  // falls well inside it.
  auto leftPixel = [&](const Image& img) { return At(img, kW / 2 - 33, kH / 2); };
  auto rightPixel = [&](const Image& img) { return At(img, kW / 2 + 33, kH / 2); };
  ASSERT_EQ(Dominant(leftPixel(before)), 0);
  ASSERT_EQ(Dominant(rightPixel(before)), 0);

  // The shared material: both boxes.
  shared->SetColor(Color(0, 1, 0));
  Image shared1 = Frame();
  EXPECT_EQ(Dominant(leftPixel(shared1)), 1);
  EXPECT_EQ(Dominant(rightPixel(shared1)), 1);

  // An instance material: only its own box.
  left->material()->SetColor(Color(1, 0, 0));
  Image instance = Frame();
  EXPECT_EQ(Dominant(leftPixel(instance)), 0);
  EXPECT_EQ(Dominant(rightPixel(instance)), 1);

  // A texture edit shows too: white texture times a white colour.
  auto tex = std::make_shared<Texture2D>(4, 4, false);
  tex->Fill(Color32{0, 0, 255, 255});
  tex->Apply();
  // The instance was red, and red times a blue texture would be black, which has no dominant
  // channel; white lets the texture's own colour through.
  left->material()->SetColor(Color::white());
  left->material()->SetMainTexture(tex);
  EXPECT_EQ(Dominant(leftPixel(Frame())), 2);
  // The same texture object is edited again and the material is left alone, so the new pixels must
  // reach the frame through the texture's own change.
  tex->Fill(Color32{0, 255, 0, 255});
  tex->Apply();
  EXPECT_EQ(Dominant(leftPixel(Frame())), 1);
}

TEST_F(RenderTest, CameraHandednessAndUpAxis) {
  MakeCamera(Color(0, 0, 0, 1));
  // Engine space is left-handed: +x is right of a camera looking along +z, +y is up.
  struct Case {
    Vector3 position;
    bool right, up;
  };
  // The sideways cases stand at y = 0 and the raised one at x = 0, so a case tests one axis; the
  // other axis is skipped below because its centroid would fall on the middle line.
  const Case cases[] = {{{1, 0, 5}, true, false}, {{-1, 0, 5}, false, false}, {{0, 1.2f, 5}, false, true}};
  for (const Case& c : cases) {
    GameObject* box = MakeBox(c.position, Flat(Color(1, 0, 0)), Vector3::one() * 0.5f)->gameObject();
    float cx = 0, cy = 0;
    ASSERT_TRUE(Centroid(Frame(), 0, cx, cy)) << ToString(c.position);
    if (c.position.x != 0) {
      EXPECT_EQ(cx > kW / 2.0f, c.right) << ToString(c.position) << " x " << cx;
    }
    // Image rows count downwards, so a box that is higher in the world has a smaller mean row.
    if (c.up) {
      EXPECT_LT(cy, kH / 2.0f) << ToString(c.position) << " row " << cy;
    }
    // Must go before the next box is made: red boxes at x = 1 and x = -1 together would have their
    // centroid near the middle column and tell nothing about the side.
    Object::DestroyImmediate(box);
  }
}

TEST_F(RenderTest, InactiveAndDestroyedObjectsLeaveTheFrameAndUnchangedFramesUploadNothing) {
  MakeCamera();
  MeshRenderer* mr = MakeBox({0, 0, 5}, Flat(Color(1, 0, 0)));
  Frame();
  // Plain auto copies the counters. A reference would follow the live ones, and the comparisons
  // after the second frame would check the values against themselves.
  auto stats = backend_->scene().stats();
  Frame();
  EXPECT_EQ(backend_->scene().stats().meshUploads, stats.meshUploads);
  EXPECT_EQ(backend_->scene().stats().materialUpdates, stats.materialUpdates);
  EXPECT_EQ(backend_->scene().stats().transformUpdates, stats.transformUpdates);

  mr->gameObject()->SetActive(false);
  EXPECT_EQ(Dominant(At(Frame(), kW / 2, kH / 2)), 2);
  // The count is read after a frame, since drawing is what brings the mirrored scene up to date.
  // Zero shows that the box was taken out and not merely drawn out of sight.
  EXPECT_EQ(backend_->scene().renderableCount(), 0u);
  mr->gameObject()->SetActive(true);
  EXPECT_EQ(Dominant(At(Frame(), kW / 2, kH / 2)), 0);
  // Moving it is mirrored.
  mr->transform()->SetPosition({0, 10, 5});
  EXPECT_EQ(Dominant(At(Frame(), kW / 2, kH / 2)), 2);
  // Back in the middle before it is destroyed: left at y = 10 it would be out of view anyway, and
  // the blue pixel below would prove nothing.
  mr->transform()->SetPosition({0, 0, 5});
  Object::DestroyImmediate(mr->gameObject());
  EXPECT_EQ(Dominant(At(Frame(), kW / 2, kH / 2)), 2);
  EXPECT_EQ(backend_->scene().renderableCount(), 0u);
}

TEST_F(RenderTest, ScreenshotHasTheConfiguredSize) {
  MakeCamera();
  MakeBox({0, 0, 5}, Flat(Color(1, 0, 0)));
  // A folder of this process: other test runs on the machine use the same temporary folder.
  auto dir = std::filesystem::temp_directory_path() / ("vellmora_render_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (auto [w, h] : {std::pair{kW, kH}, {200, 100}}) {
    // The resize must also reach Screen, which is checked before the picture is written. The
    // second size has another aspect ratio, so swapped or stale dimensions would show.
    backend_->Resize(w, h);
    EXPECT_EQ(Screen::width, w);
    EXPECT_EQ(Screen::height, h);
    std::string path = (dir / ("shot_" + std::to_string(w) + ".png")).string();
    ASSERT_TRUE(backend_->Screenshot(path));
    int iw = 0, ih = 0, n = 0;
    // The final 3 asks for three channels whatever the file holds, which the offset below relies
    // on; n receives the file's own channel count.
    unsigned char* px = stbi_load(path.c_str(), &iw, &ih, &n, 3);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(iw, w);
    EXPECT_EQ(ih, h);
    // Offset of the middle pixel in tightly packed rows: for 160 x 120 it is (60 * 160 + 80) * 3 =
    // 29040, the red byte.
    const unsigned char* c = px + (static_cast<size_t>(ih / 2) * iw + iw / 2) * 3;
    EXPECT_GT(c[0], 200);
    stbi_image_free(px);
  }
  // A folder that does not exist: refused, nothing written.
  EXPECT_FALSE(backend_->Screenshot((dir / "missing" / "shot.png").string()));
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
  std::filesystem::remove_all(dir);
}

TEST_F(RenderTest, PostRenderHookReadsTheFrameBack) {
  Camera* cam = MakeCamera();
  MakeBox({0, 0, 5}, Flat(Color(1, 0, 0)));
  auto shot = std::make_shared<Texture2D>(kW, kH, false);
  // Stays false both when the hook is not called and when ReadPixels fails, so the one assertion
  // after the step covers both.
  bool ran = false;
  // The hook captures locals by reference, so it may run only while this test does. It is called
  // during Player::Step, where the rendered frame can still be read.
  cam->postRender.Add([&](Camera*) { ran = shot->ReadPixels(Rect(0, 0, kW, kH), 0, 0); });
  Player::Step();
  ASSERT_TRUE(ran);
  // Dominant takes an Rgb, so the texture's Color32 is repacked channel by channel.
  EXPECT_EQ(Dominant(Rgb{shot->GetPixel32(kW / 2, kH / 2).r, shot->GetPixel32(kW / 2, kH / 2).g,
                         shot->GetPixel32(kW / 2, kH / 2).b}),
            0);
  Color32 corner = shot->GetPixel32(1, 1);
  EXPECT_GT(corner.b, 200);
}

TEST_F(RenderTest, InterfaceDrawsOverTheSceneWithText) {
  MakeCamera(Color(0, 0, 0, 1));
  Overlay& ui = backend_->overlay();
  ui.Begin();
  ui.FillRect(Rect(10, 10, 140, 40), Color::white());
  ui.DrawText({14, 46}, "Žluťoučký kůň", 24, Color::black());
  // The pushed alpha applies to what is drawn until PopAlpha: full red at one half over the black
  // background should read about 128.
  ui.PushAlpha(0.5f);
  ui.FillRect(Rect(10, 80, 20, 20), Color(1, 0, 0));
  ui.PopAlpha();
  ui.End();
  Image img = Frame();
  // Screen y counts from the bottom; image rows from the top.
  int white = 0, dark = 0;
  // The panel covers y from 10 to 50 counted from the bottom, which is rows 70 to 109 of the 120
  // in the image.
  for (int y = kH - 50; y < kH - 10; ++y)
    for (int x = 10; x < 150; ++x) {
      Rgb c = At(img, x, y);
      // Smoothed glyph edges between the two limits count as neither. More than half of the
      // panel's 140 * 40 pixels, that is over 2800, must stay white, which leaves room for the
      // letters.
      if (c.r > 200 && c.g > 200 && c.b > 200) ++white;
      if (c.r < 80 && c.g < 80 && c.b < 80) ++dark;
    }
  EXPECT_GT(white, 140 * 40 / 2);
  EXPECT_GT(dark, 100) << "text glyphs";
  // The middle of the half-transparent square, which spans x 10 to 30 and y 80 to 100 from the
  // bottom: y = 90 is row 30.
  Rgb half = At(img, 20, kH - 90);
  EXPECT_NEAR(half.r, 128, 40);
  // An empty Begin and End pair replaces the earlier drawing, which otherwise stays for later
  // frames. The pixel read next was inside the white panel and must be black background again.
  ui.Begin();
  ui.End();
  Rgb cleared = At(Frame(), 20, kH - 30);
  EXPECT_LT(cleared.r, 40);
}

}  // namespace
}  // namespace engine::desktop
