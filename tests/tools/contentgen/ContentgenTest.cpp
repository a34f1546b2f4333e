// The generated demo content, checked with the real readers: tinygltf for bundles, nlohmann for
// documents. The checks follow what the client looks for in each file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include <unistd.h>

#include <tiny_gltf.h>

#include "tests/support/DemoContent.h"
#include "tests/tools/contentgen/ContentReader.h"
#include "tools/contentgen/Manifests.h"
#include "tools/contentgen/Rng.h"
#include "tools/contentgen/Stock.h"
#include "tools/contentgen/Vocabulary.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace contentgen_test;

namespace {

// The first call in a process may run the generator; later ones return the same stored path.
const fs::path& Dir() { return testsupport::DemoContent(); }
// Turns an id into its file: "curtain_silver" becomes bundles/common/curtain_silver.glb under the
// content folder.
fs::path Bundle(const std::string& id) { return Dir() / "bundles" / "common" / (id + ".glb"); }
// The name is used as it stands, without an added extension; the documents kept here, such as
// carData, have none.
fs::path Media(const std::string& name) { return Dir() / "media" / name; }

json Directory() { return ReadJson(Media("showroom_manual_manifest")); }

std::vector<std::string> ShowroomIds() {
  std::vector<std::string> ids;
  // The document is held in a local because the loop refers into it; looping over a member of the
  // temporary that Directory() returns would leave the reference dangling.
  const json dir = Directory();
  for (const json& s : dir["Showrooms"]) ids.push_back(s["ShowroomID"]);
  return ids;
}

// Parses the file anew on each call and throws when it is absent, which ends the calling test with
// a failure.
json Manifest(const std::string& id) { return ReadJson(Dir() / "showrooms" / (id + ".json")); }

// Walks every {"node": i}, {"material": i}, {"mesh": i} reference inside a component.
void CheckReferences(const json& value, const LoadedBundle& b, const std::string& where) {
  // A reference is an object with exactly one key. An object that has "node" among other keys is
  // ordinary data, and only its members are looked into. The location text grows by ".key" at each
  // level, while the elements of an array share the array's own location.
  if (value.is_object()) {
    if (value.size() == 1 && value.contains("node")) {
      EXPECT_LT(value["node"].get<int>(), int(b.nodeNames.size())) << where;
    }
    if (value.size() == 1 && value.contains("material")) {
      // Read as size_t, so a negative index wraps to a huge value and fails the comparison.
      EXPECT_LT(value["material"].get<size_t>(), b.materialCount) << where;
    }
    if (value.size() == 1 && value.contains("mesh")) {
      EXPECT_LT(value["mesh"].get<size_t>(), b.meshCount) << where;
    }
    for (const auto& [k, v] : value.items()) CheckReferences(v, b, where + "." + k);
  } else if (value.is_array()) {
    for (const json& v : value) CheckReferences(v, b, where);
  }
}

// The node itself and the nodes below it, level by level. The result doubles as the work queue:
// with children 1 and 2 under node 0 and child 3 under node 1, it grows from {0} to {0, 1, 2} to
// {0, 1, 2, 3}. The loop uses an index because push_back may move the elements. It ends because
// glTF nodes form trees; a cycle would keep it running.
std::vector<int> Descendants(const LoadedBundle& b, int node) {
  std::vector<int> out = {node};
  for (size_t i = 0; i < out.size(); ++i)
    for (int c : b.children[size_t(out[i])]) out.push_back(c);
  return out;
}

// The checks the car configuration's authoring command makes, for one configuration.
void ExpectEveryStockColourOnce(const LoadedBundle& b, const json& cfg, const std::string& name) {
  // Counts how many materials claim each colour value. The counts are judged after the loop, since
  // a colour may turn up under any of the materials.
  std::map<int, int> uses;
  std::set<int> materials;
  for (const json& m : cfg.at("Materials")) {
    for (int c : m.at("Colors")) ++uses[c];
    // The insert reports false when an earlier entry already named this material.
    EXPECT_TRUE(materials.insert(m.at("Material").at("material").get<int>()).second) << name << ": duplicit material";
    EXPECT_NE(m.at("Type").get<int>(), 0) << name << ": no type set";
    EXPECT_FALSE(m.at("HumanName").get<std::string>().empty()) << name << ": no name";
    EXPECT_EQ(m.at("UIColor").size(), 4u);
  }
  // Looking up uses[v] inserts a missing colour with count 0, so an unclaimed colour fails here
  // and each vocabulary value has an entry afterwards. The size check that follows relies on this:
  // a value such as -1 or kColorCount would add one more entry and make the map too large.
  for (int v = 0; v < contentgen::kColorCount; ++v)
    EXPECT_EQ(uses[v], 1) << name << ": colour " << contentgen::StockColors()[size_t(v)].code;
  EXPECT_EQ(uses.size(), size_t(contentgen::kColorCount)) << name << ": colour values outside the vocabulary";
  for (const json& r : cfg.at("References").at("Renderers")) {
    const int node = r.at("Renderer").at("node");
    const int mesh = b.meshOf[size_t(node)];
    // Must hold before mesh is used as an index below, since -1 stands for no mesh. A failed
    // ASSERT leaves only this helper; the calling test goes on with its next statement.
    ASSERT_GE(mesh, 0) << name << ": paint slot on a node without a mesh";
    // Index names a primitive of the mesh, so on a mesh with 3 primitives 0 to 2 are valid.
    EXPECT_LT(r["Index"].get<int>(), b.primitiveCount[size_t(mesh)]) << name;
  }
}

// Camera records must keep their authored invariants, or the camera snaps on the first frame.
void ExpectSaneCameraRecord(const json& selectable, const std::string& name) {
  const json& s = selectable["camSettings"];
  // The default distance must lie between the two scroll limits, and the vertical value of the
  // record and of each entry point between the two yLock values. The ends are allowed: with limits
  // 3 and 8, a default of 3 or 8 passes and 2.9 fails.
  const double d = s["defaultDistance"];
  EXPECT_GE(d, s["scrollLimits"][0].get<double>()) << name;
  EXPECT_LE(d, s["scrollLimits"][1].get<double>()) << name;
  auto inLock = [&](double v) { return v >= s["yLock"][0].get<double>() && v <= s["yLock"][1].get<double>(); };
  EXPECT_TRUE(inLock(s["vertical"])) << name;
  for (const json& e : selectable["entryPoints"]) EXPECT_TRUE(inLock(e["vertical"])) << name;
  EXPECT_TRUE(selectable.contains("cameraPreset")) << name;
}

}  // namespace

