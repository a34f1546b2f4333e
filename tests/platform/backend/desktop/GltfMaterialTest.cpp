// Material features of files from any exporter, drawn offscreen on a unit quad facing the camera:
// emissive, occlusion and metallic-roughness maps, the alpha mask, both wrap modes and the filter
// of each texture's sampler, vertex colours, the second texture coordinates and texture transforms
// (also over quantized coordinates).
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/bundle/AssetBundle.h"
#include "platform/core/GameObject.h"
#include "platform/core/Player.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "tests/platform/backend/desktop/GltfQuad.h"
#include "tests/platform/backend/desktop/RenderFixture.h"
#include "tests/platform/bundle/GlbBuilder.h"

namespace engine::desktop {
namespace {

using namespace rendertest;
using glbtest::Glb;
using gltfquad::kBlue;
using gltfquad::kGreen;
using gltfquad::kHole;
using gltfquad::kRed;
using gltfquad::Png;
using gltfquad::Px;
using gltfquad::Quad;
using nlohmann::json;

constexpr int kW = 160;
constexpr int kH = 120;
constexpr float kDistance = 3.0f;
constexpr float kFov = 60.0f;

// Nearest texels, no levels: pixel tests see the texels themselves.
json Nearest(int wrapS = 10497, int wrapT = 10497) {
  return {{"magFilter", 9728}, {"minFilter", 9728}, {"wrapS", wrapS}, {"wrapT", wrapT}};
}

// A material that only glows, so the picture does not depend on the light.
json Glowing(int texture, json textureInfo = json::object()) {
  textureInfo["index"] = texture;
  return {{"pbrMetallicRoughness", {{"baseColorFactor", {0, 0, 0, 1}}, {"metallicFactor", 0}, {"roughnessFactor", 1}}},
          {"emissiveFactor", {1, 1, 1}},
          {"emissiveTexture", textureInfo},
          {"extensions", {{"KHR_materials_emissive_strength", {{"emissiveStrength", 8}}}}}};
}

class GltfMaterialTest : public OffscreenTest {
 protected:
  void SetUp() override { VELLMORA_REQUIRE_BACKEND(StartBackend(kW, kH)); }
  void TearDown() override {
    AssetBundle::UnloadAllAssetBundles(true);
    Player::Reset();
  }

  // The file's quad node placed kDistance in front of a camera, over a dark grey background.
  Image Show(Glb& g, int material, json primitive, bool sun = false) {
    primitive["material"] = material;
    g.Use("KHR_materials_emissive_strength");
    g.Scene({g.Node({{"name", "quad"}, {"mesh", g.Mesh(primitive)}})});
    AssetBundle* bundle = AssetBundle::LoadFromMemory(g.Bytes(), "quad.glb");
    EXPECT_TRUE(bundle->isValid()) << bundle->error();
    GameObject* quad = bundle->InstantiateMain();
    EXPECT_NE(quad, nullptr);
    if (quad) quad->transform()->SetPosition({0, 0, kDistance});
    Camera* cam = SolidCamera(Color(0.1f, 0.1f, 0.1f));
    cam->fieldOfView = kFov;
    if (sun) {
      GameObject* go = GameObject::Create("Sun");
      auto* light = go->AddComponent<Light>();
      light->type = LightType::Directional;
      light->intensity = 60000;
      go->transform()->SetEulerAngles({10, 10, 0});
    }
    Image img = Frame();
    Dump(img, ::testing::UnitTest::GetInstance()->current_test_info()->name());
    return img;
  }

