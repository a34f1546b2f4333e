// Content bundles: every generated bundle loads with its components and references; copies are
// independent; scene paths; invalid files; the mirror into the engine's frame; unload and sweep.
#include <gtest/gtest.h>

#include <tiny_gltf.h>

#include <chrono>
#include <cstring>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "platform/bundle/AssetBundle.h"
#include "platform/bundle/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/Player.h"
#include "platform/core/Scene.h"
#include "platform/physics/Physics.h"
#include "platform/render/Light.h"
#include "platform/render/Renderer.h"
#include "tests/support/DemoContent.h"

namespace bundletest {

using namespace engine;

// Stand-ins for application components, declaring the fields the tests look at.
class ProbeReference : public Component {
  ENGINE_COMPONENT(ProbeReference)
 public:
  int Type = -1;
  std::string ID;
  // The strings are the key names looked up in a component's JSON, as in {"type":
  // "ObjectReference", "Type": 2, "ID": "MOVED"}. Renaming a member is harmless, but renaming a
  // string breaks the ID lookups below.
  void VisitFields(Fields& f) override { f("Type", Type)("ID", ID); }
};

// Pairs a renderer with a position in its sharedMaterials list. The default of -1 marks an Index
// that was not read, and the range check in the generated-content test rejects it.
struct RendererSlot {
  int Index = -1;
  Ref<MeshRenderer> Renderer;
  void VisitFields(Fields& f) { f("Index", Index)("Renderer", Renderer); }
};
// A plain struct nested in a component. Its VisitFields is not virtual; it is reached through the
// "References" field of ProbeConfiguration, so nested objects and lists of objects are exercised
// too.
struct ConfigReferences {
  std::vector<RendererSlot> Renderers;
  Ref<Transform> SuspentionReference;
  void VisitFields(Fields& f) { f("Renderers", Renderers)("SuspentionReference", SuspentionReference); }
};
// Holds its material by shared_ptr, so a paint job keeps that material alive even when no renderer
// shows it. The sweep test has to destroy the configuration before such materials can be released.
struct PaintJob {
  std::string HumanName;
  // The type is written with its namespace because the member has the same name; an unqualified
  // Material would change meaning inside this struct.
  std::shared_ptr<engine::Material> Material;
  std::vector<int> Colors;
  void VisitFields(Fields& f) { f("HumanName", HumanName)("Material", Material)("Colors", Colors); }
};

class ProbeConfiguration : public Component {
  ENGINE_COMPONENT(ProbeConfiguration)
 public:
  ConfigReferences References;
  std::vector<PaintJob> Materials;
  void VisitFields(Fields& f) override { f("References", References)("Materials", Materials); }
};

class ProbeCar : public Component {
  ENGINE_COMPONENT(ProbeCar)
 public:
  bool isInteractable = false;
  std::vector<Ref<Transform>> exitPoints;
  // Should refer to the configuration on the same copy, not the one on the bundle's template; the
  // tests compare addresses and owners to check that references were remapped.
  Ref<ProbeConfiguration> CarConfiguration;
  void VisitFields(Fields& f) override {
    f("isInteractable", isInteractable)("exitPoints", exitPoints)("CarConfiguration", CarConfiguration);
  }
};

}  // namespace bundletest

namespace {

using namespace engine;
using namespace bundletest;
namespace fs = std::filesystem;

// Registers the probe components once for the suite and gives each test a reset player. Loaded
// bundles are shared by the whole process, so tests must not leave any behind.
class Bundles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The registered name is the "type" string found in bundle files, not the C++ class name. The
    // factory returns a new component on each call.
    ComponentRegistry::Register("ObjectReference", [] { return std::unique_ptr<Component>(new ProbeReference()); });
    ComponentRegistry::Register("CarConfiguration",
                                [] { return std::unique_ptr<Component>(new ProbeConfiguration()); });
    ComponentRegistry::Register("Car", [] { return std::unique_ptr<Component>(new ProbeCar()); });
  }
  void SetUp() override { Player::Reset(); }
  void TearDown() override {
    // Also covers tests that stop early at a failed ASSERT. A bundle left loaded would make the
    // next load of the same file fail as a duplicate.
    AssetBundle::UnloadAllAssetBundles(true);
    Player::Reset();
  }
};

// Looks at Error lines only, so warnings, such as the one for a skipped component type, do not
// count.
bool HasErrors(const LogCapture& cap) {
  for (const auto& line : cap.Lines())
    if (line.level == LogLevel::Error) return true;
  return false;
}

