// The preview's stage: content of any real size fills the picture, and a flat model lying on the
// floor is drawn whole rather than fighting the floor for depth.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/backend/desktop/Preview.h"
#include "platform/backend/desktop/Primitives.h"
#include "platform/core/GameObject.h"
#include "platform/core/Player.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "tests/platform/backend/desktop/RenderFixture.h"

namespace engine::desktop {
namespace {

using namespace rendertest;

constexpr int kW = 160;
constexpr int kH = 120;

class PreviewStageTest : public OffscreenTest {
 protected:
  void SetUp() override { VELLMORA_REQUIRE_BACKEND(StartBackend(kW, kH)); }
  void TearDown() override { Player::Reset(); }

  static void Place(std::shared_ptr<Mesh> mesh, Vector3 at, Color colour, bool lit) {
    GameObject* go = GameObject::Create("Model");
    go->transform()->SetPosition(at);
    go->AddComponent<MeshFilter>()->SetSharedMesh(std::move(mesh));
    auto m = std::make_shared<Material>(lit ? Shaders::kStandard : Shaders::kUnlit);
    m->SetColor(colour);
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
  }
  static float RedShare(const Image& img) {
    int red = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) red += Dominant(At(img, x, y)) == 0;
    return static_cast<float>(red) / static_cast<float>(img.width * img.height);
  }
};

TEST_F(PreviewStageTest, ContentFromMillimetresToABuildingFillsThePicture) {
  for (float size : {0.005f, 0.07f, 1.0f, 60.0f}) {
    Player::Reset();
    Place(MakeBox(Vector3::one() * size), {3 * size, size * 0.5f, -2 * size}, Color(1, 0, 0), false);
    Player::Step();
    StagePreview(true);
    Image img = Frame();
    Dump(img, "preview_" + std::to_string(size));
    const float share = RedShare(img);
    EXPECT_GT(share, 0.08f) << "a box of " << size << " m";
    EXPECT_LT(share, 0.9f) << "a box of " << size << " m";
  }
}

TEST_F(PreviewStageTest, FlatModelOnTheFloorIsDrawnWhole) {
  // A red mat with no height lies exactly where the floor goes, seen from the preview's view above.
  Place(MakePlane(2.0f), {0, 0, 0}, Color(0.8f, 0.05f, 0.05f), true);
  Player::Step();
  StagePreview(true, 30.0f, 35.0f);
  Image img = Frame();
  Dump(img, "preview_flat");
  int red = 0, n = 0;
  for (int y = kH / 2 - 8; y < kH / 2 + 8; ++y)
    for (int x = kW / 2 - 8; x < kW / 2 + 8; ++x, ++n) red += Dominant(At(img, x, y)) == 0;
  EXPECT_EQ(red, n) << "the floor shows through the mat";
}

}  // namespace
}  // namespace engine::desktop
