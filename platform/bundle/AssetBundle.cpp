/*
 * Turns parsed glTF bundles into live engine content and keeps track of the loaded handles. The
 * load functions parse, BuildFrom makes textures, materials, meshes and then either an inactive
 * template object or a list of scene paths, and Finish rejects duplicates, registers scene
 * builders and takes ownership. NodeBuild creates a tree's objects first and their components
 * second, for the template and for scene loads alike. Unload either destroys what was made or
 * hands the assets to a retained list, which the Resources sweep thins out once nothing else holds
 * them.
 */
#include "platform/bundle/AssetBundle.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/bundle/BundleParse.h"
#include "platform/bundle/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/Player.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/render/Light.h"
#include "platform/render/Renderer.h"

namespace engine {

namespace {

// Deepest node nesting read from a bundle; deeper nodes are dropped with a warning.
constexpr int kMaxNodeDepth = 200;

// One record shared by all bundles. Unloading moves a handle from loaded to retired, while its
// assets may move to retained, so handle and assets end their lives separately.
struct BundleState {
  // Owns the handles, failed loads included, since Finish stores and returns those too.
  std::vector<std::unique_ptr<AssetBundle>> loaded;
  // Unloaded handles stay readable (as destroyed) until a later frame.
  std::vector<std::pair<int64_t, std::unique_ptr<AssetBundle>>> retired;
  // Assets of unloaded bundles, until a sweep finds nothing else holds them.
  std::vector<std::shared_ptr<Asset>> retained;
  bool resetHook = false;
};

BundleState& State() {
  // Built on first use, so it does not depend on the order in which static objects elsewhere are
  // initialised.
  static BundleState s;
  return s;
}

void PurgeRetired(bool all) {
  auto& r = State().retired;
  const int64_t frame = Player::frameCount();
  // A handle retired in frame 120 survives each call made during frame 120 and goes with the first
  // one from frame 121 on. With all set, the frame does not matter.
  r.erase(std::remove_if(r.begin(), r.end(), [&](const auto& e) { return all || e.first < frame; }), r.end());
}

void InstallResetHook() {
  auto& st = State();
  // Finish calls this on each load; the flag keeps the hook from being added twice.
  if (st.resetHook) return;
  st.resetHook = true;
  Player::AddResetHook([] {
    // Unloading moves the handles into retired, so the purge has to come after it. The last step
    // drops the hold on assets kept by earlier unloads, used or not.
    AssetBundle::UnloadAllAssetBundles(true);
    PurgeRetired(true);
    State().retained.clear();
  });
}

// One NaN or infinity rejects the whole vector. An empty vector passes, so callers check the size
// as well.
bool Finite(const std::vector<double>& v) {
  for (double d : v)
    if (!std::isfinite(d)) return false;
  return true;
}

// The node's pose in the engine's frame: z mirrored once for position and rotation.
void NodePose(const ParsedNode& n, Vector3& t, Quaternion& q, Vector3& s) {
  // Starting from the identity pose, a part that is missing, has the wrong size or is not finite
  // keeps its default without spoiling the others. A usable matrix replaces all three parts.
  t = {};
  q = Quaternion::identity();
  s = Vector3::one();
  if (n.matrix.size() == 16 && Finite(n.matrix)) {
    Matrix4x4 m;
    // glTF lists a matrix column by column, so the first index is the column: element 12, the x
    // translation, lands in m[3][0].
    for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = static_cast<float>(n.matrix[static_cast<size_t>(i)]);
    m.Decompose(t, q, s);
  } else {
    if (n.translation.size() == 3 && Finite(n.translation))
      t = {static_cast<float>(n.translation[0]), static_cast<float>(n.translation[1]),
           static_cast<float>(n.translation[2])};
    if (n.rotation.size() == 4 && Finite(n.rotation))
      q = {static_cast<float>(n.rotation[0]), static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2]),
           static_cast<float>(n.rotation[3])};
    if (n.scale.size() == 3 && Finite(n.scale))
      s = {static_cast<float>(n.scale[0]), static_cast<float>(n.scale[1]), static_cast<float>(n.scale[2])};
  }
  const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  // A quaternion of almost no length describes no rotation; the negated test catches NaN as well.
  if (!(len > 1e-6f) || !std::isfinite(len)) q = Quaternion::identity();
  t.z = -t.z;
  // Mirroring z reverses turns about x and y and keeps those about z: 90 degrees about y, (0,
  // 0.707, 0, 0.707), becomes (0, -0.707, 0, 0.707). Scale is the same in both frames.
  q = {-q.x, -q.y, q.z, q.w};
}

// Three numbers get alpha 1 and numbers past the fourth are ignored. Fewer than three, or one that
// is not finite, give the fallback as a whole.
Color ColorOf(const std::vector<double>& v, Color fallback) {
  if (!Finite(v)) return fallback;
  if (v.size() >= 4)
    return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]), static_cast<float>(v[3])};
  if (v.size() == 3) return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]), 1.0f};
  return fallback;
}

// Takes null so that the result of a Member lookup can be passed straight in. A missing member, a
// value of another kind and a number that is not finite all end at the fallback.
float NumberOf(const BundleValue* v, float fallback) {
  if (!v || !v->IsNumber()) return fallback;
  double d = v->number;
  return std::isfinite(d) ? static_cast<float>(d) : fallback;
}

}  // namespace

// ---- building --------------------------------------------------------------------------------

namespace {

// Working state for building one set of node trees. It holds references into the bundle and the
// parsed data, so it must not outlive the call that made it. CreateTrees has to run before
// AttachComponents, which walks objects and resolves node references through it. Each build uses a
// new one, so references cannot reach the objects of an earlier build.
struct NodeBuild {
  const ParsedBundle& parsed;
  const AssetBundle& bundle;
  const std::vector<std::shared_ptr<Mesh>>& meshes;
  const std::vector<std::shared_ptr<Material>>& materials;
  const std::vector<std::shared_ptr<Texture2D>>& images;
  const std::shared_ptr<Material>& defaultMaterial;
  std::vector<GameObject*> objects;  // per glTF node (null when not built)
  std::vector<Ref<GameObject>> liveObjects;
  // Meshes posed by a node's own morph weights: per glTF mesh and the weights added.
  std::vector<std::pair<std::pair<size_t, std::vector<float>>, std::shared_ptr<Mesh>>> morphed;

