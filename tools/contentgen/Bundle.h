#pragma once
// A content bundle under construction: one binary glTF 2.0 file holding a scene (environments) or
// one object template (cars, curtains). Everything is given in the engine's frame (left-handed,
// y up, z forward); the writer mirrors z into glTF's right-handed frame and reverses the triangle
// winding, so the file is correct glTF for any viewer and the engine's reader mirrors it back.
//
// Node extras carry "components" (a list of {"type": ..., fields...}), "layer" and "active";
// component fields reference other parts of the same bundle as {"node": i}, {"material": i} or
// {"mesh": i} and are written in the engine's frame, exactly as a scene author sets them.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/contentgen/Geometry.h"

namespace tinygltf {
class Model;
struct Material;
}  // namespace tinygltf

namespace contentgen {

using json = nlohmann::ordered_json;

// A number as short as its single-precision value allows (0.65f is written 0.65, not
// 0.64999997615814209), so documents stay readable and stable.
double Clean(double v);

// Reference values for component fields.
inline json NodeRef(int node) { return json{{"node", node}}; }
inline json MaterialRef(int material) { return json{{"material", material}}; }
inline json MeshRef(int mesh) { return json{{"mesh", mesh}}; }
inline json V3(Vec3 v) { return json::array({Clean(v.x), Clean(v.y), Clean(v.z)}); }
inline json V2(float x, float y) { return json::array({Clean(x), Clean(y)}); }
inline json Rgba(float r, float g, float b, float a = 1.0f) {
  return json::array({Clean(r), Clean(g), Clean(b), Clean(a)});
}

struct MaterialDesc {
  std::string name;
  std::array<float, 4> baseColor{1, 1, 1, 1};
  float metallic = 0.0f;
  float roughness = 0.5f;
  std::array<float, 3> emissive{0, 0, 0};
  float emissiveStrength = 1.0f;  // folded into the emissive factor (kept within 0..1 per channel)
  std::string alphaMode;          // "" (opaque), "BLEND", "MASK"
  bool doubleSided = false;
  float clearcoat = 0.0f;  // KHR_materials_clearcoat factor; 0 writes no extension
  float clearcoatRoughness = 0.03f;
  std::string shader;  // extras.shader: "carpaint", "glass", "unlit" or empty
  int baseColorTexture = -1;
  int normalTexture = -1;
};

struct Primitive {
  MeshData mesh;
  int material = -1;
};

class Bundle {
 public:
  Bundle(std::string kind, std::string name);
  ~Bundle();
  Bundle(const Bundle&) = delete;
  Bundle& operator=(const Bundle&) = delete;

  const std::string& Name() const { return name_; }

  int AddMaterial(const MaterialDesc& desc);
  // A PNG image embedded in the file and a texture sampling it (repeating, mip-mapped).
  int AddTexturePng(const std::string& name, const std::vector<uint8_t>& png);
  int AddMesh(const std::string& name, const std::vector<Primitive>& primitives);

  // Nodes are created in order; a negative parent makes a root node of the scene.
  int AddNode(const std::string& name, int parent = -1);
  void SetTransform(int node, Vec3 position, Quat rotation = {}, Vec3 scale = {1, 1, 1});
  void SetMesh(int node, int mesh);
  void AddComponent(int node, json component);
  void SetLayer(int node, int layer);
  void SetActive(int node, bool active);
  // KHR_lights_punctual light on a node; "point", "spot" or "directional". Spot and directional
  // lights shine along the node's forward axis (+z in the engine's frame).
  void AddLight(int node, const std::string& type, std::array<float, 3> color, float intensity, float range = 0,
                float innerCone = 0.3f, float outerCone = 0.6f);

  int NodeCount() const;
  const std::string& NodeName(int node) const;

  // The finished .glb bytes; the same content always gives the same bytes.
  std::vector<uint8_t> Serialize();
  void Save(const std::filesystem::path& path);

 private:
  int AddAccessor(const void* data, size_t bytes, int componentType, int count, const std::string& type, int target,
                  const std::vector<double>& min = {}, const std::vector<double>& max = {});
  std::vector<uint8_t> WithNodeExtras(const std::string& glb) const;

  std::string kind_;
  std::string name_;
  tinygltf::Model* model_;
  std::vector<uint8_t> buffer_;
  std::vector<json> components_;
  std::vector<int> layers_;
  std::vector<int> active_;
  std::vector<int> roots_;
  bool usesClearcoat_ = false;
};

}  // namespace contentgen
