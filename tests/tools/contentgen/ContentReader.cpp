/*
 * Reads generated files back into memory in forms that tests can query. LoadBundle() parses a
 * binary glTF file and copies what tests need into lists indexed by node or mesh, with extras as
 * JSON. The LoadedBundle searches build on those lists: FindReference() and FindComponent() go
 * through the nodes in order and ask Components() about each.
 */
#include "tests/tools/contentgen/ContentReader.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <tiny_gltf.h>

namespace fs = std::filesystem;

namespace contentgen_test {

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  // Copied through the stream buffer, so bytes arrive unchanged and an empty file gives an empty
  // string.
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

nlohmann::json ReadJson(const fs::path& path) { return nlohmann::json::parse(ReadFile(path)); }

LoadedBundle LoadBundle(const fs::path& path) {
  LoadedBundle b;
  b.model = std::make_shared<tinygltf::Model>();
  tinygltf::TinyGLTF loader;
  // tinygltf's own extras values drop empty lists; the original JSON keeps every field.
  loader.SetStoreOriginalJSONForExtrasAndExtensions(true);
  std::string err, warn;
  if (!loader.LoadBinaryFromFile(b.model.get(), &err, &warn, path.string())) {
    // A failed load returns with the lists still empty, so callers check error before they index
    // anything.
    b.error = err.empty() ? "load failed" : err;
    return b;
  }
  // A warning also fills error, though the model is read in full; a test that demands an empty
  // error thus rejects warnings too.
  if (!warn.empty()) b.error = "warning: " + warn;
  auto extras = [](const std::string& text) {
    return text.empty() ? nlohmann::json::object() : nlohmann::json::parse(text);
  };
  b.asset = extras(b.model->asset.extras_json_string);
  for (const tinygltf::Node& n : b.model->nodes) {
    nlohmann::json e = extras(n.extras_json_string);
    // Extras that are not an object become {}, so callers can ask for keys directly. The four
    // lists below grow together and share the node's index.
    b.nodeExtras.push_back(e.is_object() ? e : nlohmann::json::object());
    b.nodeNames.push_back(n.name);
    b.children.push_back(n.children);
    // -1 when the node has no mesh.
    b.meshOf.push_back(n.mesh);
  }
  for (const tinygltf::Mesh& m : b.model->meshes) b.primitiveCount.push_back(int(m.primitives.size()));
  b.materialCount = b.model->materials.size();
  b.meshCount = b.model->meshes.size();
  return b;
}

std::vector<nlohmann::json> LoadedBundle::Components(int node, const std::string& type) const {
  std::vector<nlohmann::json> out;
  // A node index out of range throws here.
  const nlohmann::json& e = nodeExtras.at(size_t(node));
  if (!e.contains("components")) return out;
  for (const nlohmann::json& c : e["components"])
    if (c.value("type", "") == type) out.push_back(c);
  return out;
}

// The defaults let a component without Type or ID take part in the comparison without throwing.
int LoadedBundle::FindReference(int group, const std::string& id) const {
  for (size_t i = 0; i < nodeExtras.size(); ++i)
    for (const nlohmann::json& c : Components(int(i), "ObjectReference"))
      if (c.value("Type", -1) == group && c.value("ID", "") == id) return int(i);
  return -1;
}

int LoadedBundle::FindComponent(const std::string& type) const {
  for (size_t i = 0; i < nodeExtras.size(); ++i)
    if (!Components(int(i), type).empty()) return int(i);
  return -1;
}

std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    // Keys are relative to the root so that snapshots of two different folders can be compared.
    files[fs::relative(entry.path(), root).string()] = ReadFile(entry.path());
  }
  return files;
}

}  // namespace contentgen_test