  // Two lookups: the glTF texture names an image, and the image has the engine texture. Texture 5
  // with source 2 gives images[2]. An index out of range at either step, -1 included, gives null.
  std::shared_ptr<Texture2D> TextureOf(int textureIndex) const {
    const auto& textures = parsed.textures;
    if (textureIndex < 0 || static_cast<size_t>(textureIndex) >= textures.size()) return nullptr;
    int source = textures[static_cast<size_t>(textureIndex)].source;
    if (source < 0 || static_cast<size_t>(source) >= images.size()) return nullptr;
    return images[static_cast<size_t>(source)];
  }

  // JSON extras as field values; {"node": i}, {"material": i}, {"mesh": i} and {"texture": i}
  // become references into this build.
  FieldValue ToField(const BundleValue& v, int depth) {
    // Bounds the recursion on nested data; whatever lies deeper than level 64 becomes an empty
    // value.
    if (depth > 64) return {};
    switch (v.kind) {
      case BundleValue::Kind::Bool: return FieldValue::Bool(v.boolean);
      case BundleValue::Kind::Int:
      case BundleValue::Kind::Real: {
        double d = v.number;
        return FieldValue::Number(std::isfinite(d) ? d : 0.0);
      }
      case BundleValue::Kind::String: return FieldValue::String(v.text);
      case BundleValue::Kind::Array: {
        FieldValue list = FieldValue::List();
        for (const auto& item : v.items) list.list.push_back(ToField(item, depth + 1));
        return list;
      }
      case BundleValue::Kind::Object: {
        const auto& obj = v.members;
        // A reference is an object whose single member is a number under one of the four keys.
        // {"node": 3, "x": 1} stays a plain record, and so does {"speed": 3}.
        if (obj.size() == 1 && obj.begin()->second.IsNumber()) {
          const std::string& key = obj.begin()->first;
          const double d = obj.begin()->second.number;
          // The range is tested before the cast, because converting a double that does not fit an
          // integer is undefined. Fractions are cut, so 2.7 means index 2, and -1 fails the
          // lookups below.
          const long index = std::isfinite(d) && d >= 0 && d < 1e9 ? static_cast<long>(d) : -1;
          if (key == "node") {
            // An index can be in range and still have no object: nodes outside the trees being
            // built keep a null entry.
            if (index >= 0 && static_cast<size_t>(index) < objects.size() && objects[static_cast<size_t>(index)])
              return FieldValue::ObjectRef(objects[static_cast<size_t>(index)]);
            Log::Warning("AssetBundle " + bundle.bundleName() + ": reference to node " + std::to_string(index) +
                         ", which is not part of this object, left empty");
            return {};
          }
          if (key == "material") {
            if (index >= 0 && static_cast<size_t>(index) < materials.size())
              return FieldValue::AssetRef(materials[static_cast<size_t>(index)]);
            return {};
          }
          if (key == "mesh") {
            // This gives the shared mesh, not a copy that MeshFor posed for some node.
            if (index >= 0 && static_cast<size_t>(index) < meshes.size())
              return FieldValue::AssetRef(meshes[static_cast<size_t>(index)]);
            return {};
          }
          if (key == "texture") {
            auto t = TextureOf(static_cast<int>(index));
            return t ? FieldValue::AssetRef(t) : FieldValue{};
          }
        }
        FieldValue rec = FieldValue::Record();
        for (const auto& [key, item] : obj) rec.record.emplace_back(key, ToField(item, depth + 1));
        return rec;
      }
      default: return {};
    }
  }

  // Creates the objects of the node trees under `parent` (depth first, children in order).
  void CreateTrees(const std::vector<int>& roots, Transform* parent) {
    const auto& nodes = parsed.nodes;
    // One entry per glTF node, in the same order, so ToField and AttachComponents can go from a
    // node index straight to its object.
    objects.assign(nodes.size(), nullptr);
    std::vector<bool> seen(nodes.size(), false);
    struct Item {
      int node;
      Transform* parent;
      int depth;
    };
    // An explicit stack in place of recursion: deep nesting in a file then costs heap memory and
    // not call stack.
    std::vector<Item> stack;
    // The last item pushed is popped first, hence the reverse order. With roots 4 and 7, 7 goes on
    // first, so 4 and its whole subtree are built before 7. Children are pushed the same way.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back({*it, parent, 0});
    bool tooDeep = false;
    while (!stack.empty()) {
      Item item = stack.back();
      stack.pop_back();
      const size_t index = static_cast<size_t>(item.node);
      // The seen test also ends cycles, and a node listed under two parents stays with the one
      // that reaches it first. Bad indices are passed over without a warning.
      if (item.node < 0 || index >= nodes.size() || seen[index]) continue;  // a node has one parent
      // Roots have depth 0, so a chain is built down to depth 200, and the node at 201 is left out
      // with what hangs below it. It is not marked as seen, so a shorter path can still create it.
      if (item.depth > kMaxNodeDepth) {
        tooDeep = true;
        continue;
      }
      seen[index] = true;
      GameObject* go = CreateNode(index, item.parent);
      objects[index] = go;
      const auto& children = nodes[index].children;
      for (auto c = children.rbegin(); c != children.rend(); ++c)
        stack.push_back({*c, go->transform(), item.depth + 1});
    }
    if (tooDeep)
      Log::Warning("AssetBundle " + bundle.bundleName() + ": nodes nested deeper than " +
                   std::to_string(kMaxNodeDepth) + " levels were left out");
  }

