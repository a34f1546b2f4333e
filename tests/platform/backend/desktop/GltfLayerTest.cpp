// The layers of files from any exporter drawn offscreen: light through glass (thin and solid),
// clear-coat and sheen maps on opaque and cut-out surfaces, each map with its own transform,
// cut-out shadows of masked surfaces, sunlight through glass, instanced copies and morph target
// weights.
#include <gtest/gtest.h>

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

namespace engine::desktop {
namespace {

using namespace rendertest;
using glbtest::Glb;
using gltfquad::Png;
using gltfquad::Px;
using gltfquad::Quad;
using nlohmann::json;

constexpr int kW = 160;
constexpr int kH = 120;
constexpr float kFov = 60.0f;

const Px kBlack{0, 0, 0, 255}, kWhite{255, 255, 255, 255}, kClear{255, 255, 255, 0};

json Nearest() { return {{"magFilter", 9728}, {"minFilter", 9728}}; }

// A surface that only glows in the colour, so what lies behind glass does not depend on the light.
json Glow(std::vector<double> rgb) {
  return {{"pbrMetallicRoughness", {{"baseColorFactor", {0, 0, 0, 1}}, {"metallicFactor", 0}}},
          {"emissiveFactor", rgb},
          {"extensions", {{"KHR_materials_emissive_strength", {{"emissiveStrength", 8}}}}}};
}

class GltfLayerTest : public OffscreenTest {
 protected:
  void SetUp() override { VELLMORA_REQUIRE_BACKEND(StartBackend(kW, kH)); }
  void TearDown() override {
    AssetBundle::UnloadAllAssetBundles(true);
    Player::Reset();
  }

  // The file's root (its nodes) `distance` in front of a camera over a dark grey background, with
  // a sun turned by `sun` (degrees) when given.
  Image Show(Glb& g, std::vector<int> nodes, float distance, const Vector3* sun, LightShadows shadows,
             const std::string& name, float lux = 60000) {
    Player::Reset();
    AssetBundle::UnloadAllAssetBundles(true);
    g.Use("KHR_materials_emissive_strength");
    g.Scene({g.Node({{"name", "root"}, {"children", nodes}})});
    AssetBundle* bundle = AssetBundle::LoadFromMemory(g.Bytes(), name + ".glb");
    EXPECT_TRUE(bundle->isValid()) << bundle->error();
    GameObject* root = bundle->InstantiateMain();
    EXPECT_NE(root, nullptr);
    if (root) root->transform()->SetPosition({0, 0, distance});
    SolidCamera(Color(0.1f, 0.1f, 0.1f))->fieldOfView = kFov;
    if (sun) {
      GameObject* go = GameObject::Create("Sun");
      auto* light = go->AddComponent<Light>();
      light->type = LightType::Directional;
      light->intensity = lux;
      light->shadows = shadows;
      go->transform()->SetEulerAngles(*sun);
    }
    Image img = Frame();
    Dump(img, name);
    return img;
  }

