#pragma once
// Triangle meshes in the engine's frame (left-handed: x right, y up, z forward), metres.
// The bundle writer converts them to glTF's right-handed frame.
#include <array>
#include <cstdint>
#include <vector>

namespace contentgen {

struct Vec3 {
  float x = 0, y = 0, z = 0;
};
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
Vec3 Cross(Vec3 a, Vec3 b);
float Dot(Vec3 a, Vec3 b);
Vec3 Normalize(Vec3 v);

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
};
// Rotation about the vertical axis by the given angle in degrees (engine convention: positive turns
// forward towards right).
Quat YawDegrees(float degrees);
Quat EulerDegrees(float x, float y, float z);  // applied z, then x, then y

struct MeshData {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<std::array<float, 2>> uvs;
  std::vector<uint32_t> indices;  // counter-clockwise seen from outside, in the engine's frame

  bool empty() const { return indices.empty(); }
  void Append(const MeshData& other);
  void Translate(Vec3 offset);
  void Scale(Vec3 factors);
  void RotateYaw(float degrees);
  // Adds one flat triangle or quad (corners counter-clockwise seen from the front).
  void AddTriangle(Vec3 a, Vec3 b, Vec3 c);
  void AddQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d);
  void FlipWinding();  // turns the surface inside out (rooms seen from inside, panorama spheres)
};

MeshData Box(Vec3 center, Vec3 size);
// Box whose top face is narrower than its bottom by the given fraction in x and z.
MeshData TaperedBox(Vec3 center, Vec3 size, float taperX, float taperZ);
// Cylinder along y with caps.
MeshData Cylinder(Vec3 center, float radius, float height, int segments, bool caps = true);
// Cylinder along x (wheels, tubes).
MeshData CylinderX(Vec3 center, float radius, float width, int segments);
// Torus around the x axis (tyres).
MeshData TorusX(Vec3 center, float majorRadius, float minorRadius, int segments, int sides);
MeshData Sphere(Vec3 center, float radius, int segments, int rings);
// Flat horizontal plane facing up, with uvs repeating every `tile` metres.
MeshData PlaneUp(Vec3 center, float sizeX, float sizeZ, float tile);
// Vertical rectangle facing the given horizontal direction.
MeshData PanelFacing(Vec3 center, float width, float height, Vec3 facing);
// A convex profile in the (z, y) plane extruded along x from -halfWidth to +halfWidth; the top
// vertices are drawn in by `topInset` metres on each side (a car's tumblehome).
MeshData ExtrudeProfile(const std::vector<std::array<float, 2>>& profileZY, float halfWidth, float topInset);

// Axis-aligned bounds of a mesh.
void Bounds(const MeshData& mesh, Vec3& min, Vec3& max);

}  // namespace contentgen