  GameObject* CreateNode(size_t index, Transform* parent) {
    const ParsedNode& n = parsed.nodes[index];
    GameObject* go = GameObject::Create(n.name.empty() ? "Node" + std::to_string(index) : n.name, parent);
    liveObjects.emplace_back(go);
    Vector3 t, s;
    Quaternion q;
    NodePose(n, t, q, s);
    Transform* tr = go->transform();
    tr->SetLocalPosition(t);
    tr->SetLocalRotation(q);
    tr->SetLocalScale(s);
    // A layer outside 0 to 31 is ignored and the object keeps the one it was created with.
    if (const BundleValue* layer = n.extras.Member("layer"); layer && layer->IsNumber()) {
      int l = layer->AsInt();
      if (l >= 0 && l < 32) go->layer = l;
    }
    if (const BundleValue* tag = n.extras.Member("tag"); tag && tag->IsString()) go->tag = tag->text;
    // Nothing but an explicit false switches the object off; a missing or non-boolean value leaves
    // it as created.
    if (const BundleValue* active = n.extras.Member("active"); active && active->IsBool() && !active->boolean)
      go->SetActive(false);

    if (n.mesh >= 0 && static_cast<size_t>(n.mesh) < meshes.size()) {
      // With instances the node itself draws nothing. The copies are its children, so the node's
      // own pose applies to all of them.
      if (n.instances.empty()) {
        Draw(*go, n);
      } else {
        // Each instance is a copy of the mesh at its own pose under the node.
        for (size_t i = 0; i < n.instances.size(); ++i) {
          GameObject* copy = GameObject::Create(go->name + " instance " + std::to_string(i), go->transform());
          liveObjects.emplace_back(copy);
          const ParsedNode::Instance& pose = n.instances[i];
          Quaternion r = pose.rotation;
          const float len = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
          // The same z mirror as in NodePose, combined with normalising: (0, 0, 0, 2) becomes (0,
          // 0, 0, 1). A length near zero or not finite gives no rotation.
          r = len > 1e-6f && std::isfinite(len) ? Quaternion{-r.x / len, -r.y / len, r.z / len, r.w / len}
                                                : Quaternion::identity();
          Transform* ct = copy->transform();
          ct->SetLocalPosition({pose.translation.x, pose.translation.y, -pose.translation.z});
          ct->SetLocalRotation(r);
          ct->SetLocalScale(pose.scale);
          // The copies take over the layer, which has to be read from the extras before this
          // point. The tag stays on the node alone.
          copy->layer = go->layer;
          Draw(*copy, n);
        }
      }
    }

    if (const BundleValue* ext = n.extensions.Member("KHR_lights_punctual")) {
      const BundleValue* li = ext->Member("light");
      const auto& lights = parsed.lights;
      if (li && li->IsNumber() && li->AsInt() >= 0 && static_cast<size_t>(li->AsInt()) < lights.size()) {
        const ParsedLight& src = lights[static_cast<size_t>(li->AsInt())];
        auto* light = go->AddComponent<Light>();
        // A type other than directional or spot, a misspelt one included, ends up as a point
        // light.
        light->type = src.type == "directional" ? LightType::Directional
                      : src.type == "spot"      ? LightType::Spot
                                                : LightType::Point;
        light->color = ColorOf(src.color, Color::white());
        light->color.a = 1.0f;
        light->intensity = std::isfinite(src.intensity) ? static_cast<float>(src.intensity) : 1.0f;
        // An infinite, NaN, zero or negative range is stored as 0.
        light->range = std::isfinite(src.range) && src.range > 0 ? static_cast<float>(src.range) : 0.0f;
        // An outerConeAngle of 0.7854 becomes 2 x 0.7854 = 1.571 radians, a spotAngle of about 90.
        // Other light types leave both angles at their defaults.
        if (light->type == LightType::Spot) {
          // glTF cones are half angles in radians; spot angles are full cones in degrees.
          light->spotAngle = static_cast<float>(2.0 * src.outerConeAngle) * Mathf::Rad2Deg;
          light->innerSpotAngle = static_cast<float>(2.0 * src.innerConeAngle) * Mathf::Rad2Deg;
        }
      }
    }
    return go;
  }

  // The node's mesh with its materials on `go`: the shared mesh, or a copy posed by the node's own
  // morph weights when they differ from the mesh's.
  void Draw(GameObject& go, const ParsedNode& n) {
    // The mesh index must be valid here and in MeshFor; CreateNode checks it before calling.
    const ParsedMesh& pm = parsed.meshes[static_cast<size_t>(n.mesh)];
    auto* filter = go.AddComponent<MeshFilter>();
    filter->SetSharedMesh(MeshFor(n));
    auto* renderer = go.AddComponent<MeshRenderer>();
    std::vector<std::shared_ptr<Material>> slots;
    // A missing or bad index is filled with the default material and not skipped, because skipping
    // would shift the slots after it.
    for (int mi : pm.materials)
      slots.push_back(mi >= 0 && static_cast<size_t>(mi) < materials.size() ? materials[static_cast<size_t>(mi)]
                                                                            : defaultMaterial);
    renderer->SetSharedMaterials(std::move(slots));
  }

  std::shared_ptr<Mesh> MeshFor(const ParsedNode& n) {
    const size_t index = static_cast<size_t>(n.mesh);
    const ParsedMesh& pm = parsed.meshes[index];
    // Without node weights or morph targets there is nothing to pose, and the nodes share one
    // mesh.
    if (n.weights.empty() || pm.targets.empty()) return meshes[index];
    // What the node's weights add to the pose the mesh already has.
    std::vector<float> extra(pm.targets.size(), 0.0f);
    bool differs = false;
    for (size_t t = 0; t < extra.size(); ++t) {
      const double w = t < n.weights.size() && std::isfinite(n.weights[t]) ? n.weights[t] : 0.0;
      // A node weight of 0.7 over a mesh weight of 0.2 gives 0.5, the part still to be added. A
      // target the node gives no weight for counts as 0, so a mesh weight of 0.5 gives -0.5 and
      // takes that target out again.
      extra[t] = static_cast<float>(w) - (t < pm.weights.size() ? pm.weights[t] : 0.0f);
      differs = differs || extra[t] != 0.0f;
    }
    if (!differs) return meshes[index];
    // Nodes that pose the same mesh alike share one copy. The weights are compared exactly, so the
    // slightest difference makes another mesh.
    for (const auto& [key, mesh] : morphed)
      if (key.first == index && key.second == extra) return mesh;
    // The base arrays are taken from the engine mesh because BuildFrom has moved them out of the
    // parsed one. The targets, weights and materials are still read from there.
    std::shared_ptr<Mesh> copy = meshes[index]->Copy();
    std::vector<Vector3> positions = copy->vertices(), normals = copy->normals();
    std::vector<Vector4> tangents = copy->tangents();
    ApplyMorph(pm.targets, extra, positions, normals, tangents);
    copy->SetVertices(std::move(positions));
    // Computed normals follow from the posed positions, so this has to come after SetVertices.
    // Normals that came with the file are morphed instead.
    if (pm.computeNormals) copy->RecalculateNormals();
    else copy->SetNormals(std::move(normals));
    if (!tangents.empty()) copy->SetTangents(std::move(tangents));
    morphed.emplace_back(std::make_pair(index, std::move(extra)), copy);
    return copy;
  }

