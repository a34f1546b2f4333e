/*
 * Assembles a GLB file in memory for a test to load. The adding helpers append to the JSON
 * document or the binary data and mostly return the index of the new entry, so calls nest: data
 * yields an accessor, a primitive names accessors, a mesh holds the primitive, a node names the
 * mesh and a scene lists nodes. Tests may also edit the document directly for cases the helpers do
 * not cover. Serialising comes last, because it pads the data and fills in the buffer length and
 * default scene.
 */
#pragma once
// Small binary glTF files written by the tests themselves: a JSON document built with nlohmann
// plus one binary chunk, so each test shows exactly the feature it checks.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace glbtest {

inline constexpr int kFloat = 5126;
inline constexpr int kUByte = 5121;
inline constexpr int kUShort = 5123;
inline constexpr int kUInt = 5125;

struct Glb {
  nlohmann::json doc;
  std::vector<uint8_t> bin;

  explicit Glb(const std::string& kind = "object", const std::string& name = "probe") {
    doc["asset"] = {{"version", "2.0"}, {"extras", {{"bundle", {{"kind", kind}, {"name", name}, {"version", 1}}}}}};
  }

  // A key first touched through doc[...] is null, and push_back turns null into an array, so the
  // first Push creates the list and returns 0.
  static int Push(nlohmann::json& list, nlohmann::json item) {
    list.push_back(std::move(item));
    return static_cast<int>(list.size()) - 1;
  }
  // Pads before taking the offset, so views start on four-byte boundaries: after a view of 1 byte
  // at 36 the next starts at 40. byteLength leaves the padding out.
  int View(const void* data, size_t bytes) {
    while (bin.size() % 4) bin.push_back(0);
    const size_t at = bin.size();
    const auto* p = static_cast<const uint8_t*>(data);
    bin.insert(bin.end(), p, p + bytes);
    return Push(doc["bufferViews"], {{"buffer", 0}, {"byteOffset", at}, {"byteLength", bytes}});
  }
  int Accessor(const void* data, size_t bytes, int componentType, size_t count, const std::string& type,
               bool normalized = false) {
    nlohmann::json a = {
        {"bufferView", View(data, bytes)}, {"componentType", componentType}, {"count", count}, {"type", type}};
    if (normalized) a["normalized"] = true;
    return Push(doc["accessors"], std::move(a));
  }
  // perElement has to agree with type, since it turns values into elements: nine floats with
  // perElement 3 give a count of 3.
  template <typename T>
  int Data(const std::vector<T>& v, int componentType, const std::string& type, int perElement,
           bool normalized = false) {
    return Accessor(v.data(), v.size() * sizeof(T), componentType, v.size() / static_cast<size_t>(perElement), type,
                    normalized);
  }
  int Vec3(const std::vector<float>& v) {
    const int a = Data(v, kFloat, "VEC3", 3);
    // Positions carry their bounds, as files must.
    std::vector<float> mn{1e30f, 1e30f, 1e30f}, mx{-1e30f, -1e30f, -1e30f};
    for (size_t i = 0; i < v.size(); ++i) {
      mn[i % 3] = std::min(mn[i % 3], v[i]);
      mx[i % 3] = std::max(mx[i % 3], v[i]);
    }
    doc["accessors"][static_cast<size_t>(a)]["min"] = mn;
    doc["accessors"][static_cast<size_t>(a)]["max"] = mx;
    return a;
  }
  int Vec2(const std::vector<float>& v) { return Data(v, kFloat, "VEC2", 2); }
  int Vec4(const std::vector<float>& v) { return Data(v, kFloat, "VEC4", 4); }
  int Indices(const std::vector<uint16_t>& v) { return Data(v, kUShort, "SCALAR", 1); }
  int Image(const std::vector<uint8_t>& png) {
    return Push(doc["images"], {{"bufferView", View(png.data(), png.size())}, {"mimeType", "image/png"}});
  }
  int Sampler(nlohmann::json s) { return Push(doc["samplers"], std::move(s)); }
  int Texture(int image, int sampler = -1) {
    nlohmann::json t = {{"source", image}};
    if (sampler >= 0) t["sampler"] = sampler;
    return Push(doc["textures"], std::move(t));
  }
  int Material(nlohmann::json m) { return Push(doc["materials"], std::move(m)); }
  int Mesh(nlohmann::json primitive) { return Push(doc["meshes"], {{"primitives", {std::move(primitive)}}}); }
  int Node(nlohmann::json n) { return Push(doc["nodes"], std::move(n)); }
  void Scene(std::vector<int> roots) { Push(doc["scenes"], {{"nodes", roots}}); }
  void Use(const std::string& extension, bool required = false) {
    Push(doc["extensionsUsed"], extension);
    if (required) Push(doc["extensionsRequired"], extension);
  }

  std::vector<uint8_t> Bytes() {
    while (bin.size() % 4) bin.push_back(0);
    // Set after the padding, so the length in the JSON equals that of the binary chunk.
    if (!bin.empty()) doc["buffers"][0]["byteLength"] = bin.size();  // the binary chunk; others stay
    if (!doc.contains("scene") && doc.contains("scenes")) doc["scene"] = 0;
    std::string json = doc.dump();
    while (json.size() % 4) json.push_back(' ');
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
      for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    // 12 bytes of file header plus 8 for each chunk header: 100 bytes of JSON and 36 of data give
    // 164. With no data the second chunk is left out here and below.
    const uint32_t total = static_cast<uint32_t>(12 + 8 + json.size() + (bin.empty() ? 0 : 8 + bin.size()));
    u32(0x46546C67);
    u32(2);
    u32(total);
    u32(static_cast<uint32_t>(json.size()));
    u32(0x4E4F534A);
    out.insert(out.end(), json.begin(), json.end());
    if (!bin.empty()) {
      u32(static_cast<uint32_t>(bin.size()));
      u32(0x004E4942);
      out.insert(out.end(), bin.begin(), bin.end());
    }
    return out;
  }
};

}  // namespace glbtest