// Accepts a game object or a component and compares transforms; the root itself counts as inside.
// Null, or an object of another kind, fails both casts and gives false.
bool Inside(const Object* o, const GameObject* root) {
  const Transform* t = nullptr;
  if (auto* go = dynamic_cast<const GameObject*>(o)) t = go->transform();
  else if (auto* c = dynamic_cast<const Component*>(o)) t = c->transform();
  return t && (t == root->transform() || t->IsChildOf(root->transform()));
}

// ---- small hand-made bundles ------------------------------------------------------------------

tinygltf::Value ToValue(const std::string& json);

// Builds a binary glTF file in memory. Accessor, Triangle, Node and Scene append to the model and,
// except for Scene, return the new index for later parts to refer to; Bytes then writes out the
// result.
struct Fixture {
  tinygltf::Model model;
  std::vector<uint8_t> buffer;

  Fixture(const std::string& kind, const std::string& name) {
    model.asset.version = "2.0";
    // The kind and name are pasted in unescaped: "scene" and "twin" give
    // {"bundle":{"kind":"scene","name":"twin","version":1}}. A quote or backslash in either would
    // break the JSON.
    model.asset.extras = ToValue(R"({"bundle":{"kind":")" + kind + R"(","name":")" + name + R"(","version":1}})");
  }
  int Accessor(const void* data, size_t bytes, int componentType, int count, int type, std::vector<double> mn = {},
               std::vector<double> mx = {}) {
    while (buffer.size() % 4) buffer.push_back(0);
    tinygltf::BufferView v;
    v.buffer = 0;
    // Taken after the padding and before the data is appended, so it is where this block starts,
    // on a multiple of four. For Triangle the positions start at 0, the normals at 36 and the
    // indices at 72.
    v.byteOffset = buffer.size();
    v.byteLength = bytes;
    const auto* p = static_cast<const uint8_t*>(data);
    buffer.insert(buffer.end(), p, p + bytes);
    model.bufferViews.push_back(v);
    tinygltf::Accessor a;
    a.bufferView = static_cast<int>(model.bufferViews.size()) - 1;
    a.componentType = componentType;
    a.count = static_cast<size_t>(count);
    a.type = type;
    a.minValues = std::move(mn);
    a.maxValues = std::move(mx);
    model.accessors.push_back(a);
    return static_cast<int>(model.accessors.size()) - 1;
  }
  // One triangle in glTF's frame, counter-clockwise seen from +z, with its normal.
  int Triangle() {
    const float pos[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const float nrm[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    const uint16_t idx[3] = {0, 1, 2};
    tinygltf::Primitive prim;
    prim.mode = TINYGLTF_MODE_TRIANGLES;
    // glTF requires minimum and maximum values on POSITION accessors, so they are given here and
    // left out for the normals and indices. They must match the corners above if those change.
    prim.attributes["POSITION"] =
        Accessor(pos, sizeof pos, TINYGLTF_COMPONENT_TYPE_FLOAT, 3, TINYGLTF_TYPE_VEC3, {0, 0, 0}, {1, 1, 0});
    prim.attributes["NORMAL"] = Accessor(nrm, sizeof nrm, TINYGLTF_COMPONENT_TYPE_FLOAT, 3, TINYGLTF_TYPE_VEC3);
    prim.indices = Accessor(idx, sizeof idx, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, 3, TINYGLTF_TYPE_SCALAR);
    tinygltf::Mesh mesh;
    mesh.name = "triangle";
    mesh.primitives.push_back(prim);
    model.meshes.push_back(mesh);
    return static_cast<int>(model.meshes.size()) - 1;
  }
  // The returned index is what Scene and a node's children list expect. The extras text, if given,
  // must be valid JSON; it carries the layer, active flag and components.
  int Node(const std::string& name, const std::string& extras = "") {
    tinygltf::Node n;
    n.name = name;
    if (!extras.empty()) n.extras = ToValue(extras);
    model.nodes.push_back(n);
    return static_cast<int>(model.nodes.size()) - 1;
  }
  // The name given here comes back as a scene path of the loaded bundle, and the roots are indices
  // returned by Node.
  void Scene(const std::string& name, std::vector<int> roots) {
    tinygltf::Scene s;
    s.name = name;
    s.nodes = std::move(roots);
    model.scenes.push_back(s);
  }
  // Pads a copy of the data and replaces the model's buffer list instead of adding to it, so
  // calling this again does not pile up buffers. Triangle's 78 bytes are padded to 80.
  std::vector<uint8_t> Bytes() {
    tinygltf::Buffer b;
    b.data = buffer;
    while (b.data.size() % 4) b.data.push_back(0);
    // A fixture of bare nodes, like the two-scene one, has no data at all. Four zero bytes stand
    // in, because glTF does not allow a buffer of length zero.
    if (b.data.empty()) b.data.resize(4);
    model.buffers = {b};
    // tinygltf uses -1 for "no default scene"; the first scene is taken then, and a value set by
    // the test is kept.
    if (model.defaultScene < 0 && !model.scenes.empty()) model.defaultScene = 0;
    tinygltf::TinyGLTF writer;
    std::ostringstream out;
    // The two flags turn indented output off and the binary container on, which is the form the
    // bundle loader is given.
    EXPECT_TRUE(writer.WriteGltfSceneToStream(&model, out, false, true));
    const std::string s = out.str();
    return {s.begin(), s.end()};
  }
};

// Uses EXPECT rather than ASSERT because the function returns a value, and ASSERT only works in
// functions returning void. Bad JSON therefore fails the test but still returns whatever was read.
tinygltf::Value ToValue(const std::string& json) {
  // Parse through a minimal glTF document: the reader turns the extras into values for us.
  const std::string doc = R"({"asset":{"version":"2.0","extras":)" + json + "}}";
  tinygltf::TinyGLTF reader;
  tinygltf::Model m;
  std::string err, warn;
  EXPECT_TRUE(reader.LoadASCIIFromString(&m, &err, &warn, doc.c_str(), static_cast<unsigned>(doc.size()), "")) << err;
  return m.asset.extras;
}

// ---- generated content -----------------------------------------------------------------------

TEST_F(Bundles, EveryGeneratedBundleLoadsWithItsComponentsAndReferences) {
  const auto all = testsupport::DemoBundles();
  // Guards against a pass without checks: with an empty list the loop below would not run at all.
  ASSERT_GE(all.size(), 10u);
  int cars = 0, environments = 0, curtains = 0;
  for (const fs::path& path : all) {
    SCOPED_TRACE(path.filename().string());
    LogCapture cap;
    AssetBundle* bundle = AssetBundle::LoadFromFile(path.string());
    ASSERT_TRUE(bundle->isValid()) << bundle->error();
    EXPECT_FALSE(HasErrors(cap));
    const std::string file = path.filename().string();
    EXPECT_FALSE(bundle->materials().empty());
    EXPECT_FALSE(bundle->meshes().empty());

    GameObject* root = nullptr;
    // rfind with start position 0 can only match at the beginning, so this tests for a prefix:
    // "env_vip.glb" matches, "my_env_vip.glb" does not.
    if (file.rfind("env_", 0) == 0) {
      ++environments;
      ASSERT_EQ(bundle->kind(), BundleKind::Scene);
      ASSERT_EQ(bundle->GetAllScenePaths().size(), 1u);
      Scene* scene = SceneManager::LoadSceneNow(bundle->GetAllScenePaths()[0], LoadSceneMode::Additive);
      ASSERT_NE(scene, nullptr);
      ASSERT_FALSE(scene->GetRootGameObjects().empty());
      std::set<std::string> ids;
      for (auto* r : SceneManager::FindObjectsOfType<ProbeReference>(true)) ids.insert(r->ID);
      EXPECT_TRUE(ids.count("CONTENT_0"));
      EXPECT_TRUE(ids.count("FLOOR_0"));
      size_t lights = 0, colliders = 0;
      for (GameObject* r : scene->GetRootGameObjects()) {
        lights += r->GetComponentsInChildren<Light>(true).size();
        colliders += r->GetComponentsInChildren<Collider>(true).size();
      }
      EXPECT_GT(lights, 0u);
      EXPECT_GT(colliders, 0u);
      // The renderer check after this branch walks a single tree, so for a scene it covers the
      // first root only, while lights and colliders were counted over all the roots.
      root = scene->GetRootGameObjects().front();
    } else {
      ASSERT_EQ(bundle->kind(), BundleKind::Object);
      ASSERT_NE(bundle->mainAsset(), nullptr);
      EXPECT_FALSE(bundle->mainAsset()->activeInHierarchy());  // the template never runs
      root = Object::Instantiate(bundle->mainAsset());
      ASSERT_NE(root, nullptr);
      EXPECT_TRUE(root->activeInHierarchy());
      if (file.rfind("curtain_", 0) == 0) ++curtains;
    }
    // Every renderer has a material per sub-mesh.
    for (MeshRenderer* r : root->GetComponentsInChildren<MeshRenderer>(true)) {
      MeshFilter* f = r->GetComponent<MeshFilter>();
      ASSERT_TRUE(f && f->sharedMesh());
      EXPECT_EQ(r->sharedMaterials().size(), static_cast<size_t>(f->sharedMesh()->subMeshCount()));
      for (const auto& m : r->sharedMaterials()) EXPECT_NE(m, nullptr);
    }
    if (file.rfind("car_", 0) == 0) {
      ++cars;
      auto* car = root->GetComponent<ProbeCar>();
      ASSERT_NE(car, nullptr);
      EXPECT_TRUE(car->isInteractable);
      EXPECT_EQ(root->layer, 9);
      ASSERT_EQ(car->exitPoints.size(), 4u);
      for (const auto& e : car->exitPoints) EXPECT_TRUE(e && Inside(e.get(), root));
      ASSERT_TRUE(car->CarConfiguration);
      const ProbeConfiguration& config = *car->CarConfiguration;
      // Compares addresses: the reference must lead to this copy's own component. One still
      // pointing at the template would hold equal data but fail here.
      EXPECT_EQ(&config, root->GetComponent<ProbeConfiguration>());
      ASSERT_FALSE(config.References.Renderers.empty());
      for (const auto& slot : config.References.Renderers) {
        ASSERT_TRUE(slot.Renderer);
        EXPECT_TRUE(Inside(slot.Renderer.get(), root));
        // The cast also catches a negative Index: -1 becomes the largest size_t and fails the
        // comparison.
        EXPECT_LT(static_cast<size_t>(slot.Index), slot.Renderer->sharedMaterials().size());
      }
      EXPECT_TRUE(config.References.SuspentionReference && Inside(config.References.SuspentionReference.get(), root));
      // Paint materials come from the bundle (most are used by no mesh) and cover each colour once.
      std::multiset<int> colours;
      for (const auto& job : config.Materials) {
        ASSERT_NE(job.Material, nullptr) << job.HumanName;
        // shared_ptr values compare by address, so this asks for the very material object the
        // bundle owns, not one with equal contents.
        EXPECT_NE(std::find(bundle->materials().begin(), bundle->materials().end(), job.Material),
                  bundle->materials().end());
        colours.insert(job.Colors.begin(), job.Colors.end());
      }
      // The multiset keeps duplicates and the set below drops them. Both being 47 means 47
      // different colours, each listed once; a colour listed twice would make the two sizes
      // differ.
      EXPECT_EQ(colours.size(), 47u);
      EXPECT_EQ(std::set<int>(colours.begin(), colours.end()).size(), 47u);
      EXPECT_NE(root->GetComponent<BoxCollider>(), nullptr);
      EXPECT_FALSE(root->GetComponentsInChildren<MeshCollider>().empty());
    }
    // Done inside the loop, as TearDown runs only once for the whole test. Otherwise objects of
    // earlier bundles would turn up in the searches made for later scenes.
    bundle->Unload(true);
    Player::Reset();
  }
  // Counts the kinds that were really met, so a changed file name prefix cannot silently skip the
  // car or environment checks.
  EXPECT_GE(cars, 8);
  EXPECT_GE(environments, 4);
  EXPECT_GE(curtains, 1);
}

TEST_F(Bundles, InstantiatingTwiceGivesIndependentTreesWithTheirOwnReferences) {
  AssetBundle* bundle = AssetBundle::LoadFromFile(testsupport::DemoBundle("car_skoda_octavia.glb").string());
  ASSERT_TRUE(bundle->isValid());
  GameObject* a = bundle->InstantiateMain();
  GameObject* b = bundle->InstantiateMain();
  ASSERT_TRUE(a && b);
  for (GameObject* copy : {a, b}) {
    GameObject* other = copy == a ? b : a;
    auto* car = copy->GetComponent<ProbeCar>();
    ASSERT_TRUE(car && car->CarConfiguration);
    EXPECT_EQ(car->CarConfiguration->gameObject(), copy);
    for (const auto& e : car->exitPoints) {
      EXPECT_TRUE(Inside(e.get(), copy));
      // Checked against the other copy too, since a reference that landed in the wrong tree is the
      // usual result of a faulty remap.
      EXPECT_FALSE(Inside(e.get(), other));
    }
    for (const auto& slot : car->CarConfiguration->References.Renderers) EXPECT_TRUE(Inside(slot.Renderer.get(), copy));
  }
  // Moving one copy's part leaves the other's alone; both share the bundle's assets.
  a->GetComponent<ProbeCar>()->exitPoints[0]->SetLocalPosition({9, 9, 9});
  EXPECT_NE(b->GetComponent<ProbeCar>()->exitPoints[0]->localPosition(), Vector3(9, 9, 9));
  EXPECT_EQ(a->GetComponentInChildren<MeshFilter>()->sharedMesh(),
            b->GetComponentInChildren<MeshFilter>()->sharedMesh());
  // Unloading with objects destroys the copies made through the bundle.
  Ref<GameObject> ra(a), rb(b);
  bundle->Unload(true);
  // A Ref reads as false once its object is destroyed. The raw pointers a and b must not be used
  // from here on.
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rb);
}

TEST_F(Bundles, AsynchronousLoadParsesOffTheMainThreadAndCompletesOnIt) {
  const std::string path = testsupport::DemoBundle("car_vw_golf.glb").string();
  Async<AssetBundle*> load = AssetBundle::LoadFromFileAsync(path);
  // A load that never finishes then fails at the ASSERT after the loop instead of hanging the test
  // run.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!load.done() && std::chrono::steady_clock::now() < deadline) {
    // The order matters: first the workers finish parsing, then Drain runs what they posted to
    // this thread. The loop allows for a drained step that starts more work.
    Workers::WaitIdle();
    MainThread::Drain();
  }
  ASSERT_TRUE(load.ok());
  AssetBundle* bundle = load.value();
  ASSERT_TRUE(bundle->isValid());
  EXPECT_TRUE(AssetBundle::IsLoaded(bundle));
  Async<AssetBundleRequest> all = bundle->LoadAllAssetsAsync();
  EXPECT_FALSE(all.done());  // completes during the next frame
  Player::Step();
  ASSERT_TRUE(all.ok());
  EXPECT_EQ(all.value().asset.get(), bundle->mainAsset());
  // The template returned as the main asset is not counted among these; the list holds meshes,
  // materials and textures only.
  EXPECT_EQ(all.value().allAssets.size(),
            bundle->meshes().size() + bundle->materials().size() + bundle->textures().size());
}

