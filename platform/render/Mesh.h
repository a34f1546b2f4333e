#pragma once
// Triangle meshes: vertex streams, one index list split into sub-meshes (one per material slot)
// and bounds. Every change bumps the version so a renderer re-uploads only what changed.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/SceneEpoch.h"
#include "platform/math/Math.h"

namespace engine {

struct SubMesh {
  uint32_t indexStart = 0;
  uint32_t indexCount = 0;
};

class Mesh : public Asset {
 public:
  Mesh() = default;
  explicit Mesh(std::string meshName) { name = std::move(meshName); }
  const char* AssetType() const override { return "Mesh"; }

  const std::vector<Vector3>& vertices() const { return vertices_; }
  const std::vector<Vector3>& normals() const { return normals_; }
  const std::vector<Vector2>& uv() const { return uv_; }
  const std::vector<Vector4>& tangents() const { return tangents_; }  // w: bitangent sign
  const std::vector<Vector2>& uv2() const { return uv2_; }            // second set (occlusion, light maps)
  const std::vector<Color>& colors() const { return colors_; }        // linear RGBA per vertex
  const std::vector<uint32_t>& indices() const { return indices_; }   // clockwise front faces
  const std::vector<SubMesh>& subMeshes() const { return subMeshes_; }
  int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
  int vertexCount() const { return static_cast<int>(vertices_.size()); }
  const Bounds& bounds() const { return bounds_; }

  // Setting vertices recalculates the bounds.
  void SetVertices(std::vector<Vector3> v);
  void SetNormals(std::vector<Vector3> n);
  void SetUVs(std::vector<Vector2> uv);
  void SetTangents(std::vector<Vector4> t);
  void SetUV2s(std::vector<Vector2> uv);
  void SetColors(std::vector<Color> c);
  // Replaces every index with one list and one sub-mesh covering it.
  void SetTriangles(std::vector<uint32_t> indices);
  // Replaces the index list and its split into sub-meshes; ranges outside the list are clamped.
  void SetIndices(std::vector<uint32_t> indices, std::vector<SubMesh> subMeshes);
  // Indices of one sub-mesh (empty for an unknown one).
  std::vector<uint32_t> GetIndices(int subMesh) const;
  void SetBounds(const Bounds& b);
  void RecalculateBounds();
  // Area-weighted smooth normals from the triangles.
  void RecalculateNormals();
  void Clear();

  // Total triangles over every sub-mesh.
  size_t triangleCount() const { return indices_.size() / 3; }
  uint64_t version() const { return version_; }
  // Bumps the version after editing the streams in place.
  void MarkChanged() {
    ++version_;
    SceneEpoch::Bump();
  }

  std::shared_ptr<Mesh> Copy() const;

 private:
  std::vector<Vector3> vertices_;
  std::vector<Vector3> normals_;
  std::vector<Vector2> uv_;
  std::vector<Vector4> tangents_;
  std::vector<Vector2> uv2_;
  std::vector<Color> colors_;
  std::vector<uint32_t> indices_;
  std::vector<SubMesh> subMeshes_;
  Bounds bounds_;
  uint64_t version_ = 1;
};

}  // namespace engine
