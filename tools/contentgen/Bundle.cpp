/*
 * Collects meshes, materials, textures, lights and nodes in a glTF model and writes them as one
 * binary file. The Add methods return indexes that later calls take, so textures come before
 * materials, materials before meshes, and parents before children. All binary data goes into one
 * growing buffer, while components, layers and active flags wait in lists parallel to the nodes.
 * Serialize encodes a copy of the model, then WithNodeExtras adds those lists to the finished
 * JSON. Positions, normals and rotations are mirrored in z on the way in.
 */
#include "tools/contentgen/Bundle.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>
#include <stdexcept>

#include <tiny_gltf.h>

#include "tools/contentgen/FileOut.h"

namespace contentgen {

// Goes through the shortest decimal text that still gives the same float. 0.1f widened to double
// is 0.10000000149011612; here it becomes "0.1" and is read back as 0.1, so the JSON stays short.
// One byte of the buffer is kept for the terminating zero that strtod needs.
double Clean(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf - 1, float(v));
  *r.ptr = 0;
  return std::strtod(buf, nullptr);
}

namespace {

// Converts recursively, so nested lists and objects keep their shape. Integers are read as int and
// have to fit its range; null and the remaining types become an empty value.
tinygltf::Value ToValue(const json& j) {
  switch (j.type()) {
    case json::value_t::object: {
      tinygltf::Value::Object o;
      for (auto it = j.begin(); it != j.end(); ++it) o.emplace(it.key(), ToValue(it.value()));
      return tinygltf::Value(std::move(o));
    }
    case json::value_t::array: {
      tinygltf::Value::Array a;
      for (const json& e : j) a.push_back(ToValue(e));
      return tinygltf::Value(std::move(a));
    }
    case json::value_t::string: return tinygltf::Value(j.get<std::string>());
    case json::value_t::boolean: return tinygltf::Value(j.get<bool>());
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return tinygltf::Value(j.get<int>());
    case json::value_t::number_float: return tinygltf::Value(Clean(j.get<double>()));
    default: return tinygltf::Value();
  }
}

// The engine's frame mirrored in z is glTF's frame.
Vec3 ToGltf(Vec3 v) { return {v.x, v.y, -v.z}; }

// Does not round to six places: the number keeps as many digits as its float value needs.
double Round6(double v) { return Clean(v); }

}  // namespace

// The bundle owns the model it allocates here and frees it in the destructor.
Bundle::Bundle(std::string kind, std::string name)
    : kind_(std::move(kind)), name_(std::move(name)), model_(new tinygltf::Model()) {
  model_->asset.version = "2.0";
  model_->asset.generator = "vellmora-contentgen";
  // A braced list of pairs that each start with a string becomes a JSON object, so this is
  // {"bundle": {"kind": ..., "name": ..., "version": 1}}.
  json bundle = {{"bundle", {{"kind", kind_}, {"name", name_}, {"version", 1}}}};
  model_->asset.extras = ToValue(bundle);
}

Bundle::~Bundle() { delete model_; }

// Appends the bytes as a view of their own and returns the index of the new accessor. The buffer
// is first filled up to a multiple of 4, as glTF wants aligned data: after three 16-bit indices, 6
// bytes, the next view starts at offset 8. The filling belongs to no view. A type other than the
// three compared below is taken as VEC4.
int Bundle::AddAccessor(const void* data, size_t bytes, int componentType, int count, const std::string& type,
                        int target, const std::vector<double>& min, const std::vector<double>& max) {
  while (buffer_.size() % 4) buffer_.push_back(0);
  tinygltf::BufferView view;
  view.buffer = 0;
  view.byteOffset = buffer_.size();
  view.byteLength = bytes;
  view.target = target;
  const auto* p = static_cast<const uint8_t*>(data);
  buffer_.insert(buffer_.end(), p, p + bytes);
  model_->bufferViews.push_back(view);

  tinygltf::Accessor acc;
  acc.bufferView = int(model_->bufferViews.size()) - 1;
  acc.componentType = componentType;
  acc.count = size_t(count);
  acc.type = type == "SCALAR" ? TINYGLTF_TYPE_SCALAR
             : type == "VEC2" ? TINYGLTF_TYPE_VEC2
             : type == "VEC3" ? TINYGLTF_TYPE_VEC3
                              : TINYGLTF_TYPE_VEC4;
  acc.minValues = min;
  acc.maxValues = max;
  model_->accessors.push_back(acc);
  return int(model_->accessors.size()) - 1;
}

