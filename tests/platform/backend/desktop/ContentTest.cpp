// Generated content rendered offscreen: cars show their paint over the studio environment and
// take a new paint in the next frame, and lit surfaces stay free of stripes (shadow acne or
// surfaces fighting for depth), from the side and from the preview's view from above.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/backend/desktop/Preview.h"
#include "platform/backend/desktop/Primitives.h"
#include "platform/backend/desktop/SceneRenderer.h"
#include "platform/bundle/AssetBundle.h"
#include "platform/core/GameObject.h"
#include "platform/core/Player.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"
#include "tests/platform/backend/desktop/RenderFixture.h"
#include "tests/support/DemoContent.h"

namespace engine::desktop {
namespace {

using namespace rendertest;

constexpr int kW = 320;
constexpr int kH = 240;

class ContentTest : public OffscreenTest {
 protected:
  void SetUp() override { VELLMORA_REQUIRE_BACKEND(StartBackend(kW, kH, false)); }
  void TearDown() override {
    AssetBundle::UnloadAllAssetBundles(true);
    Player::Reset();
  }

  // Share of the pixels in a centred square of the given half size whose hue is near `hue`.
  static float HueShare(const Image& img, int half, float hue) {
    int near = 0, n = 0;
    for (int y = kH / 2 - half; y < kH / 2 + half; ++y)
      for (int x = kW / 2 - half; x < kW / 2 + half; ++x) {
        Rgb c = At(img, x, y);
        float h = 0, s = 0;
        HueSat(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, h, s);
        near += s > 0.25f && HueDistance(h, hue) < 30;
        ++n;
      }
    return static_cast<float>(near) / static_cast<float>(n);
  }

  static float HueOf(const Color& c) {
    float h = 0, s = 0;
    HueSat(c.r, c.g, c.b, h, s);
    return h;
  }
  static float SatOf(const Color& c) {
    float h = 0, s = 0;
    HueSat(c.r, c.g, c.b, h, s);
    return s;
  }

