/*
 * Builds box and plane meshes centred on the origin from separate quads, gathering positions,
 * normals, texture coordinates and indices in parallel arrays that are then moved into the mesh.
 * Quads share no vertices, so a box has 24 and its edges stay hard.
 */
#include "platform/backend/desktop/Primitives.h"

#include <vector>

#include "platform/render/Mesh.h"

namespace engine::desktop {

namespace {

// One quad facing n; triangles are ordered so their front face looks along n.
void AddQuad(std::vector<Vector3>& v, std::vector<Vector3>& n, std::vector<Vector2>& uv, std::vector<uint32_t>& idx,
             Vector3 centre, Vector3 a, Vector3 b, Vector3 normal) {
  // Taken before the corners go in, so the indices stay right when earlier quads already fill the
  // arrays.
  uint32_t base = static_cast<uint32_t>(v.size());
  // a and b are half-edges: the quad spans twice their length, with u growing along a and v along
  // b.
  v.push_back(centre - a - b);
  v.push_back(centre + a - b);
  v.push_back(centre + a + b);
  v.push_back(centre - a + b);
  uv.insert(uv.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  for (int i = 0; i < 4; ++i) n.push_back(normal);
  uint32_t tri[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
  for (int t = 0; t < 6; t += 3) {
    // For MakePlane(2) the first triangle has edges (2,0,0) and (2,0,2), whose cross product
    // (0,-4,0) opposes up, so its indices become 0, 2, 1.
    Vector3 e1 = v[tri[t + 1]] - v[tri[t]], e2 = v[tri[t + 2]] - v[tri[t]];
    // Clockwise seen from the front: the cross product of the edges points out of the face.
    if (Vector3::Dot(Vector3::Cross(e1, e2), normal) < 0) std::swap(tri[t + 1], tri[t + 2]);
    idx.insert(idx.end(), {tri[t], tri[t + 1], tri[t + 2]});
  }
}

}  // namespace

std::shared_ptr<Mesh> MakeBox(Vector3 size) {
  std::vector<Vector3> v, n;
  std::vector<Vector2> uv;
  std::vector<uint32_t> idx;
  Vector3 h = size * 0.5f;
  // The sign of the first half-edge only turns the direction of u; AddQuad corrects the winding
  // either way.
  AddQuad(v, n, uv, idx, {h.x, 0, 0}, {0, 0, h.z}, {0, h.y, 0}, Vector3::right());
  AddQuad(v, n, uv, idx, {-h.x, 0, 0}, {0, 0, -h.z}, {0, h.y, 0}, Vector3::left());
  AddQuad(v, n, uv, idx, {0, h.y, 0}, {h.x, 0, 0}, {0, 0, h.z}, Vector3::up());
  AddQuad(v, n, uv, idx, {0, -h.y, 0}, {h.x, 0, 0}, {0, 0, -h.z}, Vector3::down());
  AddQuad(v, n, uv, idx, {0, 0, h.z}, {-h.x, 0, 0}, {0, h.y, 0}, Vector3::forward());
  AddQuad(v, n, uv, idx, {0, 0, -h.z}, {h.x, 0, 0}, {0, h.y, 0}, Vector3::back());
  auto mesh = std::make_shared<Mesh>("Box");
  mesh->SetVertices(std::move(v));
  mesh->SetNormals(std::move(n));
  mesh->SetUVs(std::move(uv));
  mesh->SetTriangles(std::move(idx));
  return mesh;
}

std::shared_ptr<Mesh> MakePlane(float size) {
  std::vector<Vector3> v, n;
  std::vector<Vector2> uv;
  std::vector<uint32_t> idx;
  float h = size * 0.5f;
  // A single quad facing up, with size as its full edge length.
  AddQuad(v, n, uv, idx, Vector3::zero(), {h, 0, 0}, {0, 0, h}, Vector3::up());
  auto mesh = std::make_shared<Mesh>("Plane");
  mesh->SetVertices(std::move(v));
  mesh->SetNormals(std::move(n));
  mesh->SetUVs(std::move(uv));
  mesh->SetTriangles(std::move(idx));
  return mesh;
}

}  // namespace engine::desktop