// Every file the client or the development server asks for is there, and the documents point
// only at things that exist.
TEST(ContentFolder, DocumentsReferenceExistingFiles) {
  const json config = ReadJson(Dir() / "remote-config.json");
  for (const char* key : {"ServerIP", "ShowroomID", "CompanyID", "AndroidVersion", "IOSVersion"})
    EXPECT_TRUE(config[key].is_string()) << key;
  EXPECT_EQ(config["ServerIP"], "http://127.0.0.1:8470/");
  EXPECT_TRUE(fs::exists(Dir() / "showrooms" / (config["ShowroomID"].get<std::string>() + ".json")));
  EXPECT_EQ(ReadJson(Dir() / "passcodes.json")["codes"], json::array({"1234"}));
  // The environment "update" differs only in the versions it announces.
  json announcing = ReadJson(Dir() / "remote-config-update.json");
  EXPECT_EQ(announcing["IOSVersion"], contentgen::kUpdateAnnouncedVersion);
  EXPECT_EQ(announcing["AndroidVersion"], contentgen::kUpdateAnnouncedVersion);
  EXPECT_NE(announcing["IOSVersion"], config["IOSVersion"]);
  // With the announced versions put back to the plain ones, the two documents must be equal as a
  // whole. This catches a difference in any other key without listing the keys here.
  announcing["IOSVersion"] = config["IOSVersion"];
  announcing["AndroidVersion"] = config["AndroidVersion"];
  EXPECT_EQ(announcing, config);

  std::set<int> types;
  // Both kinds of car must occur somewhere in the content, so that the client's immediate and its
  // deferred download each have something to work on.
  int immediate = 0, placeholders = 0;
  for (const std::string& id : ShowroomIds()) {
    const json m = Manifest(id);
    types.insert(m["Type"].get<int>());
    EXPECT_TRUE(fs::exists(Bundle(m["Envrionment"]))) << id;
    // Collects this room's ids, first to find one used twice and then to compare with the
    // directory's list.
    std::set<std::string> objectIds;
    for (const json& o : m["Objects"]) {
      EXPECT_TRUE(objectIds.insert(o["ID"].get<std::string>()).second) << id << ": " << o["ID"] << " twice";
      EXPECT_TRUE(fs::exists(Bundle(o["ID"]))) << o["ID"];
      // The car component is expected first in the list; the type check stops the test before its
      // fields are read from something else.
      const json& car = o["Components"][0];
      ASSERT_EQ(car["$type"], "Client.Models.Objects.CarComponent, Vellmora.Client");
      (car["DownloadImidiate"].get<bool>() ? immediate : placeholders)++;
      EXPECT_TRUE(fs::exists(Bundle(car["CurtainAssetID"]))) << car["CurtainAssetID"];
      EXPECT_FALSE(car["HumanName"].get<std::string>().empty());
      for (const json& c : o["Components"]) EXPECT_TRUE(c.contains("$type"));
    }
    // the directory lists exactly the manifest's cars
    const json dir = Directory();
    for (const json& s : dir["Showrooms"])
      if (s["ShowroomID"] == id) {
        // Compared as sets, so the order of the assets does not matter, but an id missing on
        // either side fails. Each id came from this same directory, so the loop does find its
        // entry.
        EXPECT_EQ(std::set<std::string>(s["Assets"].begin(), s["Assets"].end()), objectIds) << id;
      }
  }
  // Each of the four room types has to be present. The tests further down search for the rooms of
  // type 2 and type 4 by this number.
  EXPECT_EQ(types, (std::set<int>{1, 2, 3, 4}));
  EXPECT_GT(immediate, 0);
  EXPECT_GT(placeholders, 0);

  const json manifest = ReadJson(Media("translation_manifest"));
  // An empty list would let the loop below pass without checking a file.
  ASSERT_FALSE(manifest.empty());
  for (const json& name : manifest) EXPECT_TRUE(fs::exists(Media(name))) << name;
}

