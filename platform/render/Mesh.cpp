/*
 * Meshes hold separate vertex streams plus an index list divided into ranges. Setters take their
 * data by value and move it in, then raise the version and SceneEpoch; SetVertices does so through
 * RecalculateBounds. Stream lengths are not compared with each other, and normals are not
 * refreshed when vertices or indices change, so RecalculateNormals has to be called after both are
 * set.
 */
#include "platform/render/Mesh.h"
#include "platform/core/SceneEpoch.h"

#include <algorithm>

namespace engine {

void Mesh::SetVertices(std::vector<Vector3> v) {
  vertices_ = std::move(v);
  RecalculateBounds();
}

void Mesh::SetNormals(std::vector<Vector3> n) {
  normals_ = std::move(n);
  ++version_;
  SceneEpoch::Bump();
}

void Mesh::SetUVs(std::vector<Vector2> uv) {
  uv_ = std::move(uv);
  ++version_;
  SceneEpoch::Bump();
}

void Mesh::SetTangents(std::vector<Vector4> t) {
  tangents_ = std::move(t);
  ++version_;
  SceneEpoch::Bump();
}

void Mesh::SetUV2s(std::vector<Vector2> uv) {
  uv2_ = std::move(uv);
  ++version_;
  SceneEpoch::Bump();
}

void Mesh::SetColors(std::vector<Color> c) {
  colors_ = std::move(c);
  ++version_;
  SceneEpoch::Bump();
}

void Mesh::SetTriangles(std::vector<uint32_t> indices) {
  SubMesh all{0, static_cast<uint32_t>(indices.size())};
  SetIndices(std::move(indices), {all});
}

void Mesh::SetIndices(std::vector<uint32_t> indices, std::vector<SubMesh> subMeshes) {
  indices_ = std::move(indices);
  const uint32_t total = static_cast<uint32_t>(indices_.size());
  for (SubMesh& s : subMeshes) {
    // The start is clamped first so that the subtraction below cannot wrap around. With 10
    // indices, start 8 and count 5 become 8 and 2, while start 12 becomes an empty range at 10.
    s.indexStart = std::min(s.indexStart, total);
    s.indexCount = std::min(s.indexCount, total - s.indexStart);
  }
  subMeshes_ = std::move(subMeshes);
  ++version_;
  SceneEpoch::Bump();
}

std::vector<uint32_t> Mesh::GetIndices(int subMesh) const {
  if (subMesh < 0 || subMesh >= subMeshCount()) return {};
  const SubMesh& s = subMeshes_[static_cast<size_t>(subMesh)];
  // The iterators stay within the list because SetIndices has clamped the ranges.
  return {indices_.begin() + s.indexStart, indices_.begin() + s.indexStart + s.indexCount};
}

void Mesh::SetBounds(const Bounds& b) {
  bounds_ = b;
  ++version_;
  SceneEpoch::Bump();
}

void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = {};
  } else {
    Vector3 mn = vertices_.front(), mx = vertices_.front();
    for (const Vector3& v : vertices_) {
      mn = Vector3::Min(mn, v);
      mx = Vector3::Max(mx, v);
    }
    bounds_ = Bounds::FromMinMax(mn, mx);
  }
  ++version_;
  SceneEpoch::Bump();
}

void Mesh::RecalculateNormals() {
  std::vector<Vector3> n(vertices_.size());
  const size_t count = vertices_.size();
  // Walks the whole index list regardless of sub-meshes; one or two left-over indices are ignored.
  for (size_t i = 0; i + 2 < indices_.size(); i += 3) {
    uint32_t a = indices_[i], b = indices_[i + 1], c = indices_[i + 2];
    // A triangle naming a missing vertex is skipped so that it cannot read or write past the
    // arrays.
    if (a >= count || b >= count || c >= count) continue;
    // Clockwise winding in a left-handed frame: (b - a) x (c - a) points out of the front face.
    Vector3 face = Vector3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
    // The cross product's length is twice the triangle's area, so adding it unnormalised gives
    // larger faces more weight.
    n[a] += face;
    n[b] += face;
    n[c] += face;
  }
  for (Vector3& v : n) v = v.normalized();
  normals_ = std::move(n);
  ++version_;
  SceneEpoch::Bump();
}

void Mesh::Clear() {
  vertices_.clear();
  normals_.clear();
  uv_.clear();
  tangents_.clear();
  uv2_.clear();
  colors_.clear();
  indices_.clear();
  subMeshes_.clear();
  bounds_ = {};
  ++version_;
  SceneEpoch::Bump();
}

std::shared_ptr<Mesh> Mesh::Copy() const {
  // The version is not copied: the new mesh starts again at 1, so versions compare only within one
  // mesh.
  auto m = std::make_shared<Mesh>(name);
  m->vertices_ = vertices_;
  m->normals_ = normals_;
  m->uv_ = uv_;
  m->tangents_ = tangents_;
  m->uv2_ = uv2_;
  m->colors_ = colors_;
  m->indices_ = indices_;
  m->subMeshes_ = subMeshes_;
  m->bounds_ = bounds_;
  return m;
}

}  // namespace engine