  // The pixel showing the file's point (x, y) at `depth` in front of the camera.
  static Rgb AtPoint(const Image& img, float x, float y, float depth) {
    const float perUnit = (kH / 2.0f) / (depth * std::tan(kFov * 0.5f * 3.14159265f / 180));
    return At(img, static_cast<int>(kW / 2 + x * perUnit), static_cast<int>(kH / 2 - y * perUnit));
  }
};

TEST_F(GltfLayerTest, GlassShowsWhatLiesBehindItTintedAndSolidGlassAbsorbsAlongItsThickness) {
  // A red glowing wall one unit behind a pane; the pane as each case makes it.
  struct Case {
    const char* what;
    json extensions;
  };
  const json thin = {{"KHR_materials_transmission", {{"transmissionFactor", 1}}}};
  // Solid panes half a unit thick, whose light turns red or blue within a tenth of a unit.
  auto solid = [&](std::vector<double> tint) {
    json s = thin;
    s["KHR_materials_volume"] = {{"thicknessFactor", 0.5}, {"attenuationColor", tint}, {"attenuationDistance", 0.1}};
    return s;
  };
  const Case cases[] = {{"opaque", json::object()},
                        {"thin glass", thin},
                        {"solid red glass", solid({1, 0.1, 0.1})},
                        {"solid blue glass", solid({0.1, 0.1, 1})}};
  int seen[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    Glb g;
    g.Use("KHR_materials_transmission");
    g.Use("KHR_materials_volume");
    json pane = {
        {"pbrMetallicRoughness", {{"baseColorFactor", {1, 1, 1, 1}}, {"metallicFactor", 0}, {"roughnessFactor", 0}}}};
    if (!cases[i].extensions.empty()) pane["extensions"] = cases[i].extensions;
    json glass = Quad(g), wall = Quad(g);
    glass["material"] = g.Material(pane);
    wall["material"] = g.Material(Glow({1, 0, 0}));
    const int paneNode = g.Node({{"name", "pane"}, {"mesh", g.Mesh(glass)}});
    const int wallNode =
        g.Node({{"name", "wall"}, {"mesh", g.Mesh(wall)}, {"translation", {0, 0, -1}}, {"scale", {3, 3, 1}}});
    Image img =
        Show(g, {paneNode, wallNode}, 3, nullptr, LightShadows::None, std::string("glass_") + std::to_string(i));
    const Rgb through = AtPoint(img, 0.3f, 0.3f, 3);
    seen[i] = through.r;
    if (i == 0) {
      EXPECT_NE(Dominant(through), 0) << cases[i].what << ": the wall is hidden";
    } else if (i < 3) {
      EXPECT_EQ(Dominant(through), 0) << cases[i].what << ": the red wall shows through";
    }
  }
  EXPECT_LT(seen[3] * 3, seen[1]) << "blue glass swallows the red light";
  EXPECT_GT(seen[2] * 3, seen[1] * 2) << "red glass lets it pass";
}

TEST_F(GltfLayerTest, ClearCoatAndSheenMapsMaskTheirLayersOnOpaqueAndOnCutOutSurfaces) {
  // A black rough quad under a sun; its layer's map is black on the left half, white on the
  // right. Cut-out quads have a hole in their lower half as well.
  struct Case {
    const char* what;
    const char* extension;
    json layer;  // the extension's values beyond the map
    const char* map;
    Vector3 sun;
    bool masked;
  };
  const json coat = {{"clearcoatFactor", 1}, {"clearcoatRoughnessFactor", 0.5}};
  const json sheen = {{"sheenColorFactor", {1, 0, 0}}, {"sheenRoughnessFactor", 0.6}};
  const Case cases[] = {
      {"clear coat", "KHR_materials_clearcoat", coat, "clearcoatTexture", {0, 0, 0}, false},
      {"sheen", "KHR_materials_sheen", sheen, "sheenColorTexture", {40, 0, 0}, false},
      {"cut-out clear coat", "KHR_materials_clearcoat", coat, "clearcoatTexture", {0, 0, 0}, true},
      {"cut-out sheen", "KHR_materials_sheen", sheen, "sheenColorTexture", {40, 0, 0}, true},
  };
  for (const Case& c : cases) {
    Glb g;
    g.Use(c.extension);
    const int tex = g.Texture(g.Image(Png(2, 1, {kBlack, kWhite})), g.Sampler(Nearest()));
    json layer = c.layer;
    layer[c.map] = {{"index", tex}};
    json pbr = {{"baseColorFactor", {0, 0, 0, 1}}, {"metallicFactor", 0}, {"roughnessFactor", 1}};
    json material = {{"extensions", {{c.extension, layer}}}};
    if (c.masked) {
      pbr["baseColorTexture"] = {{"index", g.Texture(g.Image(Png(1, 2, {kBlack, kClear})), g.Sampler(Nearest()))}};
      material["alphaMode"] = "MASK";
    }
    material["pbrMetallicRoughness"] = pbr;
    json quad = Quad(g);
    quad["material"] = g.Material(material);
    Image img = Show(g, {g.Node({{"mesh", g.Mesh(quad)}})}, 3, &c.sun, LightShadows::None,
                     std::string(c.extension) + (c.masked ? "_masked" : ""));
    const Rgb bare = AtPoint(img, -0.4f, 0.2f, 3), layered = AtPoint(img, 0.4f, 0.2f, 3);
    EXPECT_GT(Luma(layered), Luma(bare) + 6) << c.what << ": " << Luma(layered) << " vs " << Luma(bare);
    if (std::string(c.extension) == "KHR_materials_sheen") {
      EXPECT_GT(layered.r, layered.g + 25) << c.what << ": the sheen's own colour";
    }
    if (c.masked) {
      const Rgb hole = AtPoint(img, 0.4f, -0.5f, 3), beside = AtPoint(img, 1.5f, -0.5f, 3);
      EXPECT_NEAR(Luma(hole), Luma(beside), 3) << c.what << ": the background shows through the hole";
    }
  }
}

TEST_F(GltfLayerTest, EachClearCoatMapReadsItsImageWithItsOwnTextureTransform) {
  // A full coat on the right half (by the strength map), its roughness from a second map of the
  // same image: rough where that map reads white. Moving only the roughness map by half the image
  // swaps which half of it the coated half reads, and with it the coat's gloss there.
  int luma[2] = {0, 0};
  for (int moved = 0; moved < 2; ++moved) {
    Glb g;
    g.Use("KHR_materials_clearcoat");
    g.Use("KHR_texture_transform");
    const int tex = g.Texture(g.Image(Png(2, 1, {kBlack, kWhite})), g.Sampler(Nearest()));
    json roughness = {{"index", tex}};
    if (moved) roughness["extensions"] = {{"KHR_texture_transform", {{"offset", {0.5, 0}}}}};
    json quad = Quad(g);
    quad["material"] = g.Material(
        {{"pbrMetallicRoughness", {{"baseColorFactor", {0, 0, 0, 1}}, {"metallicFactor", 0}, {"roughnessFactor", 1}}},
         {"extensions",
          {{"KHR_materials_clearcoat",
            {{"clearcoatFactor", 1},
             {"clearcoatTexture", {{"index", tex}}},
             {"clearcoatRoughnessFactor", 1},
             {"clearcoatRoughnessTexture", roughness}}}}}});
    const Vector3 sun{0, 0, 0};
    Image img = Show(g, {g.Node({{"mesh", g.Mesh(quad)}})}, 3, &sun, LightShadows::None,
                     moved ? "coat_roughness_moved" : "coat_roughness_as_is");
    luma[moved] = Luma(AtPoint(img, 0.4f, 0.2f, 3));
  }
  EXPECT_GT(std::abs(luma[0] - luma[1]), 6) << "rough coat " << luma[0] << " vs glossy coat " << luma[1];
}

TEST_F(GltfLayerTest, MaskedSurfacesCastCutOutShadowsWithAndWithoutTheirLayers) {
  // A white wall one unit behind a leaf whose middle half is a hole, a thin post beside the leaf,
  // and a sun from behind the camera turned a little sideways. The leaf plain, under a mapped clear
  // coat, and with sheen.
  struct Case {
    const char* what;
    json extensions;
  };
  const Case cases[] = {
      {"plain", json::object()},
      {"clear coat", {{"KHR_materials_clearcoat", {{"clearcoatFactor", 1}, {"clearcoatTexture", {{"index", 0}}}}}}},
      {"sheen", {{"KHR_materials_sheen", {{"sheenColorFactor", {1, 0, 0}}}}}},
  };
  for (const Case& c : cases) {
    Glb g;
    g.Use("KHR_materials_clearcoat");
    g.Use("KHR_materials_sheen");
    const int tex = g.Texture(g.Image(Png(4, 1, {kWhite, kClear, kClear, kWhite})), g.Sampler(Nearest()));
    const int white = g.Material({{"pbrMetallicRoughness", {{"metallicFactor", 0}, {"roughnessFactor", 1}}}});
    json leaf = Quad(g), post = Quad(g), wall = Quad(g);
    json material = {{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", tex}}}, {"metallicFactor", 0}}},
                     {"alphaMode", "MASK"},
                     {"doubleSided", true}};
    if (!c.extensions.empty()) material["extensions"] = c.extensions;
    leaf["material"] = g.Material(material);
    post["material"] = white;
    wall["material"] = white;
    const std::vector<int> nodes = {
        g.Node({{"name", "leaf"}, {"mesh", g.Mesh(leaf)}}),
        g.Node({{"name", "post"}, {"mesh", g.Mesh(post)}, {"translation", {1.9, 0, 0}}, {"scale", {0.1, 1, 1}}}),
        g.Node({{"name", "wall"}, {"mesh", g.Mesh(wall)}, {"translation", {0, 0, -1}}, {"scale", {4, 3, 1}}})};
    const Vector3 sun{0, 12, 0};
    RenderSettings::ambientIntensity = 0.1f;  // shadows stand out from the lit wall
    Image img = Show(g, nodes, 3, &sun, LightShadows::Hard, std::string("masked_shadow_") + c.what, 25000);
    // The wall lit in the open, at the depth of the wall.
    const int open = Luma(AtPoint(img, -2.6f, 0, 4));
    const int throughHole = Luma(AtPoint(img, 0, 0, 4));
    int darkest = 255;
    for (float x = 1.4f; x < 2.4f; x += 0.02f) darkest = std::min(darkest, Luma(AtPoint(img, x, 0, 4)));
    EXPECT_LT(darkest * 2, open) << c.what << ": the post's shadow shows on the wall: shadows are on";
    EXPECT_GT(throughHole * 4, open * 3) << c.what << ": the hole lets the sun through: " << throughHole << " vs "
                                         << open;
  }
}

TEST_F(GltfLayerTest, TheSunShinesThroughGlassWhileTheRestOfItsMeshCastsAShadow) {
  // One mesh of two parts, a pane and a thin post beside it, one unit before a white wall; the
  // sun from behind the camera. Glass of either kind lets the light through to the wall; the post
  // still shadows it.
  struct Case {
    const char* what;
    json pane;
  };
  const json clear = {{"metallicFactor", 0}, {"roughnessFactor", 0}};
  const Case cases[] = {
      {"transmissive glass",
       {{"pbrMetallicRoughness", clear}, {"extensions", {{"KHR_materials_transmission", {{"transmissionFactor", 1}}}}}}},
      {"bundle glass",
       {{"pbrMetallicRoughness", {{"baseColorFactor", {1, 1, 1, 0.3}}, {"metallicFactor", 0}, {"roughnessFactor", 0}}},
        {"alphaMode", "BLEND"},
        {"extras", {{"shader", Shaders::kGlass}}}}},
  };
  for (const Case& c : cases) {
    Glb g;
    g.Use("KHR_materials_transmission");
    const int white = g.Material({{"pbrMetallicRoughness", {{"metallicFactor", 0}, {"roughnessFactor", 1}}}});
    // The post: a quad squeezed to a tenth of the pane's width, 1.9 to its right.
    const std::vector<float> postPos{1.8f, -1, 0, 2.0f, -1, 0, 2.0f, 1, 0, 1.8f, 1, 0};
    json pane = Quad(g), post = Quad(g), wall = Quad(g);
    post["attributes"]["POSITION"] = g.Vec3(postPos);
    pane["material"] = g.Material(c.pane);
    post["material"] = white;
    wall["material"] = white;
    const int both = Glb::Push(g.doc["meshes"], {{"primitives", {pane, post}}});
    const std::vector<int> nodes = {
        g.Node({{"name", "window"}, {"mesh", both}}),
        g.Node({{"name", "wall"}, {"mesh", g.Mesh(wall)}, {"translation", {0, 0, -1}}, {"scale", {4, 3, 1}}})};
    const Vector3 sun{0, 12, 0};
    RenderSettings::ambientIntensity = 0.1f;
    Image img = Show(g, nodes, 3, &sun, LightShadows::Hard, std::string("glass_shadow_") + c.what, 25000);
    const int open = Luma(AtPoint(img, -2.6f, 0, 4));
    // Behind the pane as the sun sees it: the sun comes in turned 12 degrees to the right.
    const int behindPane = Luma(AtPoint(img, -0.2f, 0, 4));
    int darkest = 255;
    for (float x = 1.4f; x < 2.4f; x += 0.02f) darkest = std::min(darkest, Luma(AtPoint(img, x, 0, 4)));
    EXPECT_LT(darkest * 2, open) << c.what << ": the post's shadow shows on the wall";
    EXPECT_GT(behindPane * 4, open * 3) << c.what << ": the wall behind the pane is lit: " << behindPane << " vs "
                                        << open;
  }
}

TEST_F(GltfLayerTest, InstancesAndMorphWeightsDrawTheMeshWhereTheyPutIt) {
  Glb g;
  g.Use("EXT_mesh_gpu_instancing");
  // A small glowing square copied to three places across the top half.
  json square = Quad(g);
  square["material"] = g.Material(Glow({0, 1, 0}));
  const int copies = g.Node(
      {{"name", "copies"},
       {"mesh", g.Mesh(square)},
       {"scale", {0.3, 0.3, 0.3}},
       {"extensions",
        {{"EXT_mesh_gpu_instancing", {{"attributes", {{"TRANSLATION", g.Vec3({-5, 3, 0, 0, 3, 0, 5, 3, 0})}}}}}}}});
  // A second square whose one target lifts it from below the middle into the middle, at weight 1.
  json morphing = Quad(g);
  morphing["material"] = g.Material(Glow({0, 0, 1}));
  morphing["targets"] = {{{"POSITION", g.Vec3({0, 1.5, 0, 0, 1.5, 0, 0, 1.5, 0, 0, 1.5, 0})}}};
  const int mesh = Glb::Push(g.doc["meshes"], {{"primitives", {morphing}}, {"weights", {1}}});
  const int lifted =
      g.Node({{"name", "lifted"}, {"mesh", mesh}, {"translation", {0, -1.5, 0}}, {"scale", {0.3, 0.3, 1}}});
  Image img = Show(g, {copies, lifted}, 6, nullptr, LightShadows::None, "instances_morph");
  for (float x : {-1.5f, 0.0f, 1.5f}) EXPECT_EQ(Dominant(AtPoint(img, x, 0.9f, 6)), 1) << "copy at " << x;
  EXPECT_NE(Dominant(AtPoint(img, -0.75f, 0.9f, 6)), 1) << "nothing between the copies";
  EXPECT_EQ(Dominant(AtPoint(img, 0, -1.05f, 6)), 2) << "lifted by its weight";
  EXPECT_NE(Dominant(AtPoint(img, 0, -1.5f, 6)), 2) << "not left where the mesh has it";
}

}  // namespace
}  // namespace engine::desktop