TEST_F(Bundles, SceneBundleLoadsThroughTheSceneManagerAndItsObjectsOutliveTheBundle) {
  AssetBundle* bundle = AssetBundle::LoadFromFile(testsupport::DemoBundle("env_vip.glb").string());
  ASSERT_TRUE(bundle->isValid());
  ASSERT_EQ(bundle->GetAllScenePaths().size(), 1u);
  const std::string path = bundle->GetAllScenePaths()[0];
  Async<Scene*> load = SceneManager::LoadSceneAsync(path, LoadSceneMode::Additive);
  Player::Step();
  ASSERT_TRUE(load.ok());
  Scene* scene = load.value();
  // Counted before the unload and compared again after it, to show that no renderer of the scene
  // went away with the bundle.
  const size_t renderers = SceneManager::FindObjectsOfType<MeshRenderer>().size();
  EXPECT_GT(renderers, 0u);
  std::set<std::string> ids;
  for (auto* r : SceneManager::FindObjectsOfType<ProbeReference>(true)) ids.insert(r->ID);
  EXPECT_TRUE(ids.count("VIP_VIDEO_SELECTABLE") && ids.count("VIP_VIDEO_MESH"));

  Ref<AssetBundle> handle(bundle);
  // Passing false ends the bundle itself and removes its scene builder, so the path can no longer
  // be loaded, but objects already built from it stay.
  bundle->Unload(false);
  EXPECT_FALSE(handle);
  EXPECT_FALSE(AssetBundle::IsLoaded(bundle));
  EXPECT_FALSE(SceneManager::HasBuilder(path));
  // Lets a frame pass before counting again, so that a destruction put off until the next frame
  // would be noticed.
  Player::Step();
  EXPECT_TRUE(SceneManager::IsLoaded(scene));
  EXPECT_EQ(SceneManager::FindObjectsOfType<MeshRenderer>().size(), renderers);
  // What the scene uses survives the sweep.
  Resources::UnloadUnusedAssetsNow();
  for (auto* r : SceneManager::FindObjectsOfType<MeshRenderer>())
    for (const auto& m : r->sharedMaterials()) EXPECT_TRUE(m && m->IsAlive());
}

