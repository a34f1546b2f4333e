/*
 * Builds triangle meshes from simple shapes and holds the vector and quaternion arithmetic they
 * need. A shape function fills an empty MeshData, either through AddQuad and AddTriangle or by
 * writing vertices and indices itself, and returns it by value, ready to be moved, turned or
 * appended to another mesh. Positions, normals and uvs run in parallel, one entry each per vertex,
 * and three indices make a triangle. A triangle's front is where (b - a) x (c - a) points, so a
 * new shape has to order its corners by that rule.
 */
#include "tools/contentgen/Geometry.h"

#include <algorithm>
#include <cmath>

namespace contentgen {
namespace {
constexpr float kPi = 3.14159265358979f;
}

Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Vectors no longer than 1e-8 come back as straight up, which avoids dividing by nearly zero. A
// degenerate triangle thus gets the normal (0, 1, 0), and so does a real one with legs under about
// 0.1 mm, since 0.0001 * 0.0001 is 1e-8.
Vec3 Normalize(Vec3 v) {
  const float len = std::sqrt(Dot(v, v));
  return len > 1e-8f ? v * (1.0f / len) : Vec3{0, 1, 0};
}

Quat YawDegrees(float degrees) {
  // A quaternion holds the half angle, hence 360 and not 180: 90 degrees gives h = 0.785 and (0,
  // 0.707, 0, 0.707), which turns +z to +x just as RotateYaw does.
  const float h = degrees * kPi / 360.0f;
  return {0, std::sin(h), 0, std::cos(h)};
}

namespace {
// Hamilton product: the result applies b first and then a, so the argument order matters.
Quat Mul(Quat a, Quat b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
// The axis must have unit length, or the result is not a unit quaternion.
Quat Axis(float ax, float ay, float az, float degrees) {
  const float h = degrees * kPi / 360.0f, s = std::sin(h);
  return {ax * s, ay * s, az * s, std::cos(h)};
}
}  // namespace

Quat EulerDegrees(float x, float y, float z) {
  // z first, then x, then y: q = qy * qx * qz
  return Mul(Mul(Axis(0, 1, 0, y), Axis(1, 0, 0, x)), Axis(0, 0, 1, z));
}

void MeshData::Append(const MeshData& other) {
  // Must be read before the inserts: with 4 vertices already here, the other mesh's index 0
  // becomes 4. The other mesh must not be this one, as its vectors are read while these grow.
  const uint32_t base = uint32_t(positions.size());
  positions.insert(positions.end(), other.positions.begin(), other.positions.end());
  normals.insert(normals.end(), other.normals.begin(), other.normals.end());
  uvs.insert(uvs.end(), other.uvs.begin(), other.uvs.end());
  for (uint32_t i : other.indices) indices.push_back(base + i);
}

void MeshData::Translate(Vec3 offset) {
  for (Vec3& p : positions) p = p + offset;
}

void MeshData::Scale(Vec3 f) {
  for (Vec3& p : positions) p = {p.x * f.x, p.y * f.y, p.z * f.z};
  // Dividing by the factors keeps normals perpendicular to a stretched surface: with x doubled,
  // (0.707, 0.707, 0) becomes (0.447, 0.894, 0). No factor may be zero.
  for (Vec3& n : normals) n = Normalize({n.x / f.x, n.y / f.y, n.z / f.z});
  if (f.x * f.y * f.z < 0) FlipWinding();
}

void MeshData::RotateYaw(float degrees) {
  const float a = degrees * kPi / 180.0f, c = std::cos(a), s = std::sin(a);
  auto turn = [&](Vec3 v) { return Vec3{v.x * c + v.z * s, v.y, -v.x * s + v.z * c}; };
  for (Vec3& p : positions) p = turn(p);
  for (Vec3& n : normals) n = turn(n);
}

void MeshData::AddTriangle(Vec3 a, Vec3 b, Vec3 c) {
  // The front side is the one that (b - a) x (c - a) points to, computed on the coordinates.
  const Vec3 n = Normalize(Cross(b - a, c - a));
  const uint32_t base = uint32_t(positions.size());
  positions.insert(positions.end(), {a, b, c});
  normals.insert(normals.end(), {n, n, n});
  uvs.push_back({0, 0});
  uvs.push_back({1, 0});
  uvs.push_back({0.5f, 1});
  indices.insert(indices.end(), {base, base + 1, base + 2});
}

// Adds four new vertices even where a neighbouring face has the same corners, so edges shade hard.
// The normal comes from a, b and c alone, so d must lie in their plane. The uvs are in metres, u
// from a to b and v from a to d, measured as if the quad were a rectangle.
void MeshData::AddQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
  const Vec3 n = Normalize(Cross(b - a, c - a));
  const uint32_t base = uint32_t(positions.size());
  positions.insert(positions.end(), {a, b, c, d});
  normals.insert(normals.end(), {n, n, n, n});
  const float w = std::sqrt(Dot(b - a, b - a)), h = std::sqrt(Dot(d - a, d - a));
  uvs.push_back({0, 0});
  uvs.push_back({w, 0});
  uvs.push_back({w, h});
  uvs.push_back({0, h});
  indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Reverses each triangle by swapping two of its corners and negates the normals to match; a second
// call restores the mesh.
void MeshData::FlipWinding() {
  for (size_t i = 0; i + 2 < indices.size(); i += 3) std::swap(indices[i + 1], indices[i + 2]);
  for (Vec3& n : normals) n = n * -1.0f;
}

MeshData TaperedBox(Vec3 c, Vec3 s, float taperX, float taperZ) {
  MeshData m;
  const float hx = s.x / 2, hy = s.y / 2, hz = s.z / 2;
  // A width of 2 with taperX 0.25 gives hx = 1 and tx = 0.75, so the top is 1.5 wide.
  const float tx = hx * (1 - taperX), tz = hz * (1 - taperZ);
  // bottom corners b*, top corners t*; seen from outside each face is counter-clockwise
  const Vec3 b0{c.x - hx, c.y - hy, c.z - hz}, b1{c.x + hx, c.y - hy, c.z - hz}, b2{c.x + hx, c.y - hy, c.z + hz},
      b3{c.x - hx, c.y - hy, c.z + hz};
  const Vec3 t0{c.x - tx, c.y + hy, c.z - tz}, t1{c.x + tx, c.y + hy, c.z - tz}, t2{c.x + tx, c.y + hy, c.z + tz},
      t3{c.x - tx, c.y + hy, c.z + tz};
  m.AddQuad(t0, t3, t2, t1);  // top
  m.AddQuad(b0, b1, b2, b3);  // bottom
  // The side quads start with an upward edge, so their u runs up the height and v along the width.
  m.AddQuad(b0, t0, t1, b1);  // back (-z)
  m.AddQuad(b2, t2, t3, b3);  // front (+z)
  m.AddQuad(b1, t1, t2, b2);  // right (+x)
  m.AddQuad(b3, t3, t0, b0);  // left (-x)
  return m;
}

MeshData Box(Vec3 center, Vec3 size) { return TaperedBox(center, size, 0, 0); }

MeshData Cylinder(Vec3 c, float r, float h, int seg, bool caps) {
  MeshData m;
  const float y0 = c.y - h / 2, y1 = c.y + h / 2;
  // The last column repeats the first position but carries the full circumference as u, so the
  // texture does not run backwards across the seam. Column i owns vertices 2i (bottom) and 2i + 1
  // (top), which the index loop relies on.
  for (int i = 0; i <= seg; ++i) {
    const float a = 2 * kPi * float(i) / float(seg);
    const Vec3 n{std::sin(a), 0, std::cos(a)};
    m.positions.push_back({c.x + n.x * r, y0, c.z + n.z * r});
    m.positions.push_back({c.x + n.x * r, y1, c.z + n.z * r});
    m.normals.push_back(n);
    m.normals.push_back(n);
    m.uvs.push_back({float(i) / float(seg) * 2 * kPi * r, 0});
    m.uvs.push_back({float(i) / float(seg) * 2 * kPi * r, h});
  }
  for (int i = 0; i < seg; ++i) {
    const uint32_t a = uint32_t(2 * i), b = a + 1, cN = a + 2, d = a + 3;
    m.indices.insert(m.indices.end(), {a, d, b, a, cN, d});
  }
  if (caps) {
    // Caps get their own rim vertices because those of the side carry horizontal normals.
    for (int top = 0; top < 2; ++top) {
      const float y = top ? y1 : y0;
      const Vec3 n{0, top ? 1.0f : -1.0f, 0};
      const uint32_t centre = uint32_t(m.positions.size());
      m.positions.push_back({c.x, y, c.z});
      m.normals.push_back(n);
      m.uvs.push_back({0.5f, 0.5f});
      for (int i = 0; i <= seg; ++i) {
        const float a = 2 * kPi * float(i) / float(seg);
        m.positions.push_back({c.x + std::sin(a) * r, y, c.z + std::cos(a) * r});
        m.normals.push_back(n);
        m.uvs.push_back({0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
      }
      for (int i = 0; i < seg; ++i) {
        const uint32_t p = centre + 1 + uint32_t(i), q = p + 1;
        // From p to q the rim turns from +z towards +x, which faces up; the bottom cap therefore
        // swaps them.
        if (top) m.indices.insert(m.indices.end(), {centre, p, q});
        else m.indices.insert(m.indices.end(), {centre, q, p});
      }
    }
  }
  return m;
}

namespace {
// Rotates a mesh built along y so that its axis runs along x.
void AxisYToX(MeshData& m) {
  auto turn = [](Vec3 v) { return Vec3{v.y, -v.x, v.z}; };  // +y -> +x, proper rotation about z
  for (Vec3& p : m.positions) p = turn(p);
  for (Vec3& n : m.normals) n = turn(n);
}
}  // namespace

MeshData CylinderX(Vec3 c, float r, float w, int seg) {
  // Built at the origin because AxisYToX turns about it; the centre is added only afterwards.
  MeshData m = Cylinder({0, 0, 0}, r, w, seg, true);
  AxisYToX(m);
  m.Translate(c);
  return m;
}

MeshData TorusX(Vec3 c, float R, float r, int seg, int sides) {
  MeshData m;
  for (int i = 0; i <= seg; ++i) {
    const float a = 2 * kPi * float(i) / float(seg);
    const Vec3 radial{0, std::cos(a), std::sin(a)};
    for (int j = 0; j <= sides; ++j) {
      const float b = 2 * kPi * float(j) / float(sides);
      // Angle b walks round the tube: 0 is the outermost point, R + r from the axis, and pi the
      // innermost, R - r.
      const Vec3 n = Normalize(radial * std::cos(b) + Vec3{std::sin(b), 0, 0});
      m.positions.push_back(c + radial * R + n * r);
      m.normals.push_back(n);
      m.uvs.push_back({float(i) / float(seg), float(j) / float(sides)});
    }
  }
  const uint32_t stride = uint32_t(sides + 1);
  for (int i = 0; i < seg; ++i)
    for (int j = 0; j < sides; ++j) {
      const uint32_t a = uint32_t(i) * stride + uint32_t(j), b = a + stride, cN = b + 1, d = a + 1;
      m.indices.insert(m.indices.end(), {a, b, cN, a, cN, d});
    }
  // make sure the winding faces outward
  if (m.indices.size() >= 3) {
    const Vec3 p0 = m.positions[m.indices[0]], p1 = m.positions[m.indices[1]], p2 = m.positions[m.indices[2]];
    // The grid is regular, so the first triangle decides for the whole mesh. Only indices are
    // swapped, as the normals already point out of the tube.
    if (Dot(Cross(p1 - p0, p2 - p0), m.normals[m.indices[0]]) < 0)
      for (size_t k = 0; k + 2 < m.indices.size(); k += 3) std::swap(m.indices[k + 1], m.indices[k + 2]);
  }
  return m;
}

MeshData Sphere(Vec3 c, float r, int seg, int rings) {
  MeshData m;
  for (int i = 0; i <= rings; ++i) {
    const float v = kPi * float(i) / float(rings);
    // Rows run from the top pole to the bottom one. Each pole row holds seg + 1 coinciding points,
    // so one triangle of each cell there has no area; normals come from the angles and stay valid.
    for (int j = 0; j <= seg; ++j) {
      const float u = 2 * kPi * float(j) / float(seg);
      const Vec3 n{std::sin(v) * std::sin(u), std::cos(v), std::sin(v) * std::cos(u)};
      m.positions.push_back(c + n * r);
      m.normals.push_back(n);
      m.uvs.push_back({float(j) / float(seg), float(i) / float(rings)});
    }
  }
  const uint32_t stride = uint32_t(seg + 1);
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < seg; ++j) {
      const uint32_t a = uint32_t(i) * stride + uint32_t(j), b = a + stride, cN = b + 1, d = a + 1;
      m.indices.insert(m.indices.end(), {a, cN, d, a, b, cN});
    }
  return m;
}

MeshData PlaneUp(Vec3 c, float sx, float sz, float tile) {
  MeshData m;
  const float hx = sx / 2, hz = sz / 2;
  const uint32_t base = 0;
  m.positions = {
      {c.x - hx, c.y, c.z - hz}, {c.x - hx, c.y, c.z + hz}, {c.x + hx, c.y, c.z + hz}, {c.x + hx, c.y, c.z - hz}};
  m.normals.assign(4, {0, 1, 0});
  // One uv unit is one tile: 12 m with a tile of 2 repeats 6 times. The tile size must not be
  // zero.
  m.uvs = {{0, 0}, {0, sz / tile}, {sx / tile, sz / tile}, {sx / tile, 0}};
  m.indices = {base, base + 1, base + 2, base, base + 2, base + 3};
  return m;
}

// The panel stays upright whatever the slope of the facing, but that vector needs a horizontal
// part: straight up or down leaves no right-hand direction, and the panel collapses to a line.
MeshData PanelFacing(Vec3 c, float w, float h, Vec3 facing) {
  MeshData m;
  const Vec3 f = Normalize(facing);
  // the viewer's right-hand side when looking at the front of the panel (against `facing`)
  const Vec3 right = Normalize(Vec3{-f.z, 0, f.x}) * (w / 2);
  const Vec3 up{0, h / 2, 0};
  m.AddQuad(c - right - up, c - right + up, c + right + up, c + right - up);
  m.uvs = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};  // image rows run top to bottom
  return m;
}

MeshData ExtrudeProfile(const std::vector<std::array<float, 2>>& zy, float hw, float topInset) {
  MeshData m;
  const size_t n = zy.size();
  // Fewer than three points enclose no area, so the result is an empty mesh.
  if (n < 3) return m;
  float ymin = zy[0][1], ymax = zy[0][1];
  for (const auto& p : zy) {
    ymin = std::min(ymin, p[1]);
    ymax = std::max(ymax, p[1]);
  }
  // The inset grows linearly with height: hw 0.9, topInset 0.2 and y halfway up give 0.8. Being
  // linear, it keeps each side cap flat. A profile of no height gets no inset.
  auto halfAt = [&](float y) { return hw - topInset * (ymax > ymin ? (y - ymin) / (ymax - ymin) : 0.0f); };
  auto L = [&](size_t i) { return Vec3{-halfAt(zy[i][1]), zy[i][1], zy[i][0]}; };
  auto R = [&](size_t i) { return Vec3{halfAt(zy[i][1]), zy[i][1], zy[i][0]}; };
  Vec3 centre{0, 0, 0};
  for (size_t k = 0; k < n; ++k) centre = centre + Vec3{0, zy[k][1], zy[k][0]};
  centre = centre * (1.0f / float(n));
  for (size_t i = 0; i < n; ++i) {
    const size_t j = (i + 1) % n;
    MeshData strip;
    strip.AddQuad(L(i), L(j), R(j), R(i));
    // outward: away from the profile's centre
    const Vec3 mid = (L(i) + R(j)) * 0.5f;
    // The profile may run in either direction, since each strip is turned by this test. It relies
    // on the mean of the points lying inside, which a convex profile guarantees.
    if (Dot(strip.normals[0], mid - centre) < 0) strip.FlipWinding();
    m.Append(strip);
  }
  // Caps: convex fans on both sides.
  for (int side = 0; side < 2; ++side) {
    MeshData cap;
    // The fan from point 0 makes n - 2 triangles and covers the outline correctly only if it is
    // convex.
    for (size_t i = 1; i + 1 < n; ++i) {
      if (side == 0) cap.AddTriangle(R(0), R(i), R(i + 1));
      else cap.AddTriangle(L(0), L(i + 1), L(i));
    }
    const float want = side == 0 ? 1.0f : -1.0f;
    // Side 0 must face +x and side 1 -x; the first triangle speaks for the whole fan.
    if (!cap.normals.empty() && cap.normals[0].x * want < 0) cap.FlipWinding();
    // uvs in metres along the side
    for (size_t k = 0; k < cap.positions.size(); ++k) cap.uvs[k] = {cap.positions[k].z, cap.positions[k].y};
    m.Append(cap);
  }
  return m;
}

// An empty mesh yields a zero box at the origin, so callers that must tell it from a real point
// have to check for emptiness first.
void Bounds(const MeshData& mesh, Vec3& mn, Vec3& mx) {
  if (mesh.positions.empty()) {
    mn = mx = {};
    return;
  }
  mn = mx = mesh.positions[0];
  for (const Vec3& p : mesh.positions) {
    mn = {std::min(mn.x, p.x), std::min(mn.y, p.y), std::min(mn.z, p.z)};
    mx = {std::max(mx.x, p.x), std::max(mx.y, p.y), std::max(mx.z, p.z)};
  }
}

}  // namespace contentgen
