// Files from other exporters: extensions a file requires or merely uses, sparse accessors, strips
// and fans, and the file's default scene.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <draco/compression/encode.h>
#include <draco/mesh/triangle_soup_mesh_builder.h>
#include <meshoptimizer.h>

#include <algorithm>

#include "platform/bundle/AssetBundle.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Player.h"
#include "platform/render/Renderer.h"
#include "tests/platform/bundle/GlbBuilder.h"

namespace glbtest {
namespace {

using namespace engine;
using nlohmann::json;

class GltfFeatures : public ::testing::Test {
 protected:
  // gtest runs this even when an ASSERT ended the test early, so loaded bundles do not carry over
  // into the next test.
  void TearDown() override {
    AssetBundle::UnloadAllAssetBundles(true);
    Player::Reset();
  }
  static AssetBundle* Load(Glb& g, const std::string& label = "probe.glb") {
    return AssetBundle::LoadFromMemory(g.Bytes(), label);
  }
  // Uses EXPECT because gtest's ASSERT macros need a function returning void. A bundle without
  // meshes gives null, which callers check with ASSERT before using the result.
  static std::shared_ptr<Mesh> OnlyMesh(AssetBundle* b) {
    EXPECT_TRUE(b->isValid()) << b->error();
    EXPECT_EQ(b->meshes().size(), 1u);
    return b->meshes().empty() ? nullptr : b->meshes().front();
  }
};

// A file with one node holding the primitive.
void WithPrimitive(Glb& g, json primitive) {
  // The calls nest because each outer one needs the index the inner one returns: mesh, then node,
  // then scene.
  g.Scene({g.Node({{"name", "shape"}, {"mesh", g.Mesh(std::move(primitive))}})});
}

// Each block has its own LogCapture and its own file, so a line logged for one file cannot satisfy
// or spoil the counts of another.
TEST_F(GltfFeatures, RequiredExtensionsWeLackRefuseTheFileByNameAndWhatIsNotShownIsLoggedOnce) {
  {
    LogCapture log;
    Glb g;
    // The second argument puts the name in extensionsRequired as well as extensionsUsed. That is
    // what turns an unknown extension from a logged remark into a refusal, as the next block shows
    // with a merely used one.
    g.Use("EXT_made_up_compression", true);
    g.Scene({g.Node({{"name", "root"}})});
    AssetBundle* b = Load(g, "required.glb");
    EXPECT_FALSE(b->isValid());
    EXPECT_NE(b->error().find("EXT_made_up_compression"), std::string::npos) << b->error();
    EXPECT_TRUE(log.Contains("EXT_made_up_compression"));
  }
  {
    LogCapture log;
    Glb g;
    g.Use("EXT_made_up_look");
    g.Use("KHR_texture_transform", true);  // one we read: no refusal, no line
    g.Scene({g.Node({{"name", "root"}})});
    AssetBundle* b = Load(g, "optional.glb");
    EXPECT_TRUE(b->isValid()) << b->error();
    // Counted by hand while walking the texts, because a repeated line would also satisfy a plain
    // Contains, and the same walk proves that the supported extension is not mentioned.
    size_t lines = 0;
    for (const auto& t : log.Texts()) {
      if (t.find("EXT_made_up_look") != std::string::npos) ++lines;
      EXPECT_EQ(t.find("KHR_texture_transform"), std::string::npos) << t;
    }
    EXPECT_EQ(lines, 1u);
  }
  {
    // A skin and an animation the reader does not play: said once each, the rest still loads.
    LogCapture log;
    // The name given here is the one in the log lines expected below, so the two have to change
    // together.
    Glb g("object", "animated");
    const int joint = g.Node({{"name", "joint"}});
    g.Scene({g.Node({{"name", "root"}, {"children", {joint}}})});
    // Two keys: at time 0 the joint is at the origin, at time 1 it is one up in y. The six floats
    // in moves make two VEC3 elements, matching the two times.
    const std::vector<float> times{0, 1}, moves{0, 0, 0, 0, 1, 0};
    const int input = g.Data(times, kFloat, "SCALAR", 1);
    // Data writes no bounds, and glTF requires min and max on an animation's input accessor, so
    // they are added by hand.
    g.doc["accessors"][static_cast<size_t>(input)]["min"] = {0};
    g.doc["accessors"][static_cast<size_t>(input)]["max"] = {1};
    const int output = g.Data(moves, kFloat, "VEC3", 3);
    using nlohmann::json;
    const json sampler = {{"input", input}, {"output", output}};
    const json channel = {{"sampler", 0}, {"target", {{"node", joint}, {"path", "translation"}}}};
    g.doc["skins"] = json::array({json{{"joints", {joint}}}});
    g.doc["animations"] = json::array({json{{"samplers", json::array({sampler})}, {"channels", json::array({channel})}}});
    AssetBundle* b = Load(g, "animated.glb");
    EXPECT_TRUE(b->isValid()) << b->error();
    EXPECT_EQ(log.Count("AssetBundle animated: 1 skin(s) are not applied: meshes show their rest pose"), 1u);
    EXPECT_EQ(log.Count("AssetBundle animated: 1 animation(s) are not played"), 1u);
  }
}

TEST_F(GltfFeatures, SparseAccessorsReplaceTheListedElements) {
  struct Case {
    const char* what;
    bool baseView;
  };
  // Both passes replace element 2 with (0, 5, 0). They differ in the elements that are not listed:
  // with a base view vertex 1 keeps its x of 1, without one it is zero.
  for (const Case& c : {Case{"over a base view", true}, Case{"over zeros", false}}) {
    Glb g;
    const std::vector<float> base{0, 0, 0, 1, 0, 0, 0, 1, 0};
    const std::vector<uint8_t> which{2};
    const std::vector<float> moved{0, 5, 0};
    // The bounds describe the data after the replacement, so max y is 5 from the moved vertex
    // rather than 1 from the base.
    json acc = {{"componentType", kFloat}, {"count", 3}, {"type", "VEC3"}, {"min", {0, 0, 0}}, {"max", {1, 5, 0}}};
    if (c.baseView) acc["bufferView"] = g.View(base.data(), base.size() * 4);
    // The one-byte index view is followed by floats. With the base view in place, base takes bytes
    // 0 to 35, the index byte 36, and View pads so that the values start at 40.
    acc["sparse"] = {{"count", 1},
                     {"indices", {{"bufferView", g.View(which.data(), 1)}, {"componentType", kUByte}}},
                     {"values", {{"bufferView", g.View(moved.data(), 12)}}}};
    g.doc["accessors"].push_back(acc);
    const int pos = static_cast<int>(g.doc["accessors"].size()) - 1;
    WithPrimitive(g, {{"attributes", {{"POSITION", pos}}}});
    auto mesh = OnlyMesh(Load(g, std::string("sparse ") + c.what + ".glb"));
    ASSERT_TRUE(mesh) << c.what;
    ASSERT_EQ(mesh->vertexCount(), 3) << c.what;
    EXPECT_FLOAT_EQ(mesh->vertices()[2].y, 5) << c.what;
    EXPECT_FLOAT_EQ(mesh->vertices()[1].x, c.baseView ? 1 : 0) << c.what;
    AssetBundle::UnloadAllAssetBundles(true);
  }
  // Sparse indices past the element count refuse the primitive, never write outside it.
  Glb g;
  // With a count of 3 the valid elements are 0 to 2, so 7 points past the end.
  const std::vector<uint16_t> which{7};
  const std::vector<float> moved{0, 5, 0};
  g.doc["accessors"].push_back({{"componentType", kFloat},
                                {"count", 3},
                                {"type", "VEC3"},
                                {"sparse",
                                 {{"count", 1},
                                  {"indices", {{"bufferView", g.View(which.data(), 2)}, {"componentType", kUShort}}},
                                  {"values", {{"bufferView", g.View(moved.data(), 12)}}}}}});
  // The accessor pushed just above is the first in this file, hence index 0.
  WithPrimitive(g, {{"attributes", {{"POSITION", 0}}}});
  LogCapture log;
  AssetBundle* b = Load(g, "bad sparse.glb");
  EXPECT_TRUE(b->isValid());
  // The refusal covers the primitive alone: the bundle stays valid and its mesh is still listed,
  // with no vertices.
  EXPECT_EQ(b->meshes().front()->vertexCount(), 0);
  EXPECT_TRUE(log.Contains("replaces element 7"));
}

TEST_F(GltfFeatures, StripsAndFansBecomeTrianglesFacingTheSameWay) {
  // Five points around a flat square in the file's xy plane; every triangle should face +z.
  const std::vector<float> ring{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, -1, 1, 0};
  struct Case {
    const char* what;
    int mode;
    std::vector<uint16_t> indices;
    size_t triangles;
  };
  // A strip reverses the winding of every second triangle, so the reader has to swap it back: 1,
  // 2, 0, 3, 4 reads as (1, 2, 0), then (2, 0, 3) turned to (0, 2, 3), then (0, 3, 4). The fan
  // keeps point 0 and gives (0, 1, 2), (0, 2, 3), (0, 3, 4). The plain list is the control with
  // two triangles.
  const Case cases[] = {
      {"strip", 5, {1, 2, 0, 3, 4}, 3},
      {"fan", 6, {0, 1, 2, 3, 4}, 3},
      {"list", 4, {0, 1, 2, 0, 2, 3}, 2},
  };
  for (const Case& c : cases) {
    Glb g;
    WithPrimitive(g,
                  {{"attributes", {{"POSITION", g.Vec3(ring)}}}, {"indices", g.Indices(c.indices)}, {"mode", c.mode}});
    auto mesh = OnlyMesh(Load(g, std::string(c.what) + ".glb"));
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->triangleCount(), c.triangles) << c.what;
    const auto& v = mesh->vertices();
    const auto& idx = mesh->indices();
    // Checked one triangle at a time, because a strip whose middle triangle was not turned back
    // would still have the right count.
    for (size_t t = 0; t < mesh->triangleCount(); ++t) {
      const Vector3 a = v[idx[t * 3]], b = v[idx[t * 3 + 1]], d = v[idx[t * 3 + 2]];
      // The engine draws clockwise fronts in its left-handed frame: the file's +z is the engine's -z.
      const Vector3 n = Vector3::Cross(b - a, d - a);
      EXPECT_LT(n.z, 0) << c.what << " triangle " << t;
    }
    AssetBundle::UnloadAllAssetBundles(true);
  }
}

TEST_F(GltfFeatures, TheFilesDefaultSceneIsTheOneShown) {
  Glb g("object", "two scenes");
  const int first = g.Node({{"name", "first"}});
  const int second = g.Node({{"name", "second"}});
  g.Scene({first});
  g.Scene({second});
  // Has to be set before the file is serialised, since Bytes fills in scene 0 when the key is
  // missing.
  g.doc["scene"] = 1;
  AssetBundle* b = Load(g);
  ASSERT_TRUE(b->mainAsset());
  EXPECT_EQ(b->mainAsset()->name, "second");

  // For a file of kind "scene" the default is reported by the scene's own name, so the expected
  // answer is "garden" and not the node name "b".
  Glb s("scene", "two rooms");
  s.Scene({s.Node({{"name", "a"}})});
  s.Scene({s.Node({{"name", "b"}})});
  s.doc["scenes"][0]["name"] = "hall";
  s.doc["scenes"][1]["name"] = "garden";
  s.doc["scene"] = 1;
  AssetBundle* rooms = Load(s, "rooms.glb");
  EXPECT_EQ(rooms->defaultScenePath(), "garden");
}

// Triangle centres in a fixed order: meshes that hold the same triangles in any order compare equal.
std::vector<Vector3> Centres(const Mesh& mesh) {
  std::vector<Vector3> out;
  const auto& v = mesh.vertices();
  const auto& idx = mesh.indices();
  // The average of the corners does not depend on which corner comes first, nor on the winding, so
  // this comparison says nothing about which way a triangle faces.
  for (size_t t = 0; t + 2 < idx.size(); t += 3)
    out.push_back((v[idx[t]] + v[idx[t + 1]] + v[idx[t + 2]]) * (1.0f / 3));
  // Orders by x, then y, then z, so that centres sharing an x still land in a fixed place.
  std::sort(out.begin(), out.end(), [](Vector3 a, Vector3 b) {
    return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
  });
  return out;
}

// Loads the same shape twice, once plain and once compressed with the Draco library, and compares
// the results. The plain mesh is the reference, so the reader's change of frame applies to both
// sides and needs no expected numbers here.
TEST_F(GltfFeatures, DracoCompressedGeometryEqualsItsUncompressedTwin) {
  // A bent strip of four triangles with positions and texture coordinates.
  const std::vector<float> pos{0, 0, 0, 1, 0, 0.5f, 0, 1, 0, 1, 1, 0.5f, 0, 2, 1, 1, 2, 1.5f};
  const std::vector<float> uv{0, 0, 1, 0, 0, 0.5f, 1, 0.5f, 0, 1, 1, 1};
  const std::vector<uint16_t> idx{0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5};

  Glb plain;
  WithPrimitive(plain, {{"attributes", {{"POSITION", plain.Vec3(pos)}, {"TEXCOORD_0", plain.Vec2(uv)}}},
                        {"indices", plain.Indices(idx)}});
  auto twin = OnlyMesh(Load(plain, "plain.glb"));
  ASSERT_TRUE(twin);
  // The shared pointer keeps the twin's mesh object alive past this unload, and the comparisons
  // below still read it.
  AssetBundle::UnloadAllAssetBundles(true);

  draco::TriangleSoupMeshBuilder builder;
  builder.Start(static_cast<int>(idx.size() / 3));
  const int p = builder.AddAttribute(draco::GeometryAttribute::POSITION, 3, draco::DT_FLOAT32);
  const int t = builder.AddAttribute(draco::GeometryAttribute::TEX_COORD, 2, draco::DT_FLOAT32);
  // The builder takes three corner values per face instead of an index list, so the indices are
  // expanded here. Face 1 has indices 2, 1, 3, whose positions start at floats 6, 3 and 9 and
  // whose texture coordinates start at 4, 2 and 6.
  for (size_t f = 0; f < idx.size() / 3; ++f) {
    const float* a = &pos[idx[f * 3] * 3u];
    const float* b = &pos[idx[f * 3 + 1] * 3u];
    const float* c = &pos[idx[f * 3 + 2] * 3u];
    builder.SetAttributeValuesForFace(p, draco::FaceIndex(static_cast<uint32_t>(f)), a, b, c);
    builder.SetAttributeValuesForFace(t, draco::FaceIndex(static_cast<uint32_t>(f)), &uv[idx[f * 3] * 2u],
                                      &uv[idx[f * 3 + 1] * 2u], &uv[idx[f * 3 + 2] * 2u]);
  }
  std::unique_ptr<draco::Mesh> mesh = builder.Finalize();
  ASSERT_TRUE(mesh);
  draco::Encoder encoder;
  // Quantization loses precision: the largest extent is 2, so 14 bits give steps of about 0.00012,
  // well within the 0.001 allowed below. Fewer bits would call for a wider tolerance.
  encoder.SetAttributeQuantization(draco::GeometryAttribute::POSITION, 14);
  encoder.SetAttributeQuantization(draco::GeometryAttribute::TEX_COORD, 12);
  draco::EncoderBuffer encoded;
  ASSERT_TRUE(encoder.EncodeMeshToBuffer(*mesh, &encoded).ok());

  // The second pass keeps only the first third of the compressed bytes, so decoding runs out of
  // data.
  for (bool corrupt : {false, true}) {
    Glb g;
    std::vector<char> bytes(encoded.data(), encoded.data() + encoded.size());
    if (corrupt) bytes.resize(bytes.size() / 3);
    const int view = g.View(bytes.data(), bytes.size());
    // The accessors only declare what the compressed data holds.
    g.doc["accessors"].push_back(
        {{"componentType", kFloat}, {"count", 6}, {"type", "VEC3"}, {"min", {0, 0, 0}}, {"max", {1, 2, 1.5}}});
    g.doc["accessors"].push_back({{"componentType", kFloat}, {"count", 6}, {"type", "VEC2"}});
    // 12 indices for four triangles. None of these three accessors names a buffer view, as their
    // data comes from the compressed view.
    g.doc["accessors"].push_back({{"componentType", kUShort}, {"count", 12}, {"type", "SCALAR"}});
    g.Use("KHR_draco_mesh_compression", true);
    // The numbers under the extension's attributes are Draco's unique ids, while those in the
    // primitive's own attributes are accessor indices. The two numberings are separate.
    json ext = {{"bufferView", view},
                {"attributes",
                 {{"POSITION", mesh->attribute(p)->unique_id()}, {"TEXCOORD_0", mesh->attribute(t)->unique_id()}}}};
    WithPrimitive(g, {{"attributes", {{"POSITION", 0}, {"TEXCOORD_0", 1}}},
                      {"indices", 2},
                      {"extensions", {{"KHR_draco_mesh_compression", ext}}}});
    LogCapture log;
    AssetBundle* b = Load(g, corrupt ? "broken draco.glb" : "draco.glb");
    ASSERT_TRUE(b->isValid()) << b->error();
    auto decoded = b->meshes().front();
    if (corrupt) {
      // Corrupt data empties the mesh but leaves the bundle valid, just as a bad sparse accessor
      // does.
      EXPECT_EQ(decoded->vertexCount(), 0);
      EXPECT_TRUE(log.Contains("Draco")) << "the refusal names the cause";
      continue;
    }
    ASSERT_EQ(decoded->triangleCount(), twin->triangleCount());
    // Compression may reorder vertices and triangles, so sorted centres are compared instead of
    // index and vertex arrays.
    const auto a = Centres(*twin), c = Centres(*decoded);
    for (size_t i = 0; i < a.size(); ++i) EXPECT_LT((a[i] - c[i]).magnitude(), 1e-3f) << "triangle " << i;
    EXPECT_LT((decoded->bounds().extents - twin->bounds().extents).magnitude(), 1e-3f);
    AssetBundle::UnloadAllAssetBundles(true);
  }
  {
    // Beside a compressed primitive, a plain one keeps its own indices (and a sparse accessor its
    // "indices" object).
    AssetBundle::UnloadAllAssetBundles(true);
    // Accessors 0 and 1 declare the compressed geometry, so they must be pushed first: the
    // compressed primitive below names them by number. The plain primitive uses the indices
    // returned by the helpers.
    Glb g;
    const int view = g.View(encoded.data(), encoded.size());
    g.doc["accessors"].push_back({{"componentType", kFloat}, {"count", 6}, {"type", "VEC3"}});
    g.doc["accessors"].push_back({{"componentType", kUShort}, {"count", 12}, {"type", "SCALAR"}});
    const int plainPos = g.Vec3(pos), plainIdx = g.Indices(idx);
    // These two calls also create accessors, but only their buffer views are used, as the values
    // and the indices of the sparse accessor.
    const int moved = g.Data(std::vector<float>{0, 0, 1}, kFloat, "VEC3", 3);
    const int at = g.Data(std::vector<uint16_t>{5}, kUShort, "SCALAR", 1);
    // Shares the view of the plain positions and replaces element 5, which was (1, 2, 1.5), with
    // (0, 0, 1).
    const int sparse =
        Glb::Push(g.doc["accessors"],
                  {{"bufferView", g.doc["accessors"][plainPos]["bufferView"]},
                   {"componentType", kFloat},
                   {"count", 6},
                   {"type", "VEC3"},
                   {"sparse",
                    {{"count", 1},
                     {"indices", {{"bufferView", g.doc["accessors"][at]["bufferView"]}, {"componentType", kUShort}}},
                     {"values", {{"bufferView", g.doc["accessors"][moved]["bufferView"]}}}}}});
    g.Use("KHR_draco_mesh_compression", true);
    json compressed = {{"attributes", {{"POSITION", 0}}},
                       {"indices", 1},
                       {"extensions",
                        {{"KHR_draco_mesh_compression",
                          {{"bufferView", view}, {"attributes", {{"POSITION", mesh->attribute(p)->unique_id()}}}}}}}};
    json plainPrim = {{"attributes", {{"POSITION", sparse}}}, {"indices", plainIdx}};
    // Pushed directly because the Mesh helper wraps a single primitive, and the point here is two
    // primitives in one mesh.
    g.Scene(
        {g.Node({{"name", "both"}, {"mesh", Glb::Push(g.doc["meshes"], {{"primitives", {compressed, plainPrim}}})}})});
    auto both = OnlyMesh(Load(g, "both.glb"));
    ASSERT_TRUE(both);
    ASSERT_EQ(both->subMeshCount(), 2);
    EXPECT_EQ(both->subMeshes()[0].indexCount, 12u);
    EXPECT_EQ(both->subMeshes()[1].indexCount, 12u) << "the plain primitive's own indices";
    // Relies on the plain primitive's vertices following the compressed one's in file order, which
    // makes element 5 the last vertex of the mesh.
    const Vector3 last = both->vertices().back();  // the file's (0, 0, 1) in the engine's frame
    EXPECT_LT((last - Vector3{0, 0, -1}).magnitude(), 1e-4f) << "the sparse element in place";
  }
}

TEST_F(GltfFeatures, MeshoptCompressedViewsEqualTheirUncompressedTwin) {
  const std::vector<float> pos{0, 0, 0, 1, 0, 0.5f, 0, 1, 0, 1, 1, 0.5f, 0, 2, 1, 1, 2, 1.5f};
  const std::vector<uint16_t> idx{0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5};
  Glb plain;
  WithPrimitive(plain, {{"attributes", {{"POSITION", plain.Vec3(pos)}}}, {"indices", plain.Indices(idx)}});
  auto twin = OnlyMesh(Load(plain, "plain.glb"));
  ASSERT_TRUE(twin);
  AssetBundle::UnloadAllAssetBundles(true);

  // The bound is for 6 vertices of 12 bytes, three floats each. The encoder returns the size it
  // really used, and the outer resize cuts the buffer to that.
  std::vector<unsigned char> vertices(meshopt_encodeVertexBufferBound(6, 12));
  vertices.resize(meshopt_encodeVertexBuffer(vertices.data(), vertices.size(), pos.data(), 6, 12));
  // Here the bound takes the index count first and the number of vertices second.
  std::vector<unsigned char> indices(meshopt_encodeIndexBufferBound(idx.size(), 6));
  indices.resize(meshopt_encodeIndexBuffer(indices.data(), indices.size(), idx.data(), idx.size()));
  for (bool corrupt : {false, true}) {
    Glb g;
    // Halves the shared vertex bytes for good, so the corrupt pass has to stay the last one. The
    // index data stays whole, which leaves the vertex stream as the cause of the refusal.
    if (corrupt) vertices.resize(vertices.size() / 2);
    // The compressed bytes live in the file's buffer; the views read a fallback buffer that holds no data.
    const int vView = g.View(vertices.data(), vertices.size());
    const int iView = g.View(indices.data(), indices.size());
    auto compressedView = [&](int from, size_t stride, size_t count, const char* mode) {
      // A reference into the bufferViews array. Both values are copied into v before Push, which
      // may move the array's elements and leave src dangling, so src must not be read after it.
      const json& src = g.doc["bufferViews"][static_cast<size_t>(from)];
      // The outer view describes the decoded data, 12 * 6 = 72 bytes for positions and 2 * 12 = 24
      // for indices. The extension inside points at the compressed bytes in buffer 0.
      json v = {{"buffer", 1},
                {"byteOffset", 0},
                {"byteLength", stride * count},
                {"extensions",
                 {{"EXT_meshopt_compression",
                   {{"buffer", 0},
                    {"byteOffset", src["byteOffset"]},
                    {"byteLength", src["byteLength"]},
                    {"byteStride", stride},
                    {"count", count},
                    {"mode", mode}}}}}};
      // glTF allows a stride on a view only for vertex attributes, so the index view goes without.
      // The extension carries the stride in both cases.
      if (std::string(mode) == "ATTRIBUTES") v["byteStride"] = stride;
      return Glb::Push(g.doc["bufferViews"], v);
    };
    // The two raw views are 0 and 1, so these become 2 and 3, and the accessors have to name
    // these.
    const int posView = compressedView(vView, 12, 6, "ATTRIBUTES");
    const int idxView = compressedView(iView, 2, idx.size(), "TRIANGLES");
    g.doc["accessors"].push_back({{"bufferView", posView},
                                  {"componentType", kFloat},
                                  {"count", 6},
                                  {"type", "VEC3"},
                                  {"min", {0, 0, 0}},
                                  {"max", {1, 2, 1.5}}});
    g.doc["accessors"].push_back(
        {{"bufferView", idxView}, {"componentType", kUShort}, {"count", idx.size()}, {"type", "SCALAR"}});
    g.Use("EXT_meshopt_compression", true);
    WithPrimitive(g, {{"attributes", {{"POSITION", 0}}}, {"indices", 1}});
    // The fallback follows the file's own buffer.
    g.doc["buffers"][1] = {{"byteLength", 4096}, {"extensions", {{"EXT_meshopt_compression", {{"fallback", true}}}}}};
    LogCapture log;
    AssetBundle* b = Load(g, corrupt ? "broken meshopt.glb" : "meshopt.glb");
    ASSERT_TRUE(b->isValid()) << b->error();
    auto decoded = b->meshes().front();
    if (corrupt) {
      EXPECT_EQ(decoded->vertexCount(), 0);
      EXPECT_TRUE(log.Contains("meshopt")) << "the refusal names the cause";
      continue;
    }
    ASSERT_EQ(decoded->triangleCount(), twin->triangleCount());
    const auto a = Centres(*twin), c = Centres(*decoded);
    // A far tighter limit than in the Draco test, because meshopt's vertex coding is lossless and
    // no values were quantized beforehand.
    for (size_t i = 0; i < a.size(); ++i) EXPECT_LT((a[i] - c[i]).magnitude(), 1e-6f) << "triangle " << i;
    AssetBundle::UnloadAllAssetBundles(true);
  }
}

// Components of the engine-frame vector (x, y, z) as a file gives it (x, y, -z).
void ExpectNear(Vector3 got, Vector3 fileFrame, const std::string& what) {
  EXPECT_NEAR(got.x, fileFrame.x, 1e-4f) << what;
  EXPECT_NEAR(got.y, fileFrame.y, 1e-4f) << what;
  EXPECT_NEAR(got.z, -fileFrame.z, 1e-4f) << what;
}

TEST_F(GltfFeatures, MorphTargetsMoveTheMeshByItsWeightsAndANodesOwnWeightsPoseItsCopy) {
  // A triangle with two targets: the first lifts vertex 2 by one in y (given sparse), the second
  // pushes every vertex by one in z and turns the normals towards x.
  Glb g;
  const std::vector<float> pos{0, 0, 0, 1, 0, 0, 0, 1, 0};
  const int lift = g.Data(std::vector<float>{0, 1, 0}, kFloat, "VEC3", 3);
  const int liftAt = g.Data(std::vector<uint16_t>{2}, kUShort, "SCALAR", 1);
  // Without a base view the unlisted elements are zero, so this target leaves vertices 0 and 1
  // where they are.
  json sparseLift = {
      {"componentType", kFloat},
      {"count", 3},
      {"type", "VEC3"},
      {"sparse",
       {{"count", 1},
        {"indices", {{"bufferView", g.doc["accessors"][liftAt]["bufferView"]}, {"componentType", kUShort}}},
        {"values", {{"bufferView", g.doc["accessors"][lift]["bufferView"]}}}}}};
  const int lifted = Glb::Push(g.doc["accessors"], sparseLift);
  const int push = g.Vec3({0, 0, 1, 0, 0, 1, 0, 0, 1});
  const int turn = g.Data(std::vector<float>{1, 0, 0, 1, 0, 0, 1, 0, 0}, kFloat, "VEC3", 3);
  json prim = {{"attributes", {{"POSITION", g.Vec3(pos)}, {"NORMAL", g.Vec3({0, 0, 1, 0, 0, 1, 0, 0, 1})}}},
               {"targets", {{{"POSITION", lifted}}, {{"POSITION", push}, {"NORMAL", turn}}}}};
  // The mesh's default weights: vertex 2 becomes (0, 1, 0) + 0.5 * (0, 1, 0) = (0, 1.5, 0), and
  // the second target has no effect.
  const int mesh = Glb::Push(g.doc["meshes"], {{"primitives", {prim}}, {"weights", {0.5, 0}}});
  const int plain = g.Node({{"name", "default pose"}, {"mesh", mesh}});
  // A node's weights replace the mesh's defaults rather than add to them: vertex 2 becomes (0, 1,
  // 0) + (0, 0, 1) = (0, 1, 1), with none of the lift.
  const int own = g.Node({{"name", "own pose"}, {"mesh", mesh}, {"weights", {0, 1}}});
  g.Scene({g.Node({{"name", "root"}, {"children", {plain, own}}})});
  LogCapture log;
  AssetBundle* b = Load(g, "morph.glb");
  // Expects one mesh although two nodes pose it differently, so the node's posed copy must not
  // appear in the bundle's mesh list.
  auto shared = OnlyMesh(b);
  ASSERT_TRUE(shared);
  ExpectNear(shared->vertices()[2], {0, 1.5f, 0}, "half the lift");
  ExpectNear(shared->vertices()[1], {1, 0, 0}, "untouched by the sparse target");
  // The bounds have to follow the morphed vertices: the unmorphed triangle would end at y = 1.
  EXPECT_NEAR(shared->bounds().max().y, 1.5f, 1e-4f);
  GameObject* root = b->mainAsset();
  ASSERT_TRUE(root);
  // Looks a node up by name and gives an empty pointer when there is none, so the checks below
  // fail instead of reading through null.
  auto meshOf = [&](const char* name) {
    for (Transform* t : root->GetComponentsInChildren<Transform>(true))
      if (t->gameObject()->name == name) return t->gameObject()->GetComponent<MeshFilter>()->sharedMesh();
    return std::shared_ptr<Mesh>{};
  };
  // A node without weights of its own uses the bundle's mesh itself. The node with weights must
  // get a separate one, or posing it would also change this node.
  EXPECT_EQ(meshOf("default pose"), shared);
  auto posed = meshOf("own pose");
  ASSERT_TRUE(posed);
  ASSERT_NE(posed, shared);
  ExpectNear(posed->vertices()[2], {0, 1, 1}, "no lift, pushed");
  // (0, 0, 1) plus the target's (1, 0, 0) is (1, 0, 1), and the expected value is that sum brought
  // back to length one.
  ExpectNear(posed->normals()[0], {0.70710678f, 0, 0.70710678f}, "normal turned halfway to x");
  EXPECT_FALSE(log.Contains("morph")) << "applied, not reported as ignored";
}

TEST_F(GltfFeatures, InstancedNodesDrawTheirMeshAtEveryInstancePose) {
  Glb g;
  g.Use("EXT_mesh_gpu_instancing", true);
  const int mesh = g.Mesh({{"attributes", {{"POSITION", g.Vec3({0, 0, 0, 1, 0, 0, 0, 1, 0})}}}});
  const int t = g.Vec3({0, 0, 0, 2, 0, 0, 0, 0, 3});
  // Rotations as normalised shorts (quantized files), a quarter turn about y for the second.
  const int16_t q = 23170;  // 0.7071 * 32767
  // Twelve shorts at four per element make three rotations, the same count as the translations and
  // scales.
  const int r = g.Data(std::vector<int16_t>{0, 0, 0, 32767, 0, q, 0, q, 0, 0, 0, 32767}, 5122, "VEC4", 4, true);
  const int s = g.Vec3({1, 1, 1, 1, 1, 1, 2, 2, 2});
  // Both nodes share this helper, so they differ only in their instance attributes. The node's own
  // translation of 5 in y has to be added to each instance's.
  auto instanced = [&](json attributes) {
    return g.Node({{"name", "bolts"},
                   {"mesh", mesh},
                   {"translation", {0, 5, 0}},
                   {"extensions", {{"EXT_mesh_gpu_instancing", {{"attributes", attributes}}}}}});
  };
  const int all = instanced({{"TRANSLATION", t}, {"ROTATION", r}, {"SCALE", s}});
  // Three translations against one scale, which leaves the number of instances undecided.
  const int broken = instanced({{"TRANSLATION", t}, {"SCALE", g.Vec3({1, 1, 1})}});  // lengths differ
  g.Scene({g.Node({{"name", "root"}, {"children", {all, broken}}})});
  LogCapture log;
  AssetBundle* b = Load(g, "instanced.glb");
  ASSERT_TRUE(b->isValid()) << b->error();
  GameObject* root = b->mainAsset();
  ASSERT_TRUE(root);
  // The checks read an instantiated copy, so the instance children have to survive copying as well
  // as loading.
  GameObject* copy = Object::Instantiate(root);
  ASSERT_EQ(copy->transform()->childCount(), 2);
  Transform* bolts = copy->transform()->GetChild(0);
  EXPECT_EQ(bolts->gameObject()->GetComponent<MeshFilter>(), nullptr) << "the node itself draws nothing";
  ASSERT_EQ(bolts->childCount(), 3);
  // Instance translations plus the node's (0, 5, 0), in the file's frame since ExpectNear negates
  // z: the third is (0, 0, 3) + (0, 5, 0).
  const Vector3 at[] = {{0, 5, 0}, {2, 5, 0}, {0, 5, 3}};
  for (int i = 0; i < 3; ++i) {
    Transform* inst = bolts->GetChild(i);
    ASSERT_NE(inst->gameObject()->GetComponent<MeshFilter>(), nullptr);
    // The instances share the bundle's one mesh and differ only in their transforms.
    EXPECT_EQ(inst->gameObject()->GetComponent<MeshFilter>()->sharedMesh(), b->meshes().front());
    ExpectNear(inst->position(), at[i], "instance " + std::to_string(i));
  }
  // The quarter turn carries the mesh's x axis to the file's -z; the third copy is twice the size.
  ExpectNear(bolts->GetChild(1)->TransformPoint({1, 0, 0}) - bolts->GetChild(1)->position(), {0, 0, -1}, "turned");
  EXPECT_NEAR(bolts->GetChild(2)->lossyScale().x, 2.0f, 1e-4f);
  // Accessors of unequal length: the mesh is drawn once, said in the log.
  Transform* once = copy->transform()->GetChild(1);
  // The fallback draws on the node itself, the reverse of the instanced case, where the children
  // hold the mesh and the node has none.
  EXPECT_EQ(once->childCount(), 0);
  EXPECT_NE(once->gameObject()->GetComponent<MeshFilter>(), nullptr);
  EXPECT_TRUE(log.Contains("drawn once"));
  // The test made this copy, so it removes it here, before TearDown unloads the bundle whose mesh
  // the copy shows.
  Object::DestroyImmediate(copy);
}

}  // namespace
}  // namespace glbtest