TEST_F(Bundles, UnloadKeepsCopiesAndTheSweepReleasesOnlyWhatNothingUses) {
  const std::string path = testsupport::DemoBundle("car_bmw_x5.glb").string();
  AssetBundle* bundle = AssetBundle::LoadFromFile(path);
  ASSERT_TRUE(bundle->isValid());
  GameObject* copy = Object::Instantiate(bundle->mainAsset());
  // Weak pointers watch the materials without owning them. Strong ones would keep each material in
  // use and the sweep could release none.
  std::vector<std::weak_ptr<Material>> all(bundle->materials().begin(), bundle->materials().end());
  std::weak_ptr<Mesh> bodyMesh = copy->GetComponentInChildren<MeshFilter>()->sharedMesh();
  EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles().size(), 1u);

  // The same files cannot be loaded twice at once.
  {
    LogCapture cap;
    // A refused load still returns a bundle object, not null: an invalid one, which is unloaded
    // below like any other.
    AssetBundle* again = AssetBundle::LoadFromFile(path);
    EXPECT_FALSE(again->isValid());
    EXPECT_TRUE(cap.Has(LogLevel::Error,
                        "The AssetBundle '" + path +
                            "' can't be loaded because another AssetBundle with the same files is already loaded."));
    again->Unload(true);
  }

  bundle->Unload(false);
  EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
  // Without its configuration the copy no longer refers to the paint jobs it does not show.
  Object::DestroyImmediate(copy->GetComponent<ProbeConfiguration>());
  // After Unload(false) the assets are still held, even those nothing uses; they go only when a
  // sweep runs.
  EXPECT_GT(Resources::RetainedAssetCount(), 0u);
  Async<size_t> sweep = Resources::UnloadUnusedAssets();
  Player::Step();
  ASSERT_TRUE(sweep.ok());
  EXPECT_GT(sweep.value(), 0u);
  size_t used = 0, released = 0;
  // The conditional picks one of the two counters and the increment applies to it, so each
  // material is counted once as released or used.
  for (const auto& w : all) (w.expired() ? released : used)++;
  EXPECT_GT(released, 0u);  // paint jobs no renderer shows
  EXPECT_GT(used, 0u);
  EXPECT_FALSE(bodyMesh.expired());
  for (MeshRenderer* r : copy->GetComponentsInChildren<MeshRenderer>(true))
    for (const auto& m : r->sharedMaterials()) EXPECT_NE(m, nullptr);

  // Once the copy is gone, the next sweep releases the rest.
  Object::DestroyImmediate(copy);
  Resources::UnloadUnusedAssetsNow();
  // With the copy destroyed nothing refers to the assets any more, so this sweep must leave none
  // behind, including those kept by the first one.
  EXPECT_EQ(Resources::RetainedAssetCount(), 0u);
  EXPECT_TRUE(bodyMesh.expired());
  for (const auto& w : all) EXPECT_TRUE(w.expired());
  // And the file loads again.
  EXPECT_TRUE(AssetBundle::LoadFromFile(path)->isValid());
}

