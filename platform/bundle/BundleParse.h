#pragma once
// The thread-free half of bundle loading: the file's bytes become plain data (the glTF document,
// decoded images, mesh streams already in the engine's frame). Touches no engine object, so it
// runs on a worker thread; AssetBundle builds objects from the result on the main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <tiny_gltf.h>

#include "platform/bundle/AssetBundle.h"
#include "platform/math/Math.h"
#include "platform/render/Mesh.h"

namespace engine {

struct ParsedImage {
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
  std::vector<uint32_t> indices;
  std::vector<SubMesh> subMeshes;
  std::vector<int> materials;  // glTF material per sub-mesh (-1: none)
  bool computeNormals = false;
};

struct ParsedBundle {
  std::string label;
  bool ok = false;
  std::string error;
  std::vector<std::string> warnings;
  BundleKind kind = BundleKind::None;
  std::string name;
  tinygltf::Model model;
  std::vector<ParsedImage> images;
  std::vector<ParsedMesh> meshes;
  // Root nodes per glTF scene (the template's root is scenes[default][0] for object bundles).
  std::vector<std::vector<int>> sceneRoots;
  std::vector<std::string> sceneNames;
  int defaultScene = 0;
};

// Parses a bundle held in memory. Never throws; failures leave ok false with the reason in error.
std::shared_ptr<ParsedBundle> ParseBundle(const uint8_t* data, size_t size, const std::string& label);
// Reads the file and parses it.
std::shared_ptr<ParsedBundle> ParseBundleFile(const std::string& path);

}  // namespace engine
