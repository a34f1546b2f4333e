/*
 * Provides small value types with public fields, built in layers: scalar helpers in Mathf, vectors
 * on top of them, then quaternions, colours, boxes and matrices. Default values are usable:
 * vectors are zero, a quaternion or matrix is identity, and a colour is opaque black. Products of
 * quaternions or matrices read from right to left, so in a * b the right one acts first. Equality
 * compares fields exactly, so computed values need a tolerance such as Mathf::Approximately. The
 * Lerp and Slerp functions limit t to 0 to 1 unless their name says Unclamped.
 */
#pragma once
// Vectors, quaternions, colours, rays and matrices of the engine's space: left-handed, x right,
// y up, z forward. Euler angles are degrees, applied z first, then x, then y.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace engine {

namespace Mathf {
inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// Compared with a length in Quaternion::normalized() but with a squared length in
// Vector3::Project, where it corresponds to a length of 0.001.
inline constexpr float Epsilon = 1e-6f;
// Expects lo <= hi. NaN fails both comparisons and is returned unchanged.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Equal ends give 0 instead of a division by zero. The ends may be in falling order: from 10 to 0,
// the value 2.5 gives 0.75.
inline float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }
// The tolerance grows with the values once one of them exceeds 8 in size; below that it stays at
// 8e-6, so numbers near zero can still match. 1000 and 1000.0005 count as equal because the
// tolerance there is 0.001.
inline bool Approximately(float a, float b) {
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8);
}
// floor makes negative input wrap upwards: Repeat(-30, 360) is -30 + 360 = 330. The clamp catches
// rounding, so the result can equal length itself. length must be positive.
inline float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }
// Shortest difference between two angles in degrees.
inline float DeltaAngle(float current, float target) {
  // From 350 to 10 the difference -340 wraps to 20; from 10 to 350 it wraps to 340 and becomes
  // -20. An exact half turn stays +180.
  float d = Repeat(target - current, 360.0f);
  return d > 180.0f ? d - 360.0f : d;
}
inline float MoveTowards(float current, float target, float maxDelta) {
  // Returns the target itself once it is within reach, so repeated steps arrive exactly and do not
  // swing around it.
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}
inline float SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  // The curve 3t² - 2t³ has slope 0 at both ends, so motion starts and stops gently. t = 0.25
  // becomes 0.15625.
  t = -2.0f * t * t * t + 3.0f * t * t;
  return to * t + from * (1.0f - t);
}
}  // namespace Mathf

struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  Vector2& operator+=(Vector2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  Vector2& operator-=(Vector2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  Vector2& operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
  }
  constexpr bool operator==(const Vector2&) const = default;
  // There is no range check: every index other than 0 means y.
  float operator[](int i) const { return i == 0 ? x : y; }
  float& operator[](int i) { return i == 0 ? x : y; }
  float magnitude() const { return std::sqrt(x * x + y * y); }
  float sqrMagnitude() const { return x * x + y * y; }
  Vector2 normalized() const {
    float m = magnitude();
    // A vector this short has no reliable direction, so the result is zero rather than a huge or
    // undefined one.
    return m > 1e-5f ? *this / m : Vector2{};
  }
  static constexpr Vector2 zero() { return {0, 0}; }
  static constexpr Vector2 one() { return {1, 1}; }
  static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
  static Vector2 Lerp(Vector2 a, Vector2 b, float t) {
    t = Mathf::Clamp01(t);
    return a + (b - a) * t;
  }
  static Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
};
inline constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector3 {
  float x = 0, y = 0, z = 0;
  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  // Converts implicitly with z = 0, so a Vector2 can be passed where a Vector3 is expected. The
  // way back is explicit because it drops z.
  constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}
  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(Vector3 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  Vector3& operator-=(Vector3 o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  Vector3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  constexpr bool operator==(const Vector3&) const = default;
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  // Every index other than 0 and 1 means z. TransformBounds fills the extents through this
  // reference.
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  float sqrMagnitude() const { return x * x + y * y + z * z; }
  // The result has length 1 or is exactly zero. AngleAxis and LookRotation rely on the exact zero
  // to detect unusable input.
  Vector3 normalized() const {
    float m = magnitude();
    return m > 1e-5f ? *this / m : Vector3{};
  }
  explicit operator Vector2() const { return {x, y}; }

  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 down() { return {0, -1, 0}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 left() { return {-1, 0, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }
  static constexpr Vector3 back() { return {0, 0, -1}; }
  static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Swapping the arguments flips the sign. In these axes right x up is forward: (1, 0, 0) and (0,
  // 1, 0) give (0, 0, 1).
  static Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    t = Mathf::Clamp01(t);
    return a + (b - a) * t;
  }
  static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static Vector3 Min(Vector3 a, Vector3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
  static Vector3 Max(Vector3 a, Vector3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
  // n need not have unit length, since the result is divided by n·n. For v = (3, 4, 0) and n = (2,
  // 0, 0) the factor is 6 / 4 = 1.5, giving (3, 0, 0). A nearly zero n gives zero, so
  // ProjectOnPlane then returns v unchanged.
  static Vector3 Project(Vector3 v, Vector3 n) {
    float d = Dot(n, n);
    return d < Mathf::Epsilon ? zero() : n * (Dot(v, n) / d);
  }
  static Vector3 ProjectOnPlane(Vector3 v, Vector3 n) { return v - Project(v, n); }
  // Unsigned angle in degrees.
  static float Angle(Vector3 a, Vector3 b) {
    // One square root of the product stands for both lengths. If either vector is zero the angle
    // is reported as 0.
    float d = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
    if (d < 1e-15f) return 0.0f;
    // Rounding can take the quotient just past 1 for parallel vectors, where acos gives NaN.
    return std::acos(Mathf::Clamp(Dot(a, b) / d, -1.0f, 1.0f)) * Mathf::Rad2Deg;
  }
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
    Vector3 d = target - current;
    float m = d.magnitude();
    // The separate test for 0 matters with a negative maxDelta, where the first test fails and d /
    // m would divide by zero.
    if (m <= maxDelta || m == 0.0f) return target;
    return current + d / m * maxDelta;
  }
};
inline constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr Vector4() = default;
  constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr bool operator==(const Vector4&) const = default;
};

// A rotation as axis * sin(half angle) in x, y, z and cos(half angle) in w. Most operations expect
// unit length, but nothing enforces it on construction. q and -q turn vectors identically although
// == tells them apart; Angle and the blends allow for that.
struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

  // Applies q first and this rotation second. The product is not normalised, so rounding builds up
  // over long chains; call normalized() from time to time.
  Quaternion operator*(Quaternion q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
            w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  Vector3 operator*(Vector3 v) const;
  constexpr bool operator==(const Quaternion&) const = default;

  Quaternion normalized() const;
  // Dividing by the squared length n makes this correct for quaternions of any length except zero.
  // For a unit one it only flips the sign of x, y and z.
  Quaternion inverse() const {
    float n = x * x + y * y + z * z + w * w;
    return {-x / n, -y / n, -z / n, w / n};
  }
  // Degrees in [0, 360), the angles that Euler() turns back into this rotation.
  Vector3 eulerAngles() const;

  static Quaternion AngleAxis(float degrees, Vector3 axis);
  // Rotation by z degrees around z, then x around x, then y around y.
  static Quaternion Euler(float xDeg, float yDeg, float zDeg);
  static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
  static Quaternion FromToRotation(Vector3 from, Vector3 to);
  static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  static float Angle(Quaternion a, Quaternion b);
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
  static Quaternion Lerp(Quaternion a, Quaternion b, float t);
  static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees);
  static Quaternion Inverse(Quaternion q) { return q.inverse(); }
};

// Channels are plain floats and may leave 0 to 1; Color32::From clamps them. The arithmetic
// includes alpha, so white() * 0.5f is also half transparent.
struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr bool operator==(const Color&) const = default;
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  static Color Lerp(Color a, Color b, float t) {
    t = Mathf::Clamp01(t);
    return a + (b - a) * t;
  }
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
  // Parses "#rgb", "#rrggbb" or "#rrggbbaa"; false on anything else.
  static bool TryParseHtml(const std::string& text, Color& out);
  // "RRGGBB" upper-case hex of the colour's channels.
  std::string ToHtmlRGB() const;
  // Hue in [0, 1), saturation and value in [0, 1].
  static void RGBToHSV(Color c, float& h, float& s, float& v);
  // Accepts any hue, as whole turns are dropped, and returns alpha 1. A trip through HSV therefore
  // loses the original alpha.
  static Color HSVToRGB(float h, float s, float v);
};

struct Color32 {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  constexpr bool operator==(const Color32&) const = default;
  static Color32 From(Color c);
  // Dividing by 255 maps the full byte range onto 0 to 1, and Color32::From rounds the result back
  // to the same byte.
  Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
};

struct Ray {
  Vector3 origin;
  Vector3 direction;  // unit length
  Ray() = default;
  // Normalising here makes the distance in GetPoint a true length. A direction too short to
  // normalise becomes zero, and every point is then the origin. Assigning the field directly
  // bypasses this step.
  Ray(Vector3 o, Vector3 d) : origin(o), direction(d.normalized()) {}
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// x and y are the lower corner, and width and height extend from it. A negative size is not turned
// round, and such a rectangle contains no point.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
  constexpr bool operator==(const Rect&) const = default;
  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vector2 center() const { return {x + width / 2, y + height / 2}; }
  Vector2 size() const { return {width, height}; }
  // The lower edges belong to the rectangle and the upper ones do not, so a point on the border of
  // two neighbours falls in just one of them.
  bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  // Strict comparisons mean that touching edges do not overlap: x from 0 to 10 and x from 10 to 20
  // are apart.
  bool Overlaps(const Rect& o) const { return o.xMax() > x && o.x < xMax() && o.yMax() > y && o.y < yMax(); }
};

// A box as its centre and half its size. The default is a single point at the origin, so growing
// it with Encapsulate keeps the origin inside; start from the first point to avoid that.
struct Bounds {
  Vector3 center;
  Vector3 extents;
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  Vector3 size() const { return extents * 2.0f; }
  void Encapsulate(Vector3 p);
  void Encapsulate(const Bounds& b);
  // Expects mn <= mx on each axis, otherwise extents turn negative. From 2 to 6 gives centre 4 and
  // extent 2.
  static Bounds FromMinMax(Vector3 mn, Vector3 mx) { return {(mn + mx) * 0.5f, (mx - mn) * 0.5f}; }
};

// Column-major 4x4 matrix: m[col][row]; points are column vectors.
struct Matrix4x4 {
  // Each inner brace is one column, with the translation in m[3][0] to m[3][2]. Ortho and
  // Perspective set only the entries that differ from this identity, so they depend on it.
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  static Matrix4x4 identity() { return {}; }
  static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);
  static Matrix4x4 Perspective(float fovYDeg, float aspect, float zNear, float zFar);
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
  Matrix4x4 operator*(const Matrix4x4& o) const;
  Vector4 operator*(Vector4 v) const;
  Vector3 MultiplyPoint(Vector3 p) const;  // with perspective divide
  // Ignores the resulting w, which is right only when the bottom row is 0, 0, 0, 1, as TRS builds
  // it.
  Vector3 MultiplyPoint3x4(Vector3 p) const;
  Vector3 MultiplyVector(Vector3 v) const;
  Matrix4x4 inverse() const;
  Matrix4x4 transpose() const;
  // Translation, rotation and scale of an affine matrix: TRS(t, r, s) again. A mirrored frame shows
  // as a negative x scale; a frame without extent on some axis gives the identity rotation.
  void Decompose(Vector3& t, Quaternion& r, Vector3& s) const;
  // Takes the row first, the reverse of the storage order: (0, 3) reads m[3][0], the x
  // translation.
  float operator()(int row, int col) const { return m[col][row]; }
  float& operator()(int row, int col) { return m[col][row]; }
};

// The axis-aligned box around a local box taken through m: the transformed centre, and extents
// that sum the absolute matrix columns scaled by the local extents.
Bounds TransformBounds(const Matrix4x4& m, const Bounds& local);

std::string ToString(Vector2 v);
std::string ToString(Vector3 v);
std::string ToString(Quaternion q);
std::string ToString(Color c);

}  // namespace engine