  // The pixel showing the quad's point at texture coordinates (u, v) of a quad spanning 0..span.
  static Rgb AtUv(const Image& img, float u, float v, float span = 1) {
    const float x = u / span * 2 - 1, y = 1 - v / span * 2;
    const float perUnit = (kH / 2.0f) / (kDistance * std::tan(kFov * 0.5f * 3.14159265f / 180));
    return At(img, static_cast<int>(kW / 2 + x * perUnit), static_cast<int>(kH / 2 - y * perUnit));
  }
};

TEST_F(GltfMaterialTest, EmissiveMapShowsItsPatternAndOcclusionDarkensOnlyWhereItSays) {
  {
    Glb g;
    const int tex = g.Texture(g.Image(Png(2, 1, {kRed, kBlue})), g.Sampler(Nearest()));
    Image img = Show(g, g.Material(Glowing(tex)), Quad(g));
    EXPECT_EQ(Dominant(AtUv(img, 0.25f, 0.5f)), 0);
    EXPECT_EQ(Dominant(AtUv(img, 0.75f, 0.5f)), 2);
  }
  Player::Reset();
  AssetBundle::UnloadAllAssetBundles(true);
  {
    // White under the studio's ambient light; the left half fully occluded.
    Glb g;
    const int tex = g.Texture(g.Image(Png(2, 1, {{0, 0, 0, 255}, {255, 255, 255, 255}})), g.Sampler(Nearest()));
    const int mat = g.Material({{"pbrMetallicRoughness", {{"metallicFactor", 0}, {"roughnessFactor", 1}}},
                                {"occlusionTexture", {{"index", tex}}}});
    Image img = Show(g, mat, Quad(g));
    const int occluded = Luma(AtUv(img, 0.25f, 0.5f)), open = Luma(AtUv(img, 0.75f, 0.5f));
    EXPECT_LT(occluded * 2, open) << occluded << " vs " << open;
  }
  Player::Reset();
  AssetBundle::UnloadAllAssetBundles(true);
  {
    // White under the sun; roughness in green, metalness in blue: rough plastic on the left,
    // polished metal on the right.
    Glb g;
    const int tex = g.Texture(g.Image(Png(2, 1, {{0, 255, 0, 255}, {0, 0, 255, 255}})), g.Sampler(Nearest()));
    const int mat = g.Material({{"pbrMetallicRoughness",
                                 {{"metallicFactor", 1}, {"roughnessFactor", 1}, {"metallicRoughnessTexture", {{"index", tex}}}}}});
    Image img = Show(g, mat, Quad(g), true);
    const int plastic = Luma(AtUv(img, 0.25f, 0.5f)), metal = Luma(AtUv(img, 0.75f, 0.5f));
    EXPECT_GT(std::abs(plastic - metal), 20) << "the map makes the halves differ: " << plastic << " vs " << metal;
  }
}

TEST_F(GltfMaterialTest, MaskedMaterialHasHolesBelowItsCutoffAndOpaqueOneNone) {
  for (const char* mode : {"MASK", "OPAQUE"}) {
    Player::Reset();
    AssetBundle::UnloadAllAssetBundles(true);
    Glb g;
    // Left texel transparent, right texel opaque: a leaf with a hole.
    const int tex = g.Texture(g.Image(Png(2, 1, {kHole, kRed})), g.Sampler(Nearest()));
    const int mat =
        g.Material({{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", tex}}}, {"metallicFactor", 0}}},
                    {"alphaMode", mode},
                    {"alphaCutoff", 0.5}});
    Image img = Show(g, mat, Quad(g), true);
    const Rgb hole = AtUv(img, 0.25f, 0.5f), leaf = AtUv(img, 0.75f, 0.5f);
    EXPECT_EQ(Dominant(leaf), 0) << mode;
    if (std::string(mode) == "MASK") {
      EXPECT_LT(std::abs(hole.r - hole.g) + std::abs(hole.g - hole.b), 12) << "background through the hole";
    } else {
      EXPECT_EQ(Dominant(hole), 0) << "opaque ignores alpha";
    }
  }
}

TEST_F(GltfMaterialTest, EachSamplerWrapsBothDirectionsAsItSays) {
  // A 2x2 checker (red where column equals row) over a quad whose coordinates run 0..2.
  constexpr int kRepeat = 10497, kClamp = 33071, kMirror = 33648;
  auto wrap = [](int mode, float t) {
    if (mode == kClamp) return std::min(t, 0.99f);
    if (mode == kMirror) return t > 1 ? 2 - t : t;
    return t - std::floor(t);
  };
  const int cases[][2] = {{kRepeat, kClamp}, {kClamp, kMirror}, {kMirror, kRepeat}};
  for (const auto& c : cases) {
    Player::Reset();
    AssetBundle::UnloadAllAssetBundles(true);
    Glb g;
    const int tex = g.Texture(g.Image(Png(2, 2, {kRed, kGreen, kGreen, kRed})), g.Sampler(Nearest(c[0], c[1])));
    Image img = Show(g, g.Material(Glowing(tex)), Quad(g, 2));
    for (auto [u, v] : {std::pair{1.25f, 0.25f}, {1.75f, 0.25f}, {0.25f, 1.25f}, {0.25f, 1.75f}}) {
      const int col = wrap(c[0], u) < 0.5f ? 0 : 1, row = wrap(c[1], v) < 0.5f ? 0 : 1;
      EXPECT_EQ(Dominant(AtUv(img, u, v, 2)), col == row ? 0 : 1)
          << "wrap " << c[0] << "/" << c[1] << " at " << u << "," << v;
    }
  }
}

TEST_F(GltfMaterialTest, EachTextureMagnifiesItsImageWithItsOwnSamplersFilter) {
  // One red|green image behind two textures: the first (which no drawn material uses) samples it
  // nearest, the quad's own texture as its sampler says. Linear filtering blends the two texels
  // near the middle; nearest keeps them apart.
  for (const int filter : {9729, 9728}) {
    Player::Reset();
    AssetBundle::UnloadAllAssetBundles(true);
    Glb g;
    const int image = g.Image(Png(2, 1, {kRed, kGreen}));
    const int first = g.Texture(image, g.Sampler(Nearest()));
    g.Material(Glowing(first));
    const int own = g.Texture(image, g.Sampler({{"magFilter", filter}, {"minFilter", filter}}));
    Image img = Show(g, g.Material(Glowing(own)), Quad(g));
    const Rgb nearMiddle = AtUv(img, 0.4f, 0.5f);
    if (filter == 9729) {
      EXPECT_GT(nearMiddle.g, 60) << "linear: green blends into the red texel near the middle";
    } else {
      EXPECT_LT(nearMiddle.g, 30) << "nearest: the red texel stays red up to the middle";
    }
    EXPECT_GT(nearMiddle.r, 100) << filter;
  }
}

TEST_F(GltfMaterialTest, VertexColoursTintTheSurface) {
  struct Case {
    const char* what;
    bool bytes;
  };
  for (const Case& c : {Case{"float rgb", false}, Case{"normalised byte rgba", true}}) {
    Player::Reset();
    AssetBundle::UnloadAllAssetBundles(true);
    Glb g;
    // Red on the left corners, blue on the right ones.
    int colours;
    if (c.bytes) {
      colours = g.Data(std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255, 255, 0, 0, 255},
                       glbtest::kUByte, "VEC4", 4, true);
    } else {
      colours = g.Data(std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0}, glbtest::kFloat, "VEC3", 3);
    }
    const int mat = g.Material({{"pbrMetallicRoughness", {{"metallicFactor", 0}}}});
    Image img = Show(g, mat, Quad(g, 1, {{"COLOR_0", colours}}), true);
    EXPECT_EQ(Dominant(AtUv(img, 0.1f, 0.5f)), 0) << c.what;
    EXPECT_EQ(Dominant(AtUv(img, 0.9f, 0.5f)), 2) << c.what;
  }
}

TEST_F(GltfMaterialTest, TextureTransformAndSecondCoordinatesMoveTheImage) {
  struct Case {
    const char* what;
    json info;     // texture info beyond the index
    bool lit;      // on the base colour (lit) rather than the emissive map
    bool swapped;  // red|green shows as green|red
    bool quantized = false;  // coordinates stored as whole numbers three times too large
  };
  const json shift = {{"KHR_texture_transform", {{"offset", {0.5, 0}}}}};
  const json turn = {{"KHR_texture_transform", {{"rotation", 3.14159265}, {"offset", {1, 1}}}}};
  const Case cases[] = {
      {"as given", json::object(), false, false},
      {"emissive offset", {{"extensions", shift}}, false, true},
      {"base offset", {{"extensions", shift}}, true, true},
      {"half turn about the centre", {{"extensions", turn}}, false, true},
      {"second coordinates", {{"texCoord", 1}}, false, true},
      // Quantized files scale their integer coordinates back by the transform.
      {"quantized coordinates scaled back",
       {{"extensions", {{"KHR_texture_transform", {{"scale", {1.0 / 3, 1.0 / 3}}}}}}},
       false,
       false,
       true},
  };
  for (const Case& c : cases) {
    Player::Reset();
    AssetBundle::UnloadAllAssetBundles(true);
    Glb g;
    g.Use("KHR_texture_transform");
    const int tex = g.Texture(g.Image(Png(2, 1, {kRed, kGreen})), g.Sampler(Nearest()));
    json mat;
    if (c.lit) {
      json info = c.info;
      info["index"] = tex;
      mat = {{"pbrMetallicRoughness", {{"baseColorTexture", info}, {"metallicFactor", 0}}}};
    } else {
      mat = Glowing(tex, c.info);
    }
    // The second set runs the other way across.
    const int uv1 = g.Vec2({1, 1, 0, 1, 0, 0, 1, 0});
    json extra = {{"TEXCOORD_1", uv1}};
    if (c.quantized) {
      g.Use("KHR_mesh_quantization", true);
      extra["TEXCOORD_0"] = g.Data(std::vector<uint16_t>{0, 3, 3, 3, 3, 0, 0, 0}, glbtest::kUShort, "VEC2", 2);
    }
    Image img = Show(g, g.Material(mat), Quad(g, 1, extra), c.lit);
    EXPECT_EQ(Dominant(AtUv(img, 0.25f, 0.5f)), c.swapped ? 1 : 0) << c.what;
    EXPECT_EQ(Dominant(AtUv(img, 0.75f, 0.5f)), c.swapped ? 0 : 1) << c.what;
  }
}

}  // namespace
}  // namespace engine::desktop