  // Components named in extras, then their fields.
  void AttachComponents() {
    // A new component and the JSON it came from. The item points into the parsed bundle, which
    // must stay unchanged until the second pass is done.
    struct Pending {
      Ref<Component> component;
      const BundleValue* item;
    };
    std::vector<Pending> pending;
    const auto& nodes = parsed.nodes;
    for (size_t i = 0; i < objects.size(); ++i) {
      GameObject* go = objects[i];
      if (!go) continue;
      const BundleValue* list = nodes[i].extras.Member("components");
      if (!list || !list->IsArray()) continue;
      for (const auto& item : list->items) {
        const BundleValue* type = item.Member("type");
        if (!type || !type->IsString()) {
          Log::Warning("AssetBundle " + bundle.bundleName() + ": a component on '" + go->name +
                       "' has no type and was skipped");
          continue;
        }
        const std::string& typeName = type->text;
        // Transform is refused because each object already has one. Refused and unknown types both
        // leave a null here and end in the same warning.
        std::unique_ptr<Component> made = typeName == "Transform" ? nullptr : ComponentRegistry::Create(typeName);
        if (!made) {
          Log::Warning("AssetBundle " + bundle.bundleName() + ": unknown component type '" + typeName + "' on '" +
                       go->name + "' was skipped");
          continue;
        }
        const BundleValue* enabled = item.Member("enabled");
        // Set before the component joins the object, so AddComponent already meets it in the right
        // state.
        if (enabled && enabled->IsBool()) made->SetEnabled(enabled->boolean);
        Component* c = go->AddComponent(std::move(made));
        pending.push_back({Ref<Component>(c), &item});
      }
    }
    // Fields are read once every node's components exist, so references between nodes resolve.
    for (auto& p : pending) {
      Component* c = p.component.get();
      // The reference reads null if the component was destroyed since the first pass, for instance
      // by what an earlier VisitFields set off.
      if (!c) continue;
      // The whole item is converted, so the record carries type and enabled beside the component's
      // own fields.
      FieldValue fields = ToField(*p.item, 0);
      Fields loader = Fields::Loader(fields);
      c->VisitFields(loader);
    }
  }
};

// A texture as one material slot uses it: the image, the sampler of the glTF texture, the
// coordinate set and the transform.
struct SlotTexture {
  std::shared_ptr<Texture2D> texture;
  // Points into the parsed bundle, so it is good only while building. It is null when the texture
  // names no valid sampler, and BindSlot then uses the default sampling.
  const ParsedSampler* sampler = nullptr;
};

void BindSlot(Material& m, const char* prop, const ParsedTextureRef& ref,
              const std::function<SlotTexture(int)>& texture) {
  SlotTexture t = texture(ref.index);
  // Without an image the material is left untouched: no map, no coordinate set, no transform.
  if (!t.texture) return;
  m.SetTexture(prop, t.texture);
  m.SetTextureUVSet(prop, ref.texCoord);
  if (ref.scale.x != 1 || ref.scale.y != 1) m.SetTextureScale(prop, ref.scale);
  if (ref.offset.x != 0 || ref.offset.y != 0) m.SetTextureOffset(prop, ref.offset);
  if (ref.rotation != 0) m.SetTextureRotation(prop, ref.rotation);
  m.SetTextureSampling(prop, t.sampler ? t.sampler->sampling : TextureSampling{});
}

// A colour given as three numbers, else the fallback.
Color Rgb(const BundleValue* v, Color fallback) {
  if (!v || !v->IsArray() || v->items.size() != 3) return fallback;
  float c[3];
  // The -1 marks a channel that is no usable number, so the sign test below rejects it together
  // with real negatives. One bad channel drops the whole colour; values above 1 pass.
  for (int i = 0; i < 3; ++i) c[i] = NumberOf(&v->items[static_cast<size_t>(i)], -1.0f);
  if (c[0] < 0 || c[1] < 0 || c[2] < 0) return fallback;
  return {c[0], c[1], c[2], 1.0f};
}

// Sheen, transmission, volume and the index of refraction, from their extensions.
void ReadLayers(Material& m, const ParsedMaterial& src, const std::function<SlotTexture(int)>& texture) {
  // An extension without a colour factor stores black, which FilamentMaterialName treats as no
  // sheen.
  if (const BundleValue* sheen = src.extensions.Member("KHR_materials_sheen")) {
    m.SetColor(MaterialProps::kSheenColor, Rgb(sheen->Member("sheenColorFactor"), Color::black()));
    m.SetFloat(MaterialProps::kSheenRoughness,
               std::clamp(NumberOf(sheen->Member("sheenRoughnessFactor"), 0.0f), 0.0f, 1.0f));
    BindSlot(m, MaterialProps::kSheenColorMap, src.sheenColorTexture, texture);
    BindSlot(m, MaterialProps::kSheenRoughnessMap, src.sheenRoughnessTexture, texture);
  }
  if (const BundleValue* t = src.extensions.Member("KHR_materials_transmission")) {
    m.SetFloat(MaterialProps::kTransmission, std::clamp(NumberOf(t->Member("transmissionFactor"), 0.0f), 0.0f, 1.0f));
    BindSlot(m, MaterialProps::kTransmissionMap, src.transmissionTexture, texture);
  }
  if (const BundleValue* ior = src.extensions.Member("KHR_materials_ior")) {
    // Zero stands for a perfect mirror's index; the shaders take indices of one and above.
    const float n = NumberOf(ior->Member("ior"), 1.5f);
    // An index below 1, such as 0 or 0.8, becomes 1.5.
    m.SetFloat(MaterialProps::kIor, n >= 1.0f ? n : 1.5f);
  }
  if (const BundleValue* v = src.extensions.Member("KHR_materials_volume")) {
    // The thickness decides how a transmissive surface is drawn: above 0 as a volume, at 0 as a
    // thin wall.
    m.SetFloat(MaterialProps::kThickness, std::max(0.0f, NumberOf(v->Member("thicknessFactor"), 0.0f)));
    BindSlot(m, MaterialProps::kThicknessMap, src.thicknessTexture, texture);
    m.SetColor(MaterialProps::kAttenuationColor, Rgb(v->Member("attenuationColor"), Color::white()));
    // The property is set for a positive distance and otherwise left out; Absorption answers zero
    // when it is absent.
    const float distance = NumberOf(v->Member("attenuationDistance"), 0.0f);
    // None given (or none that makes sense): light is not absorbed however far it travels.
    if (distance > 0) m.SetFloat(MaterialProps::kAttenuationDistance, distance);
  }
}

// The order matters in two places: the unlit extension overrides a shader asked for in the extras,
// and the glass rule near the end overrides the alpha mode. Numbers that are not finite fall back
// to defaults, so a bad value does not cost the whole material.
std::shared_ptr<Material> MakeMaterial(const ParsedMaterial& src, size_t index,
                                       const std::function<SlotTexture(int)>& texture) {
  std::string shader = Shaders::kStandard;
  if (const BundleValue* s = src.extras.Member("shader"); s && s->IsString()) {
    const std::string& name = s->text;
    if (name == Shaders::kCarPaint || name == Shaders::kGlass || name == Shaders::kUnlit || name == Shaders::kStandard)
      shader = name;
    else
      Log::Warning("Material '" + src.name + "' asks for the unknown shader '" + name +
                   "'; the standard shader is used");
  }
  if (src.extensions.Member("KHR_materials_unlit")) shader = Shaders::kUnlit;
  auto m = std::make_shared<Material>(shader);
  m->name = src.name.empty() ? "Material" + std::to_string(index) : src.name;
  m->SetColor(MaterialProps::kColor, ColorOf(src.baseColorFactor, Color::white()));
  BindSlot(*m, MaterialProps::kMainTex, src.baseColorTexture, texture);
  m->SetFloat(MaterialProps::kMetallic,
              std::isfinite(src.metallicFactor) ? static_cast<float>(src.metallicFactor) : 1.0f);
  m->SetFloat(MaterialProps::kRoughness,
              std::isfinite(src.roughnessFactor) ? static_cast<float>(src.roughnessFactor) : 1.0f);
  BindSlot(*m, MaterialProps::kMetallicRoughnessMap, src.metallicRoughnessTexture, texture);
  // The scale is stored only along with a usable map. The occlusion strength and the clear-coat
  // normal scale follow the same rule.
  if (texture(src.normalTexture.index).texture) {
    BindSlot(*m, MaterialProps::kNormalMap, src.normalTexture, texture);
    m->SetFloat(MaterialProps::kNormalScale,
                std::isfinite(src.normalScale) ? static_cast<float>(src.normalScale) : 1.0f);
  }
  if (texture(src.occlusionTexture.index).texture) {
    BindSlot(*m, MaterialProps::kOcclusionMap, src.occlusionTexture, texture);
    m->SetFloat(MaterialProps::kOcclusionStrength,
                std::isfinite(src.occlusionStrength) ? static_cast<float>(src.occlusionStrength) : 1.0f);
  }
  Color emissive = ColorOf(src.emissiveFactor, Color::black());
  if (const BundleValue* strength = src.extensions.Member("KHR_materials_emissive_strength")) {
    float k = NumberOf(strength->Member("emissiveStrength"), 1.0f);
    // The strength can lift a colour above 1: a channel of 0.5 with strength 4 gives 2.
    emissive = {emissive.r * k, emissive.g * k, emissive.b * k, 1.0f};
  }
  emissive.a = 1.0f;
  m->SetColor(MaterialProps::kEmissionColor, emissive);
  BindSlot(*m, MaterialProps::kEmissionMap, src.emissiveTexture, texture);
  // Once the extension is present its values count, even for car paint: without a clearcoatFactor
  // the coat is 0. The car paint defaults below apply when the extension is absent.
  if (const BundleValue* cc = src.extensions.Member("KHR_materials_clearcoat")) {
    m->SetFloat(MaterialProps::kClearCoat, NumberOf(cc->Member("clearcoatFactor"), 0.0f));
    m->SetFloat(MaterialProps::kClearCoatRoughness, NumberOf(cc->Member("clearcoatRoughnessFactor"), 0.0f));
    BindSlot(*m, MaterialProps::kClearCoatMap, src.clearcoatTexture, texture);
    BindSlot(*m, MaterialProps::kClearCoatRoughnessMap, src.clearcoatRoughnessTexture, texture);
    if (texture(src.clearcoatNormalTexture.index).texture) {
      BindSlot(*m, MaterialProps::kClearCoatNormalMap, src.clearcoatNormalTexture, texture);
      m->SetFloat(MaterialProps::kClearCoatNormalScale,
                  std::isfinite(src.clearcoatNormalScale) ? static_cast<float>(src.clearcoatNormalScale) : 1.0f);
    }
  } else if (shader == Shaders::kCarPaint) {
    m->SetFloat(MaterialProps::kClearCoat, 1.0f);
    m->SetFloat(MaterialProps::kClearCoatRoughness, 0.03f);
  }
  ReadLayers(*m, src, texture);
  // Alpha mode, render queue and kZWrite have to change together. FilamentMaterialName looks at
  // the first two, so a queue left behind could select another material.
  if (src.alphaMode == "BLEND") {
    m->SetAlphaMode(AlphaMode::Blend);
    m->SetRenderQueue(RenderQueue::kTransparent);
    m->SetInt(MaterialProps::kZWrite, 0);
  } else if (src.alphaMode == "MASK") {
    m->SetAlphaMode(AlphaMode::Mask);
    m->SetRenderQueue(RenderQueue::kAlphaTest);
    m->SetFloat(MaterialProps::kCutoff, std::isfinite(src.alphaCutoff) ? static_cast<float>(src.alphaCutoff) : 0.5f);
    m->SetInt(MaterialProps::kZWrite, 1);
  } else {
    m->SetInt(MaterialProps::kZWrite, 1);
  }
  // Glass blends whatever the file says. A MASK or opaque one has just been given other values
  // above, and this overwrites them, so it must stay after that block.
  if (shader == Shaders::kGlass && src.alphaMode != "BLEND") {
    m->SetAlphaMode(AlphaMode::Blend);
    m->SetRenderQueue(RenderQueue::kTransparent);
    m->SetInt(MaterialProps::kZWrite, 0);
  }
  m->SetDoubleSided(src.doubleSided);
  m->SetInt(MaterialProps::kCull, src.doubleSided ? 0 : 2);
  return m;
}

}  // namespace