TEST(ContentFolder, EveryBundleLoadsAndNamesItself) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(Dir() / "bundles" / "common")) {
    // The file name without .glb is the id that the bundle must also state about itself in its
    // asset extras.
    const std::string id = entry.path().stem().string();
    const LoadedBundle b = LoadBundle(entry.path());
    // LoadBundle() puts warnings into error as well, so a bundle that loads with a warning stops
    // the test here.
    ASSERT_TRUE(b.error.empty()) << id << ": " << b.error;
    ++count;
    const json& info = b.asset["bundle"];
    EXPECT_EQ(info["name"], id);
    EXPECT_EQ(info["version"], 1);
    ASSERT_EQ(b.model->scenes.size(), 1u) << id;
    if (info["kind"] == "object") {
      // Other tests take nodes[0] of the scene as the car's root, which is only right while an
      // object bundle has a single root node.
      EXPECT_EQ(b.model->scenes[0].nodes.size(), 1u) << id << ": an object bundle has one template";
    } else {
      EXPECT_EQ(info["kind"], "scene") << id;
    }
    for (size_t n = 0; n < b.nodeExtras.size(); ++n) {
      const json& e = b.nodeExtras[n];
      if (e.contains("layer")) {
        EXPECT_TRUE(e["layer"].get<int>() >= 0 && e["layer"].get<int>() < 32);
      }
      if (!e.contains("components")) continue;
      for (const json& c : e["components"]) {
        EXPECT_TRUE(c["type"].is_string()) << id;
        // The location starts as bundle/node/component type, and CheckReferences() appends the
        // keys it descends through, so a failure names the exact field.
        CheckReferences(c, b, id + "/" + b.nodeNames[n] + "/" + c["type"].get<std::string>());
      }
    }
  }
  // A lower bound, so that an almost empty folder cannot pass just because the few bundles in it
  // are good.
  EXPECT_GE(count, 18);
}