// ---- invalid input ---------------------------------------------------------------------------

TEST_F(Bundles, TruncatedOrRandomFilesLoadAsEmptyBundlesWithAnErrorLine) {
  const std::vector<uint8_t> good = testsupport::ReadBytes(testsupport::DemoBundle("car_skoda_fabia.glb"));
  // Makes the cuts at 12 and 200 bytes below fall inside the file; a shorter file would put those
  // iterators out of range.
  ASSERT_GT(good.size(), 1000u);
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 rng(5);
  std::vector<uint8_t> random(4096);
  for (auto& b : random) b = static_cast<uint8_t>(rng());
  std::vector<uint8_t> header = random;
  // Writes the magic and version 2 in little-endian form. The count is given because the text
  // contains zero bytes. The length field that follows stays random.
  std::memcpy(header.data(), "glTF\x02\0\0\0", 8);
  // A well-formed container around the given JSON text.
  auto container = [](std::string text) {
    while (text.size() % 4) text += ' ';
    // Writes the lowest byte first, as the binary format requires: 20 becomes 14 00 00 00 in
    // hexadecimal. The braces build the string from four characters, so zero bytes are kept.
    auto u32 = [](uint32_t v) {
      return std::string{static_cast<char>(v & 0xff), static_cast<char>(v >> 8 & 0xff),
                         static_cast<char>(v >> 16 & 0xff), static_cast<char>(v >> 24)};
    };
    // The 20 is the 12-byte file header plus the 8-byte chunk header. With 40 bytes of text the
    // file length is 60 and the chunk length 40. There is no binary chunk, so the cases below
    // embed their buffers as data URIs.
    const std::string file = "glTF" + u32(2) + u32(static_cast<uint32_t>(20 + text.size())) +
                             u32(static_cast<uint32_t>(text.size())) + "JSON" + text;
    return std::vector<uint8_t>(file.begin(), file.end());
  };
  // The label is both the trace text and the name passed to the loader, so it must appear in the
  // error line checked below.
  const struct {
    const char* label;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"header only", {good.begin(), good.begin() + 12}},
      {"inside the JSON chunk", {good.begin(), good.begin() + 200}},
      {"inside the binary chunk", {good.begin(), good.begin() + static_cast<long>(good.size() / 2)}},
      {"last byte missing", {good.begin(), good.end() - 1}},
      {"random bytes", random},
      {"glTF magic then random", header},
      {"broken JSON", container(R"({"asset": {"version": "2.0"}, "nodes": [{"children": [0]})")},
      {"deeply nested JSON", container(R"({"asset": {"version": "2.0"}, "extras": )" + std::string(100000, '[') +
                                       std::string(100000, ']') + "}")},
      // The glTF reader hands an image's view over unchecked; it must not be read past its buffer.
      {"image view past its buffer",
       container(R"({"asset": {"version": "2.0"}, "buffers": [{"byteLength": 4,
          "uri": "data:application/octet-stream;base64,AAAAAA=="}],
          "bufferViews": [{"buffer": 0, "byteOffset": 2, "byteLength": 4096}],
          "images": [{"bufferView": 0, "mimeType": "image/png"}]})")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    LogCapture cap;
    AssetBundle* b = AssetBundle::LoadFromMemory(c.bytes, c.label);
    // An invalid bundle is still an object that can be called: it answers with empty lists and
    // nulls, and must also accept Unload.
    EXPECT_FALSE(b->isValid());
    EXPECT_EQ(b->kind(), BundleKind::None);
    EXPECT_TRUE(b->GetAllScenePaths().empty());
    EXPECT_EQ(b->mainAsset(), nullptr);
    EXPECT_EQ(b->InstantiateMain(), nullptr);
    EXPECT_TRUE(cap.Contains(std::string("Failed to read data for the AssetBundle '") + c.label + "'"));
    b->Unload(true);
  }
  LogCapture cap;
  // A damaged part is left out with a warning; the rest of the bundle loads.
  AssetBundle* partial =
      AssetBundle::LoadFromMemory(container(R"({"asset": {"version": "2.0"}, "buffers": [{"byteLength": 4,
          "uri": "data:application/octet-stream;base64,AAAAAA=="}], "bufferViews": [{"buffer": 0, "byteLength": 4}],
          "accessors": [{"bufferView": 0, "componentType": 5126, "count": 1000, "type": "VEC3"}],
          "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}], "nodes": [{"mesh": 0}],
          "scenes": [{"nodes": [0]}]})"),
                                  "partial");
  ASSERT_TRUE(partial->isValid());
  // 1000 VEC3 floats need 1000 * 3 * 4 = 12000 bytes, but the view holds 4. The accessor is
  // dropped while its mesh stays, with no vertices.
  EXPECT_TRUE(cap.Contains("accessor 0 reads past its buffer view"));
  // The file has no bundle extras at all, yet it still yields a main asset, so that block is
  // optional.
  ASSERT_NE(partial->mainAsset(), nullptr);
  EXPECT_EQ(partial->meshes().size(), 1u);
  EXPECT_EQ(partial->meshes()[0]->vertexCount(), 0);
  AssetBundle* missing = AssetBundle::LoadFromFile("/nonexistent/bundle.glb");
  EXPECT_FALSE(missing->isValid());
  EXPECT_TRUE(cap.Contains("Failed to read data for the AssetBundle '/nonexistent/bundle.glb'"));
  // A good bundle still loads afterwards.
  EXPECT_TRUE(AssetBundle::LoadFromMemory(good, "good")->isValid());
}

