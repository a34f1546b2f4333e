#pragma once
// Reading what the generator wrote: files, JSON documents and bundles with their node extras as
// JSON, for tests that inspect the demo content (tests/support/DemoContent.h makes it).
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tinygltf {
class Model;
}

namespace contentgen_test {

std::string ReadFile(const std::filesystem::path& path);
nlohmann::json ReadJson(const std::filesystem::path& path);

// A loaded bundle with its node extras and asset extras as JSON.
struct LoadedBundle {
  std::string error;
  std::shared_ptr<tinygltf::Model> model;
  nlohmann::json asset;                    // asset.extras
  std::vector<nlohmann::json> nodeExtras;  // per node, {} when none
  std::vector<std::string> nodeNames;
  std::vector<std::vector<int>> children;
  std::vector<int> meshOf;
  std::vector<int> primitiveCount;  // per mesh
  size_t materialCount = 0;
  size_t meshCount = 0;

  // Components of a node with the given type, in order.
  std::vector<nlohmann::json> Components(int node, const std::string& type) const;
  // First node carrying an ObjectReference of that group and id, or -1.
  int FindReference(int group, const std::string& id) const;
  // First node carrying a component of that type, or -1.
  int FindComponent(const std::string& type) const;
};
LoadedBundle LoadBundle(const std::filesystem::path& path);

// Every file below a folder: relative path -> bytes.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& root);

}  // namespace contentgen_test