// ---- the handle ------------------------------------------------------------------------------

AssetBundle::AssetBundle() = default;
AssetBundle::~AssetBundle() {
  // Covers a bundle destroyed without Unload, such as the duplicate that Finish drops. The holder
  // goes here, before the members, its scene among them, are destroyed.
  if (holder_) Object::DestroyImmediate(holder_.get());
}

// Moves pixels and mesh arrays out of the parsed bundle, so each parsed bundle can be built from
// once. The order is fixed: materials refer to the textures, and the template needs textures,
// materials and meshes. On a parse error valid_ stays false and error_ says why.
void AssetBundle::BuildFrom(const std::shared_ptr<ParsedBundle>& parsed) {
  parsed_ = parsed;
  bundleName_ = parsed->name;
  if (!parsed->ok) {
    error_ = parsed->error;
    return;
  }
  for (const auto& w : parsed->warnings) Log::Warning("AssetBundle " + bundleName_ + ": " + w);

  // Textures, one per image; sampling from the first texture that uses it.
  std::vector<bool> linear(parsed->images.size(), false);
  // Marks the image behind a texture as data. One such use is enough: an image that serves as both
  // base colour and occlusion map is treated as linear. Images not marked count as sRGB.
  auto markLinear = [&](int textureIndex) {
    if (textureIndex < 0 || static_cast<size_t>(textureIndex) >= parsed->textures.size()) return;
    int src = parsed->textures[static_cast<size_t>(textureIndex)].source;
    if (src >= 0 && static_cast<size_t>(src) < linear.size()) linear[static_cast<size_t>(src)] = true;
  };
  for (const auto& mat : parsed->materials) {
    markLinear(mat.normalTexture.index);
    markLinear(mat.occlusionTexture.index);
    markLinear(mat.metallicRoughnessTexture.index);
    for (const ParsedTextureRef* data :
         {&mat.clearcoatTexture, &mat.clearcoatRoughnessTexture, &mat.clearcoatNormalTexture,
          &mat.sheenRoughnessTexture, &mat.transmissionTexture, &mat.thicknessTexture})
      markLinear(data->index);
  }
  textures_.resize(parsed->images.size());
  for (size_t i = 0; i < parsed->images.size(); ++i) {
    ParsedImage& img = parsed->images[i];
    auto t = std::make_shared<Texture2D>();
    t->name = img.name.empty() ? "Texture" + std::to_string(i) : img.name;
    // An image that failed to decode still gets a texture, without pixels, so that textures_ keeps
    // the same indices as the parsed images.
    if (img.ok) t->SetPixelData(img.width, img.height, std::move(img.rgba));
    t->sRGB = !linear[i];
    textures_[i] = t;
  }
  // When several textures share an image, the last one with a valid sampler leaves its settings on
  // it. Material slots get the sampler of their own glTF texture through BindSlot.
  for (const auto& tex : parsed->textures) {
    if (tex.source < 0 || static_cast<size_t>(tex.source) >= textures_.size()) continue;
    if (tex.sampler < 0 || static_cast<size_t>(tex.sampler) >= parsed->samplers.size()) continue;
    const ParsedSampler& s = parsed->samplers[static_cast<size_t>(tex.sampler)];
    Texture2D& t = *textures_[static_cast<size_t>(tex.source)];
    t.wrapMode = s.wrapMode;
    t.filterMode = s.filterMode;
    t.SetMipmaps(s.mipmaps);
  }
  // Resolves a glTF texture index for MakeMaterial. Image and sampler are looked up apart, so a
  // texture without a sampler still binds. It captures locals by reference and must not be kept
  // beyond this call.
  auto textureOf = [&](int textureIndex) -> SlotTexture {
    if (textureIndex < 0 || static_cast<size_t>(textureIndex) >= parsed->textures.size()) return {};
    const ParsedTexture& tex = parsed->textures[static_cast<size_t>(textureIndex)];
    SlotTexture out;
    if (tex.source >= 0 && static_cast<size_t>(tex.source) < textures_.size())
      out.texture = textures_[static_cast<size_t>(tex.source)];
    if (tex.sampler >= 0 && static_cast<size_t>(tex.sampler) < parsed->samplers.size())
      out.sampler = &parsed->samplers[static_cast<size_t>(tex.sampler)];
    return out;
  };

  // Every material, also those no mesh uses (paint jobs refer to them).
  for (size_t i = 0; i < parsed->materials.size(); ++i)
    materials_.push_back(MakeMaterial(parsed->materials[i], i, textureOf));
  // Draw puts this one into slots that name no valid material.
  defaultMaterial_ = std::make_shared<Material>(Shaders::kStandard);
  defaultMaterial_->name = "Default-Material";

  for (ParsedMesh& pm : parsed->meshes) {
    auto mesh = std::make_shared<Mesh>(pm.name);
    mesh->SetVertices(std::move(pm.positions));
    mesh->SetUVs(std::move(pm.uvs));
    if (!pm.tangents.empty()) mesh->SetTangents(std::move(pm.tangents));
    if (!pm.uv2s.empty()) mesh->SetUV2s(std::move(pm.uv2s));
    if (!pm.colors.empty()) mesh->SetColors(std::move(pm.colors));
    mesh->SetIndices(std::move(pm.indices), std::move(pm.subMeshes));
    // Comes last because computed normals need both the positions and the triangles. The flag
    // stays in the parsed mesh, where MeshFor reads it again for posed copies.
    if (pm.computeNormals) mesh->RecalculateNormals();
    else mesh->SetNormals(std::move(pm.normals));
    meshes_.push_back(std::move(mesh));
  }

  kind_ = parsed->kind;
  // Set before the template is built, so an object bundle without a root node still counts as
  // valid; InstantiateMain then returns null.
  valid_ = true;
  if (kind_ == BundleKind::Object) {
    const auto& roots =
        parsed->sceneRoots.empty() ? std::vector<int>{} : parsed->sceneRoots[static_cast<size_t>(parsed->defaultScene)];
    if (roots.empty()) {
      Log::Warning("AssetBundle " + bundleName_ + ": the object bundle has no root node");
      return;
    }
    if (roots.size() > 1)
      Log::Warning("AssetBundle " + bundleName_ + ": the object bundle has " + std::to_string(roots.size()) +
                   " root nodes; the first is its template");
    // The template gets a scene of its own and sits under an inactive holder, which keeps it
    // inactive in the hierarchy whatever its own state is.
    holderScene_ = std::make_unique<Scene>("AssetBundle " + bundleName_);
    Scene* previous = runtime::BuildTarget();
    // The build target is swapped just for creating the holder and must be put back, or later
    // objects would land in the holder scene. The template's nodes are attached through the
    // holder's transform.
    runtime::SetBuildTarget(holderScene_.get());
    AwakeBatch batch;
    GameObject* holder = GameObject::Create("AssetBundle " + bundleName_);
    holder->SetActive(false);
    runtime::SetBuildTarget(previous);
    holder_.Reset(holder);
    NodeBuild build{*parsed, *this, meshes_, materials_, textures_, defaultMaterial_, {}, {}, {}};
    // Only the first root's tree is created, so references to nodes under another root stay empty,
    // with a warning from ToField.
    build.CreateTrees({roots.front()}, holder->transform());
    build.AttachComponents();
    templateRoot_.Reset(build.objects[static_cast<size_t>(roots.front())]);
    return;
  }

  // Scene bundles: each scene loads through the scene manager under its path.
  for (size_t s = 0; s < parsed->sceneRoots.size(); ++s) {
    std::string path = parsed->sceneNames[s];
    // In a bundle called city, a single unnamed scene becomes city, while two unnamed ones become
    // city_0 and city_1.
    if (path.empty()) path = parsed->sceneRoots.size() == 1 ? bundleName_ : bundleName_ + "_" + std::to_string(s);
    // Keeps the paths unique within the bundle: if scenes 0 and 1 are both called hall, the second
    // becomes hall_1.
    while (std::find(scenePaths_.begin(), scenePaths_.end(), path) != scenePaths_.end())
      path += "_" + std::to_string(s);
    // The position in this list is the scene's index. Finish passes it on to BuildScene, and
    // defaultScenePath looks up the default scene by it.
    scenePaths_.push_back(path);
  }
}