int Bundle::AddMaterial(const MaterialDesc& d) {
  tinygltf::Material m;
  m.name = d.name;
  m.pbrMetallicRoughness.baseColorFactor = {Round6(d.baseColor[0]), Round6(d.baseColor[1]), Round6(d.baseColor[2]),
                                            Round6(d.baseColor[3])};
  m.pbrMetallicRoughness.metallicFactor = Round6(d.metallic);
  m.pbrMetallicRoughness.roughnessFactor = Round6(d.roughness);
  // Texture indexes are those returned by AddTexturePng; a negative one means no texture.
  if (d.baseColorTexture >= 0) m.pbrMetallicRoughness.baseColorTexture.index = d.baseColorTexture;
  if (d.normalTexture >= 0) m.normalTexture.index = d.normalTexture;
  // glTF limits the emissive factor to 1, so the strength is multiplied in and the result capped:
  // 0.2 at strength 3 gives 0.6, and 0.5 at strength 4 gives 1, not 2.
  m.emissiveFactor = {Round6(std::min(1.0f, d.emissive[0] * d.emissiveStrength)),
                      Round6(std::min(1.0f, d.emissive[1] * d.emissiveStrength)),
                      Round6(std::min(1.0f, d.emissive[2] * d.emissiveStrength))};
  m.alphaMode = d.alphaMode.empty() ? "OPAQUE" : d.alphaMode;
  m.doubleSided = d.doubleSided;
  if (d.clearcoat > 0) {
    tinygltf::Value::Object cc;
    cc["clearcoatFactor"] = tinygltf::Value(Round6(d.clearcoat));
    cc["clearcoatRoughnessFactor"] = tinygltf::Value(Round6(d.clearcoatRoughness));
    m.extensions["KHR_materials_clearcoat"] = tinygltf::Value(std::move(cc));
    // Remembered for Serialize, because a glTF file has to list the extensions it uses.
    usesClearcoat_ = true;
  }
  if (!d.shader.empty()) m.extras = ToValue(json{{"shader", d.shader}});
  model_->materials.push_back(m);
  return int(model_->materials.size()) - 1;
}

// Stores the PNG as it is inside the buffer. Its view gets no target, since that field is meant
// for vertex and index data.
int Bundle::AddTexturePng(const std::string& name, const std::vector<uint8_t>& png) {
  while (buffer_.size() % 4) buffer_.push_back(0);
  tinygltf::BufferView view;
  view.buffer = 0;
  view.byteOffset = buffer_.size();
  view.byteLength = png.size();
  buffer_.insert(buffer_.end(), png.begin(), png.end());
  model_->bufferViews.push_back(view);

  tinygltf::Image image;
  image.name = name;
  image.mimeType = "image/png";
  image.bufferView = int(model_->bufferViews.size()) - 1;
  model_->images.push_back(image);

  // All textures share one repeating, mipmapped sampler. It is created with the first texture, so
  // its index is always 0.
  if (model_->samplers.empty()) {
    tinygltf::Sampler s;
    s.magFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
    s.minFilter = TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR;
    s.wrapS = TINYGLTF_TEXTURE_WRAP_REPEAT;
    s.wrapT = TINYGLTF_TEXTURE_WRAP_REPEAT;
    model_->samplers.push_back(s);
  }
  tinygltf::Texture t;
  t.name = name;
  t.source = int(model_->images.size()) - 1;
  t.sampler = 0;
  model_->textures.push_back(t);
  return int(model_->textures.size()) - 1;
}

