// Rendering data: instance materials and change versions, image decoding, camera conversions.
#include <gtest/gtest.h>

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "platform/core/GameObject.h"
#include "platform/core/Player.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"

namespace {

using namespace engine;

// The tests do not destroy the objects they create, so the player is reset on both sides of each
// one.
class Rendering : public ::testing::Test {
 protected:
  void SetUp() override { Player::Reset(); }
  void TearDown() override { Player::Reset(); }
};

// sharedMaterials() gives the slots as they are, while materials() first fills them with copies
// that belong to this renderer alone. Changing a copy must not reach other renderers that use the
// original.
TEST_F(Rendering, MaterialsMakesInstanceCopiesOnceAndLeavesSharedOnesAlone) {
  auto paint = std::make_shared<Material>(Shaders::kCarPaint);
  paint->name = "paint";
  paint->SetColor(Color::red());
  auto glass = std::make_shared<Material>(Shaders::kGlass);
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  auto* ra = a->AddComponent<MeshRenderer>();
  auto* rb = b->AddComponent<MeshRenderer>();
  ra->SetSharedMaterials({paint, glass});
  rb->SetSharedMaterials({paint, glass});

  // Taken after the slots are set, so the rise checked below comes from materials() alone.
  const uint64_t before = ra->version();
  const auto& mine = ra->materials();
  ASSERT_EQ(mine.size(), 2u);
  EXPECT_NE(mine[0], paint);
  EXPECT_EQ(mine[0]->name, "paint (Instance)");
  EXPECT_EQ(mine[0]->shader(), Shaders::kCarPaint);
  EXPECT_EQ(mine[0]->color(), Color::red());
  EXPECT_GT(ra->version(), before);
  auto first = mine[0];
  EXPECT_EQ(ra->materials()[0], first);  // made once
  // The copy has taken over the slot, so the shared list now returns it and no longer paint.
  EXPECT_EQ(ra->sharedMaterials()[0], first);

  first->SetColor(Color::blue());
  EXPECT_EQ(paint->color(), Color::red());
  EXPECT_EQ(rb->sharedMaterial(), paint);

  // A copy of the object shares the renderer's materials until it asks for its own.
  GameObject* c = Object::Instantiate(a);
  auto* rc = c->GetComponent<MeshRenderer>();
  EXPECT_EQ(rc->sharedMaterials()[0], first);
  // The material is already an instance, but it belongs to a's renderer, so rc has to make
  // another. That copy starts from the current blue and not from paint's red.
  EXPECT_NE(rc->materials()[0], first);
  EXPECT_EQ(rc->materials()[0]->color(), Color::blue());
}

TEST_F(Rendering, VersionsMoveOnEveryChangeAndOnlyThen) {
  Material m;
  uint64_t v = m.version();
  // Moves v up to the current version, so each check covers only the setter just before it. Any
  // rise will do; it need not be by one.
  auto bump = [&](const char* what) {
    EXPECT_GT(m.version(), v) << what;
    v = m.version();
  };
  m.SetColor(MaterialProps::kOverlayColor, Color::gray());
  bump("colour");
  m.SetFloat(MaterialProps::kMetallic, 0.5f);
  bump("float");
  m.SetInt(MaterialProps::kZWrite, 0);
  bump("int");
  m.SetVector(MaterialProps::kScreenW, {1, 2, 3, 4});
  bump("vector");
  auto tex = std::make_shared<Texture2D>(2, 2);
  m.SetTexture(MaterialProps::kMainTex, tex);
  bump("texture");
  m.SetRenderQueue(RenderQueue::kTransparent);
  bump("queue");
  (void)m.GetColor(MaterialProps::kOverlayColor);
  (void)m.GetFloat("_Missing");
  // Reads leave the version alone, even for a property the material does not have.
  EXPECT_EQ(m.version(), v);
  EXPECT_EQ(m.GetInt(MaterialProps::kZWrite), 0);
  EXPECT_EQ(m.GetColor("_Missing"), Color::white());
  EXPECT_EQ(m.mainTexture(), tex);

  // A renderer's version follows its slots, not what is inside the materials.
  GameObject* go = GameObject::Create("r");
  auto* r = go->AddComponent<MeshRenderer>();
  auto shared = std::make_shared<Material>();
  r->SetSharedMaterial(shared);
  const uint64_t rv = r->version();
  shared->SetColor(Color::green());
  // Code that watches only a renderer's version misses a change of colour, so the versions of its
  // materials have to be watched as well.
  EXPECT_EQ(r->version(), rv);
  r->SetEnabled(false);
  EXPECT_GT(r->version(), rv);

  const uint64_t tv = tex->version();
  // The rise is checked over the pair of calls, so the test does not settle which of the two
  // causes it.
  tex->SetPixel32(0, 0, {1, 2, 3, 4});
  tex->Apply();
  EXPECT_GT(tex->version(), tv);
}

TEST_F(Rendering, LoadImageDecodesPngAndTakesItsSize) {
  // 3 x 2 RGBA, red at the top-left corner.
  const uint8_t pixels[3 * 2 * 4] = {255, 0,  0,  255, 0,  255, 0,  255, 0,  0,   255, 255,
                                     10,  20, 30, 40,  50, 60,  70, 80,  90, 100, 110, 120};
  int len = 0;
  // The stride is 12 bytes: three pixels of four channels, with no padding between rows.
  unsigned char* png = stbi_write_png_to_mem(pixels, 3 * 4, 3, 2, 4, &len);
  ASSERT_NE(png, nullptr);
  std::vector<uint8_t> bytes(png, png + len);
  // The encoder allocated this block, so its own macro frees it; bytes holds a copy.
  STBIW_FREE(png);

  // Starts at a size unlike the picture's, so that a kept 8 x 8 would show.
  Texture2D t(8, 8);
  const uint64_t v = t.version();
  ASSERT_TRUE(t.LoadImage(bytes));
  EXPECT_EQ(t.width(), 3);
  EXPECT_EQ(t.height(), 2);
  EXPECT_GT(t.version(), v);
  EXPECT_EQ(t.GetPixel32(0, 0), (Color32{255, 0, 0, 255}));
  // Row 0 is the top row. Pixel (2, 1) starts at byte (1 * 3 + 2) * 4 = 20, which is the 90, and
  // its colours are not multiplied by the alpha of 120.
  EXPECT_EQ(t.GetPixel32(2, 1), (Color32{90, 100, 110, 120}));

  // Not an image (or a cut one): refused, the texture unchanged.
  for (std::vector<uint8_t> bad : {std::vector<uint8_t>{1, 2, 3},
                                   std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20), std::vector<uint8_t>{}}) {
    EXPECT_FALSE(t.LoadImage(bad));
    EXPECT_EQ(t.width(), 3);
  }
}