void AssetBundle::BuildScene(Scene&, int sceneIndex) {
  // After Unload the parsed data is gone and nothing is built.
  if (!parsed_ || sceneIndex < 0 || static_cast<size_t>(sceneIndex) >= parsed_->sceneRoots.size()) return;
  // Each load gets new objects over the same meshes, materials and textures. The roots are created
  // without a parent.
  NodeBuild build{*parsed_, *this, meshes_, materials_, textures_, defaultMaterial_, {}, {}, {}};
  build.CreateTrees(parsed_->sceneRoots[static_cast<size_t>(sceneIndex)], nullptr);
  build.AttachComponents();
}

// Takes ownership and returns a handle even for a failed load, so a caller learns of the failure
// from the handle's state and not from null.
AssetBundle* AssetBundle::Finish(std::unique_ptr<AssetBundle> bundle) {
  InstallResetHook();
  PurgeRetired(false);
  auto& st = State();
  if (!bundle->valid_) {
    Log::Error("Failed to read data for the AssetBundle '" + bundle->path_ + "': " + bundle->error_);
  } else {
    for (const auto& other : st.loaded) {
      // Bundles are matched by name alone. A handle that failed to load does not block a later one
      // of the same name.
      if (other->valid_ && other->bundleName_ == bundle->bundleName_) {
        // Copied first, because assigning the new handle destroys the old bundle with its
        // template. What takes its place is an invalid handle with just a path, a name and an
        // error.
        std::string path = bundle->path_;
        std::string name = bundle->bundleName_;
        bundle = std::unique_ptr<AssetBundle>(new AssetBundle());
        bundle->path_ = path;
        bundle->bundleName_ = name;
        bundle->error_ = "another AssetBundle with the same files is already loaded";
        Log::Error("The AssetBundle '" + path +
                   "' can't be loaded because another AssetBundle with the same files is already loaded.");
        break;
      }
    }
  }
  AssetBundle* raw = bundle.get();
  if (raw->valid_ && raw->kind_ == BundleKind::Scene) {
    for (size_t i = 0; i < raw->scenePaths_.size(); ++i) {
      const std::string& path = raw->scenePaths_[i];
      if (SceneManager::HasBuilder(path))
        Log::Warning("AssetBundle " + raw->bundleName_ + ": scene '" + path + "' replaces a scene of the same name");
      // The builder may outlast the bundle, so it holds a Ref and does nothing once the bundle is
      // gone.
      Ref<AssetBundle> self(raw);
      const int index = static_cast<int>(i);
      SceneManager::RegisterBuilder(path, [self, index, path](Scene& scene) {
        AssetBundle* b = self.get();
        if (!b) return;
        b->BuildScene(scene, index);
        // A scene loaded several times is recorded once. Unload reads this list to find the scenes
        // to unload.
        if (std::find(b->builtScenes_.begin(), b->builtScenes_.end(), path) == b->builtScenes_.end())
          b->builtScenes_.push_back(path);
      });
    }
  }
  st.loaded.push_back(std::move(bundle));
  return raw;
}

