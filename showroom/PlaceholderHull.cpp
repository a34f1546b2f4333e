/*
 * Builds a simple car shape from two boxes. AddBox makes six faces, each AddFace appends to the
 * shared streams, and the finished streams are moved into one mesh.
 */
#include "showroom/PlaceholderHull.h"

#include <vector>

namespace {

struct Streams {
  std::vector<engine::Vector3> positions;
  std::vector<engine::Vector3> normals;
  std::vector<engine::Vector2> uvs;
  std::vector<uint32_t> indices;
};

// One face: a x b points along the normal, which makes the corners run clockwise seen from outside.
void AddFace(Streams& s, engine::Vector3 centre, engine::Vector3 normal, engine::Vector3 a, engine::Vector3 b) {
  // Corners are not shared between faces, so each face keeps its flat normal. The second face
  // starts at 4 and gets the indices 4, 5, 6, 4, 6, 7.
  const auto base = static_cast<uint32_t>(s.positions.size());
  const engine::Vector3 corners[4] = {centre - a - b, centre + a - b, centre + a + b, centre - a + b};
  const engine::Vector2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int i = 0; i < 4; ++i) {
    s.positions.push_back(corners[i]);
    s.normals.push_back(normal);
    s.uvs.push_back(uv[i]);
  }
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) s.indices.push_back(base + i);
}

void AddBox(Streams& s, engine::Vector3 centre, engine::Vector3 size) {
  const engine::Vector3 h = size * 0.5f;
  const engine::Vector3 x{h.x, 0, 0}, y{0, h.y, 0}, z{0, 0, h.z};
  // Opposite faces swap their two axes to turn the normal round: y x z is +x, z x y is -x.
  AddFace(s, centre + x, {1, 0, 0}, y, z);
  AddFace(s, centre - x, {-1, 0, 0}, z, y);
  AddFace(s, centre + y, {0, 1, 0}, z, x);
  AddFace(s, centre - y, {0, -1, 0}, x, z);
  AddFace(s, centre + z, {0, 0, 1}, x, y);
  AddFace(s, centre - z, {0, 0, -1}, y, x);
}

}  // namespace

std::shared_ptr<engine::Mesh> MakePlaceholderHull() {
  Streams s;
  AddBox(s, {0, 0.5f, 0}, {1.85f, 0.8f, 4.5f});       // body
  // The cabin's underside at 0.875 lies just below the body's top at 0.9, so no gap shows between
  // them.
  AddBox(s, {0, 1.15f, -0.2f}, {1.6f, 0.55f, 2.4f});  // cabin
  auto mesh = std::make_shared<engine::Mesh>("PlaceholderHull");
  mesh->SetVertices(std::move(s.positions));
  mesh->SetNormals(std::move(s.normals));
  mesh->SetUVs(std::move(s.uvs));
  mesh->SetTriangles(std::move(s.indices));
  return mesh;
}