// Meshes must face outward after the mirroring into glTF's frame: the geometric normal of each
// triangle agrees with the normals stored at its corners.
TEST(ContentFolder, TrianglesFaceTheirNormals) {
  for (const std::string id : {"car_skoda_octavia", "car_ford_transit", "env_hall_large", "curtain_silver"}) {
    const LoadedBundle b = LoadBundle(Bundle(id));
    ASSERT_TRUE(b.error.empty());
    int agree = 0, total = 0;
    for (const tinygltf::Mesh& mesh : b.model->meshes)
      for (const tinygltf::Primitive& p : mesh.primitives) {
        // The address is the start of buffer 0 plus the view's offset plus the accessor's offset.
        // The reads below step 3 floats per vertex, so they need positions and normals packed
        // tightly, without a larger stride, and stored in that first buffer.
        auto data = [&](int accessor) {
          const tinygltf::Accessor& a = b.model->accessors[size_t(accessor)];
          const tinygltf::BufferView& v = b.model->bufferViews[size_t(a.bufferView)];
          return b.model->buffers[0].data.data() + v.byteOffset + a.byteOffset;
        };
        const auto* pos = reinterpret_cast<const float*>(data(p.attributes.at("POSITION")));
        const auto* nrm = reinterpret_cast<const float*>(data(p.attributes.at("NORMAL")));
        const tinygltf::Accessor& ia = b.model->accessors[size_t(p.indices)];
        const auto* raw = data(p.indices);
        // Indices are stored as 16-bit numbers or else read as 32-bit ones, and both widths are
        // returned as size_t.
        auto index = [&](size_t i) -> size_t {
          return ia.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ? reinterpret_cast<const uint16_t*>(raw)[i]
                                                                            : reinterpret_cast<const uint32_t*>(raw)[i];
        };
        // Three indices form a triangle, and the bound leaves out an incomplete tail: 7 indices
        // give the triangles at 0 and 3.
        for (size_t t = 0; t + 2 < ia.count; t += 3) {
          const size_t i0 = index(t), i1 = index(t + 1), i2 = index(t + 2);
          const float *a = pos + i0 * 3, *c1 = pos + i1 * 3, *c2 = pos + i2 * 3;
          const float e1[3] = {c1[0] - a[0], c1[1] - a[1], c1[2] - a[2]},
                      e2[3] = {c2[0] - a[0], c2[1] - a[1], c2[2] - a[2]};
          // The cross product of the two edges from the first corner; its direction follows from
          // the order of the corners. Corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1), and swapping
          // the last two gives (0,0,-1). A mirroring that forgets to reverse the order therefore
          // turns the sign.
          const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                              e1[0] * e2[1] - e1[1] * e2[0]};
          const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
          // The length is twice the triangle's area. Close to zero the direction is only rounding
          // noise, so such a triangle is not counted on either side.
          if (len < 1e-7f) continue;  // degenerate corner of a fan
          const float* sn = nrm + i0 * 3;
          ++total;
          // Only the sign matters. A smoothed normal may lean away from the flat one by anything
          // under 90 degrees and still agree.
          if (n[0] * sn[0] + n[1] * sn[1] + n[2] * sn[2] > 0) ++agree;
        }
      }
    // Without a minimum, a bundle whose triangles were all skipped would pass with 0 of 0.
    EXPECT_GT(total, 100) << id;
    EXPECT_EQ(agree, total) << id;
  }
}

TEST(ContentFolder, CarModelsCarryBehaviourAndPaintForEveryStockColour) {
  const json binder = ReadJson(Dir() / "binder.json");
  ASSERT_GE(binder["assetBundles"].size(), 10u);
  // Each bundle may serve one group only, so the ids seen so far are kept to find a second use.
  std::set<std::string> bound;
  for (const auto& [group, bundle] : binder["assetBundles"].items()) {
    const std::string id = bundle;
    ASSERT_TRUE(bound.insert(id).second) << "two groups bound to " << id;
    const LoadedBundle b = LoadBundle(Bundle(id));
    ASSERT_TRUE(b.error.empty()) << id;
    const int root = b.model->scenes[0].nodes[0];
    // Components() returns a list, so the sizes checked below tell a missing component from a
    // doubled one before element 0 is read.
    const auto car = b.Components(root, "Car");
    const auto cfg = b.Components(root, "CarConfiguration");
    ASSERT_EQ(car.size(), 1u) << id;
    ASSERT_EQ(cfg.size(), 1u) << id;
    // The car must point at the configuration on its own root node, not at one elsewhere in the
    // bundle.
    EXPECT_EQ(car[0]["CarConfiguration"]["node"], root);
    ExpectSaneCameraRecord(car[0], id);
    EXPECT_FALSE(car[0]["exitPoints"].empty());
    EXPECT_FALSE(b.Components(root, "BoxCollider").empty()) << id << ": a car must be tappable";
    ExpectEveryStockColourOnce(b, cfg[0], id);
    // four wheels below the root
    int wheels = 0;
    // rfind with position 0 matches only at the start of the name, so this is a prefix test; each
    // match adds 1.
    for (int n : Descendants(b, root)) wheels += b.nodeNames[size_t(n)].rfind("Wheel_", 0) == 0;
    EXPECT_EQ(wheels, 4) << id;
  }
}

