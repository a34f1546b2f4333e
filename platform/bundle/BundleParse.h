#pragma once
// The thread-free half of bundle loading: the file's bytes become plain records (nodes, lights,
// materials, textures, decoded images, mesh streams already in the engine's frame). Touches no
// engine object, so it runs on a worker thread; AssetBundle builds objects from the result on the
// main thread. The glTF reader stays inside BundleParse.cpp: nothing here names it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/bundle/AssetBundle.h"
#include "platform/math/Math.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

namespace engine {

struct BundleMember;

// A value of the bundle's JSON extras or of an extension, as the document holds it.
struct BundleValue {
  enum class Kind : uint8_t { Null, Bool, Int, Real, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<BundleValue> items;     // arrays
  std::vector<BundleMember> members;  // objects, in key order

  bool IsBool() const { return kind == Kind::Bool; }
  bool IsNumber() const { return kind == Kind::Int || kind == Kind::Real; }
  bool IsString() const { return kind == Kind::String; }
  bool IsArray() const { return kind == Kind::Array; }
  bool IsObject() const { return kind == Kind::Object; }
  int AsInt() const { return static_cast<int>(number); }
  // The member of an object by key; nullptr for a missing key or a value that is no object.
  const BundleValue* Member(std::string_view key) const;
};

// One member of an object value: its key and value.
struct BundleMember {
  std::string first;
  BundleValue second;
};

struct ParsedNode {
  std::string name;
  // The pose as the document gives it: a column-major matrix, or translation, rotation, scale.
  std::vector<double> matrix, translation, rotation, scale;
  int mesh = -1;
  std::vector<double> weights;  // morph target weights of this node's mesh (empty: the mesh's own)
  std::vector<int> children;
  BundleValue extras;
  BundleValue extensions;  // an object by extension name
  // Copies of the mesh drawn at these poses under the node (GPU instancing), in the file's frame.
  struct Instance {
    Vector3 translation;
    Quaternion rotation = Quaternion::identity();
    Vector3 scale = Vector3::one();
  };
  std::vector<Instance> instances;
};

struct ParsedLight {
  std::string type;  // "directional", "spot" or "point"
  std::vector<double> color;
  double intensity = 1;
  double range = 0;
  double innerConeAngle = 0, outerConeAngle = 0;  // half angles, radians
};

// A material's use of a texture: which one, which texture coordinates and how they are moved.
struct ParsedTextureRef {
  int index = -1;  // glTF texture (-1: none)
  int texCoord = 0;
  Vector2 offset{0, 0};
  Vector2 scale{1, 1};
  float rotation = 0;  // radians
};

struct ParsedMaterial {
  std::string name;
  BundleValue extras;
  BundleValue extensions;
  std::vector<double> baseColorFactor{1, 1, 1, 1};
  ParsedTextureRef baseColorTexture;
  double metallicFactor = 1, roughnessFactor = 1;
  ParsedTextureRef metallicRoughnessTexture;
  ParsedTextureRef normalTexture;
  double normalScale = 1;
  ParsedTextureRef occlusionTexture;
  double occlusionStrength = 1;
  std::vector<double> emissiveFactor{0, 0, 0};
  ParsedTextureRef emissiveTexture;
  // Maps of the material extensions (clear coat, sheen, transmission, volume), by their names there.
  ParsedTextureRef clearcoatTexture, clearcoatRoughnessTexture, clearcoatNormalTexture;
  double clearcoatNormalScale = 1;
  ParsedTextureRef sheenColorTexture, sheenRoughnessTexture;
  ParsedTextureRef transmissionTexture, thicknessTexture;
  std::string alphaMode = "OPAQUE";
  double alphaCutoff = 0.5;
  bool doubleSided = false;
};

// How a texture is sampled, already in the engine's terms.
struct ParsedSampler {
  TextureSampling sampling;  // both wrap modes and the filters, as given
  // The nearest single settings a texture holds for users that read it without a material.
  TextureWrapMode wrapMode = TextureWrapMode::Repeat;
  FilterMode filterMode = FilterMode::Bilinear;
  bool mipmaps = true;
};

struct ParsedTexture {
  int source = -1;   // image
  int sampler = -1;  // -1: none given
};

struct ParsedImage {
  std::string name;
  bool ok = false;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

struct ParsedMesh {
  std::string name;
  std::vector<Vector3> positions;
  std::vector<Vector3> normals;
  std::vector<Vector2> uvs;
  std::vector<Vector4> tangents;
  std::vector<Vector2> uv2s;  // empty when no primitive has a second set
  std::vector<Color> colors;  // empty when no primitive has vertex colours
  std::vector<uint32_t> indices;
  std::vector<SubMesh> subMeshes;
  std::vector<int> materials;  // glTF material per sub-mesh (-1: none)
  bool computeNormals = false;
  // Morph targets: per target, the offsets of every vertex (zero where a primitive has none), in
  // the engine's frame; the mesh's own weights are already applied to the streams above.
  struct Target {
    std::vector<Vector3> positions, normals, tangents;  // empty when no primitive moves that stream
  };
  std::vector<Target> targets;
  std::vector<float> weights;  // applied per target
};

struct ParsedBundle {
  std::string label;
  bool ok = false;
  std::string error;
  std::vector<std::string> warnings;
  BundleKind kind = BundleKind::None;
  std::string name;
  std::vector<ParsedNode> nodes;
  std::vector<ParsedLight> lights;
  std::vector<ParsedMaterial> materials;
  std::vector<ParsedSampler> samplers;
  std::vector<ParsedTexture> textures;
  std::vector<ParsedImage> images;
  std::vector<ParsedMesh> meshes;
  // Root nodes per glTF scene (the template's root is scenes[default][0] for object bundles).
  std::vector<std::vector<int>> sceneRoots;
  std::vector<std::string> sceneNames;
  int defaultScene = 0;
};

// Adds the targets' offsets, each times its weight, to the streams (normals stay unit length,
// tangents keep their sign). Streams of another length than the targets' are left as they are.
void ApplyMorph(const std::vector<ParsedMesh::Target>& targets, const std::vector<float>& weights,
                std::vector<Vector3>& positions, std::vector<Vector3>& normals, std::vector<Vector4>& tangents);

// Parses a bundle held in memory. Never throws; failures leave ok false with the reason in error.
std::shared_ptr<ParsedBundle> ParseBundle(const uint8_t* data, size_t size, const std::string& label);
// Reads the file and parses it.
std::shared_ptr<ParsedBundle> ParseBundleFile(const std::string& path);

}  // namespace engine