  static void ExpectNoStripes(const Image& img, const std::string& what) {
    int windows = 0;
    const int striped = StripedWindows(img, kW / 8, kH / 8, kW * 7 / 8, kH * 7 / 8, &windows);
    EXPECT_LT(striped, windows / 500 + 1) << what << ": " << striped << " striped windows of " << windows;
  }
};

MeshRenderer* FindRenderer(GameObject* root, const std::string& name) {
  for (MeshRenderer* mr : root->GetComponentsInChildren<MeshRenderer>(true))
    if (mr->gameObject()->name == name) return mr;
  return nullptr;
}

TEST_F(ContentTest, GeneratedCarsShowTheirPaintOverTheEnvironmentAndTakeARepaintInTheNextFrame) {
  for (const char* file : {"car_skoda_octavia.glb", "car_hyundai_tucson.glb", "car_skoda_fabia.glb"}) {
    SCOPED_TRACE(file);
    Player::Reset();
    AssetBundle::UnloadAllAssetBundles(true);
    const auto path = testsupport::DemoBundle(file);
    ASSERT_FALSE(path.empty()) << "vellmora-contentgen wrote no " << file;
    AssetBundle* bundle = AssetBundle::LoadFromFile(path.string());
    ASSERT_TRUE(bundle->isValid()) << bundle->error();
    GameObject* car = bundle->InstantiateMain();
    ASSERT_NE(car, nullptr);
    Player::Step();
    MeshRenderer* body = FindRenderer(car, "Body");
    ASSERT_NE(body, nullptr);
    ASSERT_FALSE(body->sharedMaterials().empty());
    const Color paint = body->sharedMaterials()[0]->GetColor(MaterialProps::kColor);
    ASSERT_GT(SatOf(paint), 0.5f) << "a car with a saturated paint";

    // From the side: the doors fill the middle of the picture.
    PreviewStage stage = StagePreview(true, 90.0f, 8.0f);
    stage.camera->clearFlags = CameraClearFlags::Skybox;
    Transform* eye = stage.camera->transform();
    const Vector3 doors = stage.target - Vector3(0, stage.radius * 0.15f, 0);
    eye->SetPosition(doors - eye->forward() * stage.distance * 0.6f);
    Image side = Frame();
    Dump(side, std::string("car_side_") + file);
    EXPECT_GT(HueShare(side, 12, HueOf(paint)), 0.7f) << "paint hue " << HueOf(paint);
    for (auto [x, y] : {std::pair{2, 2}, {kW - 3, 2}}) {
      Rgb c = At(side, x, y);
      EXPECT_GT(Luma(c), 60) << "the studio environment behind the car at " << x << "," << y;
    }
    ExpectNoStripes(side, "side view");

    // A paint job of another hue from the same bundle, swapped in: the next frame shows it.
    std::shared_ptr<Material> other;
    for (const auto& m : bundle->materials()) {
      if (m->name.find("paint") == std::string::npos || !m->HasProperty(MaterialProps::kColor)) continue;
      const Color c = m->GetColor(MaterialProps::kColor);
      if (SatOf(c) > 0.5f && HueDistance(HueOf(c), HueOf(paint)) > 90) {
        other = m;
        break;
      }
    }
    ASSERT_NE(other, nullptr);
    auto mats = body->sharedMaterials();
    mats[0] = other;
    body->SetSharedMaterials(mats);
    Image repainted = Frame();
    const float newHue = HueOf(other->GetColor(MaterialProps::kColor));
    EXPECT_GT(HueShare(repainted, 12, newHue), 0.7f) << "new paint hue " << newHue;
    EXPECT_LT(HueShare(repainted, 12, HueOf(paint)), 0.1f);

    // The preview's view from above, into the cabin through the glass.
    for (GameObject* go : {stage.camera->gameObject(), stage.sun->gameObject(), stage.floor})
      Object::DestroyImmediate(go);
    StagePreview(true).camera->clearFlags = CameraClearFlags::Skybox;
    Image above = Frame();
    Dump(above, std::string("car_above_") + file);
    ExpectNoStripes(above, "view from above");
  }
}

TEST_F(ContentTest, ALowSunShadowsTheFloorUnderABoxWithoutStripesOnLitSurfaces) {
  auto grey = std::make_shared<Material>(Shaders::kStandard);
  grey->SetColor(Color(0.5f, 0.5f, 0.5f));
  grey->SetFloat(MaterialProps::kRoughness, 0.9f);
  GameObject* floor = GameObject::Create("Floor");
  floor->AddComponent<MeshFilter>()->SetSharedMesh(MakePlane(60.0f));
  floor->AddComponent<MeshRenderer>()->SetSharedMaterial(grey);
  GameObject* box = GameObject::Create("Box");
  box->transform()->SetPosition({0, 1.0f, 6});
  box->AddComponent<MeshFilter>()->SetSharedMesh(MakeBox({2, 2, 2}));
  box->AddComponent<MeshRenderer>()->SetSharedMaterial(grey);
  // A camera with a far plane a showroom sets, looking down at the floor; the sun low and from
  // the left, so the box's shadow falls to the right on the floor.
  GameObject* camGo = GameObject::Create("Camera");
  auto* cam = camGo->AddComponent<Camera>();
  cam->farClipPlane = 1000;
  cam->nearClipPlane = 0.1f;
  camGo->transform()->SetPosition({0, 4, -2});
  camGo->transform()->SetEulerAngles({25, 0, 0});
  GameObject* sunGo = GameObject::Create("Sun");
  auto* sun = sunGo->AddComponent<Light>();
  sun->type = LightType::Directional;
  sun->intensity = 100000;
  sun->shadows = LightShadows::Soft;
  sunGo->transform()->SetEulerAngles({25, 90, 0});

  Image img = Frame();
  Dump(img, "low_sun");
  backend_->options().shadows = false;
  Image unshadowed = Frame();
  // Floor right of the box falls in its shadow; floor left of it is open.
  auto floorLuma = [&](const Image& frame, Vector3 world) {
    Vector3 p = cam->WorldToScreenPoint(world);
    return Luma(At(frame, static_cast<int>(p.x), kH - 1 - static_cast<int>(p.y)));
  };
  const Vector3 shadowed{2.5f, 0, 6}, open{-2.5f, 0, 6};
  EXPECT_LT(floorLuma(img, shadowed), floorLuma(unshadowed, shadowed) - 12)
      << "shadowed " << floorLuma(img, shadowed) << ", lit " << floorLuma(unshadowed, shadowed);
  EXPECT_NEAR(floorLuma(img, open), floorLuma(unshadowed, open), 3);
  int windows = 0;
  const int striped = StripedWindows(img, 0, 0, kW, kH, &windows);
  EXPECT_LT(striped, windows / 500 + 1) << striped << " striped windows of " << windows;
}

}  // namespace
}  // namespace engine::desktop