TEST(ContentFolder, EnvironmentsCarryTheNamedObjectsAndTeleportsLeadSomewhere) {
  const std::vector<std::string> ids = ShowroomIds();
  std::map<std::string, LoadedBundle> envs;
  // The environments are loaded up front because a teleport may lead to a room that comes later in
  // the list, and its views are looked up in that room's bundle.
  for (const std::string& id : ids) envs[id] = LoadBundle(Bundle(Manifest(id)["Envrionment"]));
  int vipTeleports = 0;
  for (const std::string& id : ids) {
    const LoadedBundle& b = envs[id];
    ASSERT_TRUE(b.error.empty()) << id;
    // The first argument is the reference's Type number and the second its ID. The ID is compared
    // letter for letter, so the spelling here has to be the one in the content.
    EXPECT_GE(b.FindReference(3, "CONTENT_0"), 0) << id;
    const int floor = b.FindReference(2, "FLOOR_0");
    ASSERT_GE(floor, 0) << id;
    ASSERT_FALSE(b.children[size_t(floor)].empty()) << id;
    // The colliders sit on the direct children of the floor node, so each part is asked for its
    // own; a collider on the floor node itself would not do.
    for (int part : b.children[size_t(floor)])
      EXPECT_FALSE(b.Components(part, "BoxCollider").empty()) << id << ": floor part " << b.nodeNames[size_t(part)];
    const int entrance = b.FindReference(1, "Entrence_0");
    ASSERT_GE(entrance, 0) << id;
    EXPECT_EQ(b.Components(entrance, "OrientationReference").size(), 1u) << id;
    EXPECT_FALSE(b.model->lights.empty()) << id;

    int teleports = 0;
    for (size_t n = 0; n < b.nodeExtras.size(); ++n)
      for (const json& t : b.Components(int(n), "Teleport")) {
        ++teleports;
        const std::string target = t["TargetShowroomID"];
        // Has to come before envs[target], which would silently add an empty bundle for an unknown
        // room.
        ASSERT_TRUE(envs.count(target)) << id << " -> " << target;
        const std::string view = t["TargetViewID"];
        // A teleport may leave the view open; one that is named must exist as a reference of type
        // 1 in the target room, the same type the entrance above has.
        if (!view.empty()) {
          EXPECT_GE(envs[target].FindReference(1, view), 0) << id << " -> " << target << "/" << view;
        }
        // The flag on the teleport repeats what the target's manifest says with type 2, and the
        // two must agree in both directions.
        EXPECT_EQ(t["IsVIP"].get<bool>(), Manifest(target)["Type"] == 2) << id << " -> " << target;
        vipTeleports += t["IsVIP"].get<bool>();
        EXPECT_FALSE(b.Components(int(n), "BoxCollider").empty());
      }
    // A room without a teleport would be a dead end for the visitor.
    EXPECT_GT(teleports, 0) << id;
    EXPECT_GE(b.FindComponent("NameTag"), 0) << id;
  }
  EXPECT_GE(vipTeleports, 1);

  // the VIP room's video panel
  for (const std::string& id : ids) {
    // The named video objects are demanded only of rooms of type 2.
    if (Manifest(id)["Type"] != 2) continue;
    const LoadedBundle& b = envs[id];
    const int sel = b.FindReference(4, "VIP_VIDEO_SELECTABLE");
    const int mesh = b.FindReference(4, "VIP_VIDEO_MESH");
    // FindReference() gives -1 when nothing matches, and Components() throws on that, so both
    // indices are settled first.
    ASSERT_GE(sel, 0);
    ASSERT_GE(mesh, 0);
    ASSERT_EQ(b.Components(sel, "Selectable").size(), 1u);
    ExpectSaneCameraRecord(b.Components(sel, "Selectable")[0], "video panel");
    EXPECT_EQ(b.Components(mesh, "VideoPlayer").size(), 1u);
    EXPECT_GE(b.meshOf[size_t(mesh)], 0);
  }
}