AssetBundle* AssetBundle::LoadFromFile(const std::string& path) {
  std::unique_ptr<AssetBundle> b(new AssetBundle());
  b->path_ = path;
  b->BuildFrom(ParseBundleFile(path));
  return Finish(std::move(b));
}

// The label stands in for the path, both for the parser and in messages.
AssetBundle* AssetBundle::LoadFromMemory(const std::vector<uint8_t>& bytes, const std::string& label) {
  std::unique_ptr<AssetBundle> b(new AssetBundle());
  b->path_ = label;
  b->BuildFrom(ParseBundle(bytes.data(), bytes.size(), label));
  return Finish(std::move(b));
}

Async<AssetBundle*> AssetBundle::LoadFromFileAsync(const std::string& path) {
  Async<AssetBundle*> result;
  // Parsing runs on a worker. Everything that creates engine objects or touches the shared record
  // is posted to the main thread, so the result resolves there, with a handle even when the load
  // failed.
  Workers::Run([path, result] {
    std::shared_ptr<ParsedBundle> parsed = ParseBundleFile(path);
    MainThread::Post([path, parsed, result]() mutable {
      std::unique_ptr<AssetBundle> b(new AssetBundle());
      b->path_ = path;
      b->BuildFrom(parsed);
      result.Resolve(Finish(std::move(b)));
    });
  });
  return result;
}

