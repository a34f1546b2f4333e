/*
 * Builds the panorama's sphere as a grid of rings and segments, with normals and triangles turned
 * towards the centre so that it is seen from inside.
 */
#include "showroom/PanoramaSphere.h"

#include <cmath>
#include <vector>

std::shared_ptr<engine::Mesh> MakePanoramaSphere(float radius, int segments, int rings) {
  std::vector<engine::Vector3> vertices, normals;
  std::vector<engine::Vector2> uv;
  const float pi = 3.14159265358979f;
  for (int r = 0; r <= rings; ++r) {
    const float v = static_cast<float>(r) / static_cast<float>(rings);
    const float polar = pi * (1 - v);  // 0 at the top
    // The last column repeats the first position with u = 1, so the image does not run backwards
    // across the seam; 64 segments need 65 columns.
    for (int s = 0; s <= segments; ++s) {
      const float u = static_cast<float>(s) / static_cast<float>(segments);
      // At the equator u = 0 points to -z, u = 0.25 to -x and u = 0.5 to +z.
      const float azimuth = 2 * pi * u;
      const engine::Vector3 dir{-std::sin(polar) * std::sin(azimuth), std::cos(polar),
                                -std::sin(polar) * std::cos(azimuth)};
      vertices.push_back(dir * radius);
      normals.push_back(dir * -1.0f);
      uv.push_back({u, v});
    }
  }
  std::vector<uint32_t> indices;
  const auto row = static_cast<uint32_t>(segments + 1);
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      // With 64 segments a row is 65 long, so r = 1, s = 2 gives a = 67 and b = 132.
      const uint32_t a = static_cast<uint32_t>(r) * row + static_cast<uint32_t>(s);
      const uint32_t b = a + row;
      // Clockwise seen from the centre.
      indices.insert(indices.end(), {a, a + 1, b, a + 1, b + 1, b});
    }
  }
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->name = "PanoramaSphere";
  mesh->SetVertices(std::move(vertices));
  mesh->SetNormals(std::move(normals));
  mesh->SetUVs(std::move(uv));
  mesh->SetTriangles(std::move(indices));
  return mesh;
}