// ---- hand-made bundles -----------------------------------------------------------------------

TEST_F(Bundles, BundleWithTwoScenesReportsTwoScenePathsEachBuildingItsOwnNodes) {
  Fixture f("scene", "twin");
  int a = f.Node("FirstRoot");
  int b = f.Node("SecondRoot");
  f.Scene("Twin_A", {a});
  f.Scene("Twin_B", {b});
  AssetBundle* bundle = AssetBundle::LoadFromMemory(f.Bytes(), "twin.glb");
  ASSERT_TRUE(bundle->isValid());
  EXPECT_EQ(bundle->GetAllScenePaths(), (std::vector<std::string>{"Twin_A", "Twin_B"}));
  // Loads the second scene on purpose: a loader that ignored the path and took the default scene
  // would build FirstRoot. The root count of one shows the two are not merged.
  Scene* second = SceneManager::LoadSceneNow("Twin_B", LoadSceneMode::Additive);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(second->rootCount(), 1);
  EXPECT_EQ(second->GetRootGameObjects()[0]->name, "SecondRoot");
}

TEST_F(Bundles, FileFrameIsMirroredIntoTheEnginesLeftHandedFrame) {
  Fixture f("object", "frame");
  const int tri = f.Triangle();
  const int root = f.Node("Root");
  // The unknown component comes first, so the test also shows that skipping it does not stop the
  // ones after it from being read.
  const int moved = f.Node("Moved", R"({"layer": 7, "components": [
      {"type": "NoSuchComponent", "x": 1},
      {"type": "ObjectReference", "Type": 2, "ID": "MOVED"},
      {"type": "BoxCollider", "center": [0, 1, 2], "size": [2, 2, 2]}]})");
  // The ID is a text field but is given a reference to a node that does not exist. The bundle must
  // still load, and the node's active flag must still apply.
  const int hidden = f.Node("Hidden", R"({"active": false, "components": [
      {"type": "ObjectReference", "Type": 1, "ID": {"node": 99}}]})");
  const int shape = f.Node("Shape");
  f.model.nodes[static_cast<size_t>(root)].children = {moved, hidden, shape};
  // glTF: at (1, 2, -3), turned 90 degrees about +y.
  auto& m = f.model.nodes[static_cast<size_t>(moved)];
  // m refers into the node vector, so no Node call may come between taking it and its last use:
  // adding a node could move the vector. The z of -3 is expected back as 3.
  m.translation = {1, 2, -3};
  // A quaternion in x, y, z, w order holds the sine and cosine of half the angle: for 90 degrees
  // both are those of 45 degrees, about 0.707.
  m.rotation = {0, std::sin(Mathf::PI / 4), 0, std::cos(Mathf::PI / 4)};
  f.model.nodes[static_cast<size_t>(shape)].mesh = tri;
  f.Scene("frame", {root});

  LogCapture cap;
  AssetBundle* bundle = AssetBundle::LoadFromMemory(f.Bytes(), "frame.glb");
  ASSERT_TRUE(bundle->isValid());
  EXPECT_TRUE(cap.Contains("unknown component type 'NoSuchComponent' on 'Moved' was skipped"));
  GameObject* copy = Object::Instantiate(bundle->mainAsset());
  Transform* t = copy->transform()->Find("Moved");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->localPosition(), Vector3(1, 2, 3));
  // glTF's -z (forward for lights and cameras) turned to -x stays -x after the mirror.
  EXPECT_NEAR(Vector3::Distance(t->forward(), {-1, 0, 0}), 0, 1e-5f);
  EXPECT_EQ(t->gameObject()->layer, 7);
  ASSERT_NE(t->GetComponent<ProbeReference>(), nullptr);
  EXPECT_EQ(t->GetComponent<ProbeReference>()->ID, "MOVED");
  ASSERT_NE(t->GetComponent<BoxCollider>(), nullptr);
  EXPECT_EQ(t->GetComponent<BoxCollider>()->center(), Vector3(0, 1, 2));  // fields are written in the engine's frame
  EXPECT_FALSE(copy->transform()->Find("Hidden")->gameObject()->activeSelf());

  // The triangle faced +z in the file; in the engine its front faces -z, with normals to match.
  Transform* s = copy->transform()->Find("Shape");
  auto mesh = s->GetComponent<MeshFilter>()->sharedMesh();
  ASSERT_EQ(mesh->normals().size(), 3u);
  EXPECT_EQ(mesh->normals()[0], Vector3(0, 0, -1));
  // No mesh is assigned, yet the ray below must hit, so the collider has to take its mesh from the
  // MeshFilter on the same object.
  auto* collider = s->gameObject()->AddComponent<MeshCollider>();
  RaycastHit hit;
  // The point (0.2, 0.2) lies inside the triangle, as 0.2 + 0.2 is below 1. The mask admits layer
  // 0 only, which keeps out the box collider on "Moved" in layer 7.
  EXPECT_TRUE(Physics::Raycast(Ray({0.2f, 0.2f, -5}, {0, 0, 1}), hit, 100.0f, 1 << 0));
  EXPECT_EQ(hit.collider, collider);
  EXPECT_NEAR(Vector3::Distance(hit.normal, {0, 0, -1}), 0, 1e-5f);
  // The same line from the other side must miss, since a mesh collider is hit only on its front.
  // With the winding left unmirrored the two results would swap.
  EXPECT_FALSE(Physics::Raycast(Ray({0.2f, 0.2f, 5}, {0, 0, -1}), 100.0f, 1 << 0));
}

}  // namespace