std::vector<AssetBundle*> AssetBundle::GetAllLoadedAssetBundles() {
  std::vector<AssetBundle*> out;
  for (const auto& b : State().loaded) out.push_back(b.get());
  return out;
}

bool AssetBundle::IsLoaded(const AssetBundle* bundle) {
  if (!bundle) return false;
  // Compares addresses without reading through the pointer, so a handle that is already gone can
  // be asked about. Failed loads count as loaded until they are unloaded.
  for (const auto& b : State().loaded)
    if (b.get() == bundle) return true;
  return false;
}

void AssetBundle::UnloadAllAssetBundles(bool unloadAllLoadedObjects) {
  // Works on a copy of the list, because each Unload erases its entry from loaded.
  std::vector<AssetBundle*> all = GetAllLoadedAssetBundles();
  for (AssetBundle* b : all) b->Unload(unloadAllLoadedObjects);
}

std::string AssetBundle::defaultScenePath() const {
  if (scenePaths_.empty()) return {};
  // Unload drops the parsed data but keeps the paths, so afterwards the first path is the answer,
  // as it is for a default index out of range.
  const size_t index = parsed_ ? static_cast<size_t>(std::max(0, parsed_->defaultScene)) : 0;
  return index < scenePaths_.size() ? scenePaths_[index] : scenePaths_.front();
}

// The default material and the copies posed by morph weights are not in the list; Unload retains
// the default material separately.
std::vector<std::shared_ptr<Asset>> AssetBundle::LoadAllAssets() const {
  std::vector<std::shared_ptr<Asset>> out;
  for (const auto& m : meshes_) out.push_back(m);
  for (const auto& m : materials_) out.push_back(m);
  for (const auto& t : textures_) out.push_back(t);
  return out;
}

Async<AssetBundleRequest> AssetBundle::LoadAllAssetsAsync() const {
  Async<AssetBundleRequest> result;
  // The task may run after the bundle has been unloaded. The Ref then gives null, and the request
  // resolves empty instead of staying open.
  Ref<AssetBundle> self(const_cast<AssetBundle*>(this));
  MainThread::Post([self, result]() mutable {
    AssetBundleRequest request;
    if (AssetBundle* b = self.get()) {
      request.asset = b->templateRoot_;
      request.allAssets = b->LoadAllAssets();
    }
    result.Resolve(std::move(request));
  });
  return result;
}

GameObject* AssetBundle::InstantiateMain(Transform* parent) {
  GameObject* tmpl = templateRoot_.get();
  // Null for scene bundles, for object bundles without a root, and once the template has been
  // destroyed.
  if (!tmpl) return nullptr;
  GameObject* copy = Object::Instantiate(tmpl, parent);
  // Unload(true) destroys the copies recorded here; one made from the template by other means is
  // not among them.
  if (copy) copies_.emplace_back(copy);
  return copy;
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
  // The handle stays reachable for a while after unloading, so a second call must do nothing.
  if (unloaded_) return;
  unloaded_ = true;
  auto& st = State();
  // The builders go first, so that no scene can be started from a bundle that is being taken
  // apart.
  for (const auto& path : scenePaths_) SceneManager::UnregisterBuilder(path);
  if (holder_) Object::DestroyImmediate(holder_.get());
  // Either way the lists are cleared further down, which gives up just the bundle's own hold: an
  // asset shared elsewhere lives on. The retained list has to be filled before that.
  if (unloadAllLoadedObjects) {
    for (auto& c : copies_)
      if (GameObject* go = c.get()) Object::DestroyImmediate(go);
    for (const auto& name : builtScenes_)
      if (Scene* s = SceneManager::GetSceneByName(name)) SceneManager::UnloadSceneAsync(s);
  } else {
    // Objects made from the bundle keep what they use until a sweep finds it unused.
    for (auto& a : LoadAllAssets()) st.retained.push_back(std::move(a));
    // This is null for a bundle that failed to parse; the sweep removes such an entry without
    // counting it.
    st.retained.push_back(defaultMaterial_);
  }
  meshes_.clear();
  materials_.clear();
  textures_.clear();
  defaultMaterial_.reset();
  copies_.clear();
  parsed_.reset();
  holderScene_.reset();
  MarkDead();
  for (auto it = st.loaded.begin(); it != st.loaded.end(); ++it) {
    if (it->get() == this) {
      // Moving the owner to retired keeps this object alive while its own method is still running.
      // It is deleted by a purge in a later frame, which the next load brings, or by the reset
      // hook. The loop has to stop here, as erase makes the iterator invalid.
      st.retired.emplace_back(Player::frameCount(), std::move(*it));
      st.loaded.erase(it);
      break;
    }
  }
}

// ---- sweep -----------------------------------------------------------------------------------

size_t Resources::UnloadUnusedAssetsNow() {
  auto& retained = State().retained;
  size_t released = 0;
  // Materials hold textures: repeat until a pass frees nothing.
  for (bool again = true; again;) {
    again = false;
    for (auto it = retained.begin(); it != retained.end();) {
      // A count of 1 means this list is the last owner. If a texture is listed before the one
      // material that holds it, the first pass frees the material, the second the texture, and the
      // third finds nothing: the result is 2.
      if (!*it || it->use_count() == 1) {
        if (*it) ++released;
        it = retained.erase(it);
        again = true;
      } else {
        ++it;
      }
    }
  }
#if defined(__GLIBC__)
  // What the released assets held goes back to the system, so that a long run of showroom changes
  // does not keep the high-water mark of the largest one.
  if (released) malloc_trim(0);
#endif
  return released;
}

Async<size_t> Resources::UnloadUnusedAssets() {
  Async<size_t> result;
  // The sweep is posted, so it counts what is unused when the task runs, not at the time of the
  // call.
  MainThread::Post([result]() mutable { result.Resolve(UnloadUnusedAssetsNow()); });
  return result;
}

// Includes assets that nothing uses any more but that no sweep has removed yet.
size_t Resources::RetainedAssetCount() { return State().retained.size(); }

}  // namespace engine