TEST_F(Rendering, CameraConversionsAreLeftHandedAndRoundTrip) {
  // Puts the centre of the screen at (640, 360), which the checks below count from.
  Screen::SetResolution(1280, 720, false);
  GameObject* go = GameObject::Create("cam");
  go->tag = "MainCamera";
  auto* cam = go->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), cam);

  // Looking along +z from the origin, +x is to the right of centre.
  Vector3 s = cam->WorldToScreenPoint({1, 0, 5});
  EXPECT_GT(s.x, 640);
  EXPECT_NEAR(s.y, 360, 1e-3f);
  // The z of a screen point is the distance along the view direction in world units, not a depth
  // between 0 and 1.
  EXPECT_NEAR(s.z, 5, 1e-4f);
  // With a vertical field of view of 60 degrees, the upper half of the view at distance 5 is 5 *
  // tan(30°), about 2.89 units, shown on 360 pixels. Two units up are then about 249 pixels above
  // the centre, since screen y grows upward.
  EXPECT_NEAR(cam->WorldToScreenPoint({0, 2, 5}).y - 360, 360 * 2 / (5 * std::tan(30 * Mathf::Deg2Rad)), 1e-2f);

  go->transform()->SetPosition({3, 1, -2});
  go->transform()->SetRotation(Quaternion::Euler(10, 35, 0));
  for (Vector3 p : {Vector3{3, 1, 10}, Vector3{8, -2, 4}, Vector3{0, 3, 6}}) {
    Vector3 screen = cam->WorldToScreenPoint(p);
    Ray ray = cam->ScreenPointToRay(screen);
    // Measured from the ray's own origin, which need not be the camera's position.
    Vector3 toP = (p - ray.origin).normalized();
    EXPECT_LT(Vector3::Distance(toP, ray.direction), 1e-4f);
    // The way back needs the distance kept in screen.z; x and y alone only fix a ray.
    EXPECT_LT(Vector3::Distance(cam->ScreenToWorldPoint(screen), p), 1e-3f);
  }
  Ray centre = cam->ViewportPointToRay({0.5f, 0.5f, 0});
  EXPECT_LT(Vector3::Distance(centre.direction, go->transform()->forward()), 1e-5f);

  // main() is the active, enabled camera tagged "MainCamera".
  GameObject* other = GameObject::Create("other");
  other->tag = "MainCamera";
  auto* second = other->AddComponent<Camera>();
  // A disabled component and an inactive object each take a camera out of the choice, and with
  // none left the result is null.
  cam->SetEnabled(false);
  EXPECT_EQ(Camera::main(), second);
  other->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  Screen::SetResolution(1080, 1920, false);
}

TEST_F(Rendering, RendererBoundsFollowTheTransformAndSubMeshesStayInRange) {
  auto mesh = std::make_shared<Mesh>();
  mesh->SetVertices({{-1, 0, 0}, {1, 0, 0}, {0, 2, 0}, {0, 0, 1}});
  // Each sub-mesh is a start and a count in the index list. The third asks for ten from position 5
  // of a list of six, so only the last index, 2, is left.
  mesh->SetIndices({0, 2, 1, 0, 3, 2}, {{0, 3}, {3, 3}, {5, 10}});
  EXPECT_EQ(mesh->GetIndices(1), (std::vector<uint32_t>{0, 3, 2}));
  EXPECT_EQ(mesh->GetIndices(2), (std::vector<uint32_t>{2}));  // clamped to the list
  EXPECT_TRUE(mesh->GetIndices(7).empty());
  // Vertex 1 belongs to the first triangle only, so its normal is that triangle's own and not a
  // blend with the second.
  mesh->RecalculateNormals();
  // Clockwise seen from -z: the first triangle's normal points at a viewer there.
  EXPECT_LT(mesh->normals()[1].z, 0);

  GameObject* go = GameObject::Create("m");
  go->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
  auto* r = go->AddComponent<MeshRenderer>();
  go->transform()->SetPosition({10, 0, 0});
  go->transform()->SetLocalScale({2, 2, 2});
  Bounds b = r->bounds();
  // The vertices span x -1 to 1, y 0 to 2 and z 0 to 1. Doubled and then moved by 10 along x, they
  // span 8 to 12, 0 to 4 and 0 to 2.
  EXPECT_LT(Vector3::Distance(b.min(), {8, 0, 0}), 1e-4f);
  EXPECT_LT(Vector3::Distance(b.max(), {12, 4, 2}), 1e-4f);
}

}  // namespace