int Bundle::AddMesh(const std::string& name, const std::vector<Primitive>& primitives) {
  tinygltf::Mesh mesh;
  mesh.name = name;
  for (const Primitive& prim : primitives) {
    const MeshData& md = prim.mesh;
    // Empty primitives are skipped, and a mesh left with none is refused at the end, since glTF
    // requires at least one. The number of positions also serves as the count for normals and
    // texture coordinates, so a primitive has to bring as many of each.
    if (md.empty()) continue;
    const int count = int(md.positions.size());
    std::vector<float> pos, nrm, uv;
    pos.reserve(size_t(count) * 3);
    std::vector<double> mn(3, std::numeric_limits<double>::max()), mx(3, std::numeric_limits<double>::lowest());
    for (const Vec3& p : md.positions) {
      const Vec3 g = ToGltf(p);
      const float c[3] = {g.x, g.y, g.z};
      for (int k = 0; k < 3; ++k) {
        pos.push_back(c[k]);
        // glTF demands the bounds of the positions. They are taken from the mirrored values that
        // are written: a source z from 1 to 3 gives a minimum of -3 and a maximum of -1.
        mn[size_t(k)] = std::min(mn[size_t(k)], double(c[k]));
        mx[size_t(k)] = std::max(mx[size_t(k)], double(c[k]));
      }
    }
    for (const Vec3& n : md.normals) {
      const Vec3 g = Normalize(ToGltf(n));
      nrm.insert(nrm.end(), {g.x, g.y, g.z});
    }
    for (const auto& t : md.uvs) uv.insert(uv.end(), {t[0], t[1]});

    tinygltf::Primitive p;
    p.mode = TINYGLTF_MODE_TRIANGLES;
    p.material = prim.material;
    p.attributes["POSITION"] = AddAccessor(pos.data(), pos.size() * 4, TINYGLTF_COMPONENT_TYPE_FLOAT, count, "VEC3",
                                           TINYGLTF_TARGET_ARRAY_BUFFER, mn, mx);
    p.attributes["NORMAL"] = AddAccessor(nrm.data(), nrm.size() * 4, TINYGLTF_COMPONENT_TYPE_FLOAT, count, "VEC3",
                                         TINYGLTF_TARGET_ARRAY_BUFFER);
    p.attributes["TEXCOORD_0"] = AddAccessor(uv.data(), uv.size() * 4, TINYGLTF_COMPONENT_TYPE_FLOAT, count, "VEC2",
                                             TINYGLTF_TARGET_ARRAY_BUFFER);

    // Mirroring turns the winding around: write each triangle in reverse order.
    std::vector<uint32_t> idx;
    idx.reserve(md.indices.size());
    // Triangle (0, 1, 2) is written as (0, 2, 1). The condition drops an incomplete triangle at
    // the end: of 7 indices, the first 6 are used.
    for (size_t i = 0; i + 2 < md.indices.size(); i += 3)
      idx.insert(idx.end(), {md.indices[i], md.indices[i + 2], md.indices[i + 1]});
    // With 65535 vertices the highest index is 65534. The value 65535 must not occur in 16-bit
    // indices, because glTF reserves it for primitive restart, so larger meshes take 32 bits.
    if (count <= 65535) {
      std::vector<uint16_t> small(idx.begin(), idx.end());
      p.indices = AddAccessor(small.data(), small.size() * 2, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, int(small.size()),
                              "SCALAR", TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    } else {
      p.indices = AddAccessor(idx.data(), idx.size() * 4, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, int(idx.size()),
                              "SCALAR", TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    }
    mesh.primitives.push_back(p);
  }
  if (mesh.primitives.empty()) throw std::logic_error("mesh " + name + " has no triangles");
  model_->meshes.push_back(mesh);
  return int(model_->meshes.size()) - 1;
}

// The three lists grow together with the nodes, so one index serves them all. A layer of -1 stands
// for none, and a new node is active. A negative parent makes the node a root; any other must
// already have been added.
int Bundle::AddNode(const std::string& name, int parent) {
  tinygltf::Node n;
  n.name = name;
  model_->nodes.push_back(n);
  const int index = int(model_->nodes.size()) - 1;
  components_.push_back(json::array());
  layers_.push_back(-1);
  active_.push_back(1);
  if (parent >= 0) model_->nodes[size_t(parent)].children.push_back(index);
  else roots_.push_back(index);
  return index;
}

void Bundle::SetTransform(int node, Vec3 p, Quat q, Vec3 s) {
  tinygltf::Node& n = model_->nodes.at(size_t(node));
  const Vec3 g = ToGltf(p);
  // Cleared first, so a later call can also return a node to the identity. Parts equal to the glTF
  // defaults are left out of the file; a rotation counts as identity when x, y and z are zero,
  // whatever w is.
  n.translation.clear();
  n.rotation.clear();
  n.scale.clear();
  if (g.x != 0 || g.y != 0 || g.z != 0) n.translation = {Round6(g.x), Round6(g.y), Round6(g.z)};
  // mirroring z: (x, y, z, w) -> (-x, -y, z, w)
  if (q.x != 0 || q.y != 0 || q.z != 0) n.rotation = {Round6(-q.x), Round6(-q.y), Round6(q.z), Round6(q.w)};
  // Mirroring does not change the scale, as its factors apply along the axes in either direction.
  if (s.x != 1 || s.y != 1 || s.z != 1) n.scale = {Round6(s.x), Round6(s.y), Round6(s.z)};
}

// at() throws for a node that does not exist, also for a negative index, which turns into a huge
// unsigned number. The mesh index is stored unchecked.
void Bundle::SetMesh(int node, int mesh) { model_->nodes.at(size_t(node)).mesh = mesh; }

void Bundle::AddComponent(int node, json component) { components_.at(size_t(node)).push_back(std::move(component)); }

void Bundle::SetLayer(int node, int layer) { layers_.at(size_t(node)) = layer; }

void Bundle::SetActive(int node, bool active) { active_.at(size_t(node)) = active ? 1 : 0; }

void Bundle::AddLight(int node, const std::string& type, std::array<float, 3> color, float intensity, float range,
                      float innerCone, float outerCone) {
  tinygltf::Light l;
  l.name = model_->nodes.at(size_t(node)).name;
  l.type = type;
  l.color = {Round6(color[0]), Round6(color[1]), Round6(color[2])};
  l.intensity = Round6(intensity);
  l.range = Round6(range);
  if (type == "spot") {
    l.spot.innerConeAngle = Round6(innerCone);
    l.spot.outerConeAngle = Round6(outerCone);
  }
  // The light goes into the model's list and the node refers to it by index. A second light on the
  // same node would replace that reference.
  model_->lights.push_back(l);
  tinygltf::Value::Object ext;
  ext["light"] = tinygltf::Value(int(model_->lights.size()) - 1);
  model_->nodes.at(size_t(node)).extensions["KHR_lights_punctual"] = tinygltf::Value(std::move(ext));
}

int Bundle::NodeCount() const { return int(model_->nodes.size()); }

const std::string& Bundle::NodeName(int node) const { return model_->nodes.at(size_t(node)).name; }

std::vector<uint8_t> Bundle::Serialize() {
  // A bundle of kind "object" stands for a single tree, so any other number of roots is an error.
  if (kind_ == "object" && roots_.size() != 1)
    throw std::logic_error("object bundle " + name_ + " must have exactly one root node");
  // Scene, buffer and extension list are added to a copy. The bundle itself stays as it was, so it
  // can be serialized again without collecting them twice.
  tinygltf::Model m = *model_;
  tinygltf::Scene scene;
  scene.name = name_;
  scene.nodes = roots_;
  m.scenes = {scene};
  m.defaultScene = 0;
  tinygltf::Buffer buffer;
  buffer.data = buffer_;
  while (buffer.data.size() % 4) buffer.data.push_back(0);
  m.buffers = {buffer};
  if (usesClearcoat_) m.extensionsUsed.push_back("KHR_materials_clearcoat");

  tinygltf::TinyGLTF writer;
  std::ostringstream out;
  // The two flags choose compact JSON and the binary container, which WithNodeExtras relies on.
  if (!writer.WriteGltfSceneToStream(&m, out, false, true)) throw std::runtime_error("cannot encode bundle " + name_);
  return WithNodeExtras(out.str());
}

// tinygltf writes empty lists in extras as null; component fields keep their empty lists, so the
// node extras are put into the finished file's JSON chunk here.
std::vector<uint8_t> Bundle::WithNodeExtras(const std::string& glb) const {
  auto u32 = [&](size_t at) {
    uint32_t v;
    std::memcpy(&v, glb.data() + at, 4);
    return v;
  };
  // A binary glTF file starts with a 12-byte header, followed by the length of the JSON chunk at
  // 12, its type at 16 and its text from 20. Anything shorter or of another type cannot be taken
  // apart here.
  if (glb.size() < 20 || u32(16) != 0x4E4F534Au) throw std::runtime_error("unexpected encoding of bundle " + name_);
  const uint32_t jsonLength = u32(12);
  json doc = json::parse(glb.substr(20, jsonLength));
  // numbers as short as their single-precision values
  std::function<void(json&)> clean = [&](json& j) {
    if (j.is_number_float()) j = Clean(j.get<double>());
    if (j.is_structured())
      for (json& child : j) clean(child);
  };
  for (size_t i = 0; i < components_.size(); ++i) {
    json extras = json::object();
    if (!components_[i].empty()) {
      extras["components"] = components_[i];
      clean(extras["components"]);
    }
    // Layer 0 is written, since only negative values mean none. Active nodes get no entry, and a
    // node with nothing to say gets no extras at all.
    if (layers_[i] >= 0) extras["layer"] = layers_[i];
    if (!active_[i]) extras["active"] = false;
    if (!extras.empty()) doc["nodes"][i]["extras"] = extras;
  }
  std::string text = doc.dump();
  while (text.size() % 4) text += ' ';
  // The rest of the file is the binary chunk with its own header. It is copied unchanged, because
  // view offsets count from the start of the buffer and do not move when the JSON grows.
  const std::string binChunk = glb.substr(20 + jsonLength);
  // The header holds the length of the whole file, so it is worked out after padding. JSON of 101
  // bytes is padded to 104, and with a binary chunk of 208 the total is 12 + 8 + 104 + 208 = 332.
  const uint32_t total = uint32_t(12 + 8 + text.size() + binChunk.size());
  std::vector<uint8_t> outBytes;
  auto put = [&](uint32_t v) {
    // Copies the number in the machine's own byte order. The format is little-endian, so this
    // expects a little-endian host, as does the reading above.
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    outBytes.insert(outBytes.end(), p, p + 4);
  };
  put(0x46546C67u);  // "glTF"
  put(2);
  put(total);
  put(uint32_t(text.size()));
  put(0x4E4F534Au);  // "JSON"
  outBytes.insert(outBytes.end(), text.begin(), text.end());
  outBytes.insert(outBytes.end(), binChunk.begin(), binChunk.end());
  return outBytes;
}

// Serialize runs before the write begins, so if it throws, nothing at the path has been touched.
void Bundle::Save(const std::filesystem::path& path) { WriteFileAtomic(path, Serialize()); }

}  // namespace contentgen