TEST(ContentFolder, ConfiguratorCarHasEveryConfigurablePart) {
  std::string aspEnv;
  // The room is found by its type, not by its id, so renaming it in the content does not break
  // this test.
  for (const std::string& id : ShowroomIds())
    if (Manifest(id)["Type"] == 4) aspEnv = Manifest(id)["Envrionment"];
  ASSERT_FALSE(aspEnv.empty());
  const LoadedBundle b = LoadBundle(Bundle(aspEnv));
  const int stand = b.FindReference(0, "ASP_PODSTAVEC");
  ASSERT_GE(stand, 0);
  // the car stands directly on the stand: the configurator turns the car's parent
  int car = -1;
  // Looks only at direct children, so a car one level deeper is not found and car stays -1.
  for (int c : b.children[size_t(stand)])
    if (!b.Components(c, "ASP_Configurable").empty()) car = c;
  ASSERT_GE(car, 0);
  for (const char* type : {"Car", "CarConfiguration", "MaterialConfigurator", "ZatmaveniOken"})
    EXPECT_EQ(b.Components(car, type).size(), 1u) << type;
  ExpectEveryStockColourOnce(b, b.Components(car, "CarConfiguration")[0], aspEnv);

  const json asp = b.Components(car, "ASP_Configurable")[0];
  EXPECT_LT(asp["minOffset"].get<double>(), asp["maxOffset"].get<double>());
  const json mc = b.Components(car, "MaterialConfigurator")[0];
  std::set<int> matTypes;
  for (const json& t : mc["materialTypes"]) matTypes.insert(t["matType"].get<int>());
  // Compared as a whole set, so a missing material type fails and so does an extra one.
  EXPECT_EQ(matTypes, (std::set<int>{0, 1, 2, 3}));
  const json tint = b.Components(car, "ZatmaveniOken")[0];
  // The slots are primitive indices of the mesh on the node that meshRenderer refers to, so the
  // way goes from component to node to mesh to its primitive count.
  const int bodyMesh = b.meshOf[size_t(tint["meshRenderer"]["node"].get<int>())];
  ASSERT_GE(bodyMesh, 0);
  for (int slot : tint["matIndexes"]) EXPECT_LT(slot, b.primitiveCount[size_t(bodyMesh)]);

  // Stays null when no node below the car has a WheelScaler, which the is_object() check after the
  // loop catches.
  json scaler;
  std::map<std::string, json> groups;
  std::map<std::string, int> groupNodes;
  for (int n : Descendants(b, car)) {
    if (!b.Components(n, "WheelScaler").empty()) scaler = b.Components(n, "WheelScaler")[0];
    for (const json& g : b.Components(n, "ConfigurableGroup")) {
      // emplace() keeps the first group and reports false for a second one with the same key.
      EXPECT_TRUE(groups.emplace(g["key"].get<std::string>(), g).second) << "two groups " << g["key"];
      groupNodes[g["key"]] = n;
    }
  }
  ASSERT_TRUE(scaler.is_object());
  EXPECT_FALSE(scaler["objectsToScale"].empty());
  // Each group's sets are marked, and exactly the first is shown at load.
  ASSERT_EQ(groups.size(), 2u);
  for (const char* key : {"wheels", "spoiler"}) {
    ASSERT_TRUE(groups.count(key)) << key;
    const json& sets = groups[key]["sets"];
    ASSERT_EQ(sets.size(), 3u) << key;
    for (size_t i = 0; i < sets.size(); ++i) {
      const int node = sets[i]["node"];
      EXPECT_EQ(b.Components(node, "ConfigurableSet").size(), 1u) << key << " " << i;
      const json& extras = b.nodeExtras[size_t(node)];
      // A node without an "active" entry counts as shown, and only an explicit false hides it.
      // With three sets, the first may leave the entry out, while those at index 1 and 2 must
      // carry false.
      const bool shown = !extras.is_object() || !extras.contains("active") || extras["active"].get<bool>();
      EXPECT_EQ(shown, i == 0) << key << " " << i;
    }
  }
  // The spoilers ride with the body when the ride height changes.
  const std::vector<int> riding = Descendants(b, asp["offsetTransform"]["node"].get<int>());
  // The node of the spoiler group must be the offset transform's node or lie somewhere below it,
  // since moving a node carries along its descendants.
  EXPECT_NE(std::find(riding.begin(), riding.end(), groupNodes["spoiler"]), riding.end());
}