namespace engine::desktop {
namespace {

TEST_F(GltfMaterialTest, NormalMapsLightTheSameSideWithGivenAndWithGeneratedTangents) {
  // Three quads side by side under a sun from above: a normal map tilted towards the image's top
  // with the file's tangents, the same map with tangents left to the reader, and a flat map.
  Glb g;
  const int tilted = g.Texture(g.Image(Png(1, 1, {{128, 204, 230, 255}})));
  const int flat = g.Texture(g.Image(Png(1, 1, {{128, 128, 255, 255}})));
  const int tangents = g.Vec4({1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1});
  std::vector<int> nodes;
  const std::pair<int, bool> quads[] = {{tilted, true}, {tilted, false}, {flat, true}};
  for (int i = 0; i < 3; ++i) {
    json prim = Quad(g, 1, quads[i].second ? json{{"TANGENT", tangents}} : json::object());
    prim["material"] = g.Material({{"pbrMetallicRoughness", {{"metallicFactor", 0}, {"roughnessFactor", 1}}},
                                   {"normalTexture", {{"index", quads[i].first}}}});
    nodes.push_back(g.Node({{"mesh", g.Mesh(prim)}, {"translation", {(i - 1) * 2.2, 0, 0}}}));
  }
  g.Scene({g.Node({{"name", "row"}, {"children", nodes}})});
  AssetBundle* bundle = AssetBundle::LoadFromMemory(g.Bytes(), "tangents.glb");
  ASSERT_TRUE(bundle->isValid()) << bundle->error();
  GameObject* row = bundle->InstantiateMain();
  ASSERT_NE(row, nullptr);
  row->transform()->SetPosition({0, 0, 6});
  SolidCamera(Color(0.1f, 0.1f, 0.1f))->fieldOfView = kFov;
  GameObject* go = GameObject::Create("Sun");
  auto* light = go->AddComponent<Light>();
  light->type = LightType::Directional;
  light->intensity = 60000;
  go->transform()->SetEulerAngles({60, 0, 0});
  Image img = Frame();
  Dump(img, "tangents");
  const float perUnit = (kH / 2.0f) / (6 * std::tan(kFov * 0.5f * 3.14159265f / 180));
  auto luma = [&](int i) { return Luma(At(img, static_cast<int>(kW / 2 + (i - 1) * 2.2f * perUnit), kH / 2)); };
  EXPECT_GT(luma(0), luma(2) + 15) << "the tilt towards the sun brightens the surface";
  EXPECT_NEAR(luma(1), luma(0), 8) << "generated tangents light the same side as the file's";
}

}  // namespace
}  // namespace engine::desktop