namespace {

// Lower-cases ASCII and the Czech capitals, the way the equipment texts are compared.
std::string Lower(std::string s) {
  // These letters take two bytes each in UTF-8 and tolower() sees single bytes, so they are
  // replaced as whole strings. In the default C locale the byte loop afterwards changes only A to
  // Z.
  static const std::vector<std::pair<std::string, std::string>> czech = {
      {"Á", "á"}, {"Č", "č"}, {"Ď", "ď"}, {"É", "é"}, {"Ě", "ě"}, {"Í", "í"}, {"Ň", "ň"}, {"Ó", "ó"},
      {"Ř", "ř"}, {"Š", "š"}, {"Ť", "ť"}, {"Ú", "ú"}, {"Ů", "ů"}, {"Ý", "ý"}, {"Ž", "ž"}};
  // The search resumes at the position just replaced; it now holds the small letter, so the same
  // spot cannot match again.
  for (const auto& [up, low] : czech)
    for (size_t p = s.find(up); p != std::string::npos; p = s.find(up, p)) s.replace(p, up.size(), low);
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Splits an equipment text at its commas after lower-casing it and dropping the spaces: "Keyless,
// TAŽNÉ zařízení" gives "keyless" and "tažnézařízení".
std::vector<std::string> Pieces(const std::string& text) {
  std::string t = Lower(text);
  t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
  std::vector<std::string> out;
  size_t start = 0;
  // Runs one step past the last character so that the end of the text closes the final piece just
  // as a comma would.
  for (size_t p = 0; p <= t.size(); ++p)
    if (p == t.size() || t[p] == ',') {
      // Two commas in a row, or one at the end, leave an empty piece, which is dropped.
      if (p > start) out.push_back(t.substr(start, p - start));
      start = p + 1;
    }
  return out;
}

}  // namespace

TEST(ContentFolder, StockDocumentIsConsistentWithBinderAndMedia) {
  const json stock = ReadJson(Media("carData"));
  const json binder = ReadJson(Dir() / "binder.json");
  EXPECT_EQ(stock["$type"], "Client.Models.Data.ShowroomCarData, Vellmora.Client");
  std::set<std::string> ids, groups;
  int cars = 0, unbound = 0, badColours = 0;
  std::vector<std::string> descriptions;
  for (const json& g : stock["Car_Group_Data"]) {
    const std::string name = g["fullName"];
    EXPECT_TRUE(groups.insert(name).second) << name;
    // Counted, not refused: a group may exist in the stock without a bundle, and at least one has
    // to.
    if (!binder["assetBundles"].contains(name)) ++unbound;
    for (const json& c : g["Car_Data"]) {
      ++cars;
      EXPECT_TRUE(ids.insert(c["car_id"].get<std::string>()).second) << c["car_id"];
      // The group name is the manufacturer and the model joined by one space. The binder uses the
      // same name as its key, so a difference here would also cut the link to the bundle.
      EXPECT_EQ(c["manufacturer"].get<std::string>() + " " + c["model"].get<std::string>(), name);
      for (const char* key : {"price", "engine_volume", "engine_power", "mileage"})
        EXPECT_TRUE(std::regex_match(c[key].get<std::string>(), std::regex("[0-9]+"))) << key << " " << c[key];
      EXPECT_TRUE(std::regex_match(c["date_in"].get<std::string>(), std::regex("20[0-9]{2}-[01][0-9]-[0-3][0-9]T.*")));
      // At most one car in the stock may have a colour key that the vocabulary does not know; the
      // limit is checked after the loop.
      if (!contentgen::FindColor(c["color_klic"])) ++badColours;
      for (const json& p : c["photos"]) {
        EXPECT_TRUE(fs::exists(Media(p["ID"]))) << p["ID"];
        // Each photo comes with a second file whose name is the photo's id after "thumb_".
        EXPECT_TRUE(fs::exists(Media("thumb_" + p["ID"].get<std::string>()))) << p["ID"];
      }
      descriptions.push_back(c["shortDescription"]);
      descriptions.push_back(c["longDescription"]);
    }
  }
  EXPECT_GE(cars, 50);
  EXPECT_LE(cars, 70);
  EXPECT_GE(unbound, 1) << "some groups have no 3D model";
  EXPECT_LE(badColours, 1);
  // The opposite direction of the count above: a binder entry for a group that is not in the stock
  // is an error.
  for (const auto& [group, bundle] : binder["assetBundles"].items()) EXPECT_TRUE(groups.count(group)) << group;
  ASSERT_FALSE(binder["car360Updated"].empty());
  for (const auto& [carId, pano] : binder["car360Updated"].items()) {
    EXPECT_TRUE(ids.count(carId)) << carId;
    EXPECT_TRUE(fs::exists(Media(pano["Name"]))) << pano["Name"];
    EXPECT_TRUE(pano["Rotace"].is_number_integer());
  }

  // Every pattern of every equipment feature is exercised by some car.
  const std::vector<std::vector<std::string>> patterns = {
      {"záruka"},
      {"TAŽNÉ ZAŘÍZENÍ"},
      {"nezávislétopení"},
      {"keyless", "bezklíčovéodemykání"},
      {"360"},
      {"ADAPTIVNÍ TEMPOMAT"},
      {"panoramatickástřecha"},
      {"ventilovanámas"},
      {"pérování vzduch"},
      {"dinamica", "VYHŘÍVANÝ VOLANT"},
      {"SOFT-CLOSE", "el.dovíránídveří"},
      {"hlídání mrtvého úhlu"},
      {"hlídání jízdního pruhu"},
      {"odvětrávaná sedadla"},
      {"EL. OVLÁDANÉ VÍKO KUFRU", "el.víkokufru", "el.víkozavazadlovéhoprostoru"},
      {"vyhřívaná sedadla"}};
  for (const auto& feature : patterns)
    for (const std::string& pattern : feature) {
      // The pattern goes through the same steps as the texts in Pieces(), lower case and no
      // spaces, because otherwise "TAŽNÉ ZAŘÍZENÍ" could never match "tažnézařízení".
      std::string norm = Lower(pattern);
      norm.erase(std::remove(norm.begin(), norm.end(), ' '), norm.end());
      // The pattern is used as a regular expression, so the dot in "el.víkokufru" stands for any
      // one character, the literal dot included.
      const std::regex re(norm);
      bool found = false;
      for (const std::string& d : descriptions)
        for (const std::string& piece : Pieces(d)) found = found || std::regex_search(piece, re);
      EXPECT_TRUE(found) << pattern;
    }
}

TEST(ContentFolder, TranslationPackagesShareTheirKeys) {
  std::map<std::string, std::set<std::string>> keys;
  for (const json& name : ReadJson(Media("translation_manifest"))) {
    const json p = ReadJson(Media(name));
    const std::string code = p["LanguageCode"];
    // Keys are gathered by the language code inside the package, not by file name, so packages
    // with the same code add up to one set.
    for (const auto& [k, v] : p["Translation"].items()) {
      keys[code].insert(k);
      EXPECT_FALSE(v.get<std::string>().empty()) << code << " " << k;
    }
  }
  // Both languages must be present before the comparison, since keys[...] would create an empty
  // set for a missing one and two empty sets are equal.
  ASSERT_TRUE(keys.count("lang_czech"));
  ASSERT_TRUE(keys.count("lang_english"));
  EXPECT_EQ(keys["lang_czech"], keys["lang_english"]);
  EXPECT_GE(keys["lang_czech"].size(), 100u);
  const json cs = ReadJson(Media("translation_cs"));
  EXPECT_EQ(cs["Translation"]["carlist_title"], "Nabídka vozů");  // UTF-8 diacritics survive
}

TEST(Generator, SameSeedGivesTheSameBytes) {
  const fs::path again = fs::temp_directory_path() / ("contentgen-again-" + std::to_string(::getpid()));
  fs::remove_all(again);
  const std::string seed = std::to_string(testsupport::kDemoSeed);
  // Runs the generator afresh into a folder of this process. The comparison is with the shared
  // folder, so content supplied through VELLMORA_TEST_CONTENT has to come from the same generator
  // and seed to pass.
  ASSERT_EQ(testsupport::RunContentgen("\"" + again.string() + "\" --seed " + seed), 0);
  const auto first = Snapshot(Dir()), second = Snapshot(again);
  // Both snapshots are in memory by now, so the folder can go before an ASSERT has a chance to
  // leave the test early.
  fs::remove_all(again);
  // Equal counts, together with each path of the first being found in the second, mean that
  // neither folder has a file the other lacks.
  ASSERT_EQ(first.size(), second.size());
  for (const auto& [path, bytes] : first) {
    const auto it = second.find(path);
    ASSERT_NE(it, second.end()) << path;
    // Compared inside EXPECT_TRUE so that a difference prints the path and not the bytes of two
    // binary files.
    EXPECT_TRUE(it->second == bytes) << path << " differs";
  }
}

TEST(Generator, SeedAndSizeShapeTheStock) {
  // Plans the stock and writes its document within this process, without the generator program or
  // any files.
  const auto doc = [](uint64_t seed, int cars) {
    return contentgen::StockDocument(contentgen::PlanStock(contentgen::Rng(seed), cars), "Vellmora.Client");
  };
  // Each call starts a new Rng from the seed, so the same arguments must give the same text. The
  // second check guards against a seed that has no effect.
  EXPECT_EQ(doc(3, 60), doc(3, 60));
  EXPECT_NE(doc(3, 60), doc(4, 60));
  // a benchmark-sized stock keeps every car distinct
  const json big = json::parse(doc(3, 5000));
  std::set<std::string> ids;
  for (const json& g : big["Car_Group_Data"])
    for (const json& c : g["Car_Data"]) ids.insert(c["car_id"].get<std::string>());
  // A repeated id collapses in the set and would leave fewer than 5000.
  EXPECT_EQ(ids.size(), 5000u);
}

TEST(Generator, RefusesAFolderItCannotWrite) {
  // A plain file stands where the generator needs a parent folder. Creating a folder below a file
  // fails for any user, while missing write permission would not stop a run as root.
  const fs::path file = fs::temp_directory_path() / ("contentgen-blocker-" + std::to_string(::getpid()));
  { std::ofstream(file) << "not a folder"; }
  // The redirection travels with the arguments because RunContentgen() hands them to a shell; it
  // hides the error message that this test provokes.
  EXPECT_NE(testsupport::RunContentgen("\"" + (file / "content").string() + "\" 2> /dev/null"), 0);
  fs::remove(file);
}
