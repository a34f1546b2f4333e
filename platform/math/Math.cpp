/*
 * Carries out the longer arithmetic for rotations, colours, boxes and 4x4 matrices, plus their
 * text form. ToMatrix and FromMatrix link quaternions to matrices: the Euler angles and TRS read a
 * rotation through the first, while LookRotation and Decompose build one through the second. Those
 * two helpers index r[row][col] but Matrix4x4 stores m[col][row], so code that crosses between
 * them swaps the indices. Several functions answer input that has no usable result, such as a zero
 * axis or a singular matrix, with identity. No state is kept between calls.
 */
#include "platform/math/Math.h"

#include <fmt/format.h>

#include <cctype>

namespace engine {

// Gives the same result as q * v * inverse(q) with two cross products, provided the quaternion has
// unit length; it is not normalised here. Example: 90 degrees around y is (0, 0.7071, 0, 0.7071).
// For v = (0, 0, 1), t is (1.4142, 0, 0), t * w is (1, 0, 0) and the last cross is (0, 0, -1),
// which sums to (1, 0, 0).
Vector3 Quaternion::operator*(Vector3 v) const {
  Vector3 u{x, y, z};
  Vector3 t = Vector3::Cross(u, v) * 2.0f;
  return v + t * w + Vector3::Cross(u, t);
}

Quaternion Quaternion::normalized() const {
  float n = std::sqrt(x * x + y * y + z * z + w * w);
  if (n < Mathf::Epsilon) return identity();
  return {x / n, y / n, z / n, w / n};
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  Vector3 a = axis.normalized();
  // normalized() returns an exact zero vector for an axis that is too short, so comparing with 0
  // is enough.
  if (a.sqrMagnitude() == 0.0f) return identity();
  // A quaternion stores half the turn because it acts on a vector from both sides.
  float h = degrees * Mathf::Deg2Rad * 0.5f;
  float s = std::sin(h);
  return {a.x * s, a.y * s, a.z * s, std::cos(h)};
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
  // The rightmost factor acts first, so this order gives z, then x, then y. eulerAngles() reads
  // its matrix entries on the assumption of exactly this order.
  return AngleAxis(yDeg, Vector3::up()) * AngleAxis(xDeg, Vector3::right()) * AngleAxis(zDeg, Vector3::forward());
}

namespace {
// Rotation matrix entries r[row][col] of a unit quaternion.
void ToMatrix(const Quaternion& q, float r[3][3]) {
  // The formulas hold only for unit length, so eulerAngles() and TRS() both normalise before
  // calling.
  float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  r[0][0] = 1 - 2 * (yy + zz);
  r[0][1] = 2 * (xy - wz);
  r[0][2] = 2 * (xz + wy);
  r[1][0] = 2 * (xy + wz);
  r[1][1] = 1 - 2 * (xx + zz);
  r[1][2] = 2 * (yz - wx);
  r[2][0] = 2 * (xz - wy);
  r[2][1] = 2 * (yz + wx);
  r[2][2] = 1 - 2 * (xx + yy);
}

// Expects a pure rotation without scale or mirroring. Each branch makes s four times one component
// and divides by it, so the branches choose a component that is well away from zero. Example: a
// half turn around y has the diagonal (-1, 1, -1) and trace -1. Here w is 0 and useless as a
// divisor, so the y branch runs with s = 4 and gives y = 1.
Quaternion FromMatrix(const float r[3][3]) {
  float trace = r[0][0] + r[1][1] + r[2][2];
  Quaternion q;
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(r[2][1] - r[1][2]) / s, (r[0][2] - r[2][0]) / s, (r[1][0] - r[0][1]) / s, 0.25f * s};
  } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
    float s = std::sqrt(1.0f + r[0][0] - r[1][1] - r[2][2]) * 2;
    q = {0.25f * s, (r[0][1] + r[1][0]) / s, (r[0][2] + r[2][0]) / s, (r[2][1] - r[1][2]) / s};
  } else if (r[1][1] > r[2][2]) {
    float s = std::sqrt(1.0f + r[1][1] - r[0][0] - r[2][2]) * 2;
    q = {(r[0][1] + r[1][0]) / s, 0.25f * s, (r[1][2] + r[2][1]) / s, (r[0][2] - r[2][0]) / s};
  } else {
    float s = std::sqrt(1.0f + r[2][2] - r[0][0] - r[1][1]) * 2;
    q = {(r[0][2] + r[2][0]) / s, (r[1][2] + r[2][1]) / s, 0.25f * s, (r[1][0] - r[0][1]) / s};
  }
  return q.normalized();
}

float Wrap360(float deg) {
  // fmod keeps the sign of its input: -90 stays -90 and becomes 270 on the next line.
  float d = std::fmod(deg, 360.0f);
  if (d < 0) d += 360.0f;
  // An angle a hair below zero would otherwise read as almost 360, or round up to 360 and leave
  // the range.
  if (d >= 360.0f - 1e-4f) d = 0.0f;
  return d;
}
}  // namespace

Vector3 Quaternion::eulerAngles() const {
  float r[3][3];
  ToMatrix(normalized(), r);
  // Rounding can push the entry slightly past 1, where asin gives NaN.
  float sx = Mathf::Clamp(-r[1][2], -1.0f, 1.0f);
  float ex = std::asin(sx), ey, ez;
  // In the y-x-z order r[1][2] is -sin(x), and the entries used here carry a common factor cos(x)
  // that atan2 cancels. Near x = 90 or 270 degrees that factor vanishes, and y and z turn around
  // the same line. The other branch then sets z to 0 and puts the whole turn into y.
  if (std::fabs(sx) < 0.99999f) {
    ey = std::atan2(r[0][2], r[2][2]);
    ez = std::atan2(r[1][0], r[1][1]);
  } else {
    ey = std::atan2(-r[2][0], r[0][0]);
    ez = 0.0f;
  }
  return {Wrap360(ex * Mathf::Rad2Deg), Wrap360(ey * Mathf::Rad2Deg), Wrap360(ez * Mathf::Rad2Deg)};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.normalized();
  if (f.sqrMagnitude() == 0.0f) return identity();
  Vector3 r = Vector3::Cross(up, f).normalized();
  // A zero up vector arrives here as well. The 0.9 test avoids choosing a substitute that is
  // itself nearly parallel to f.
  if (r.sqrMagnitude() == 0.0f) {
    // Forward parallel to up: pick any perpendicular right vector.
    r = Vector3::Cross(std::fabs(f.y) < 0.9f ? Vector3::up() : Vector3::forward(), f).normalized();
  }
  // Recomputed from f and r, so the frame is square even when the given up was not perpendicular
  // to forward.
  Vector3 u = Vector3::Cross(f, r);
  float m[3][3] = {{r.x, u.x, f.x}, {r.y, u.y, f.y}, {r.z, u.z, f.z}};
  return FromMatrix(m);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  Vector3 a = from.normalized(), b = to.normalized();
  float d = Vector3::Dot(a, b);
  if (d >= 1.0f - 1e-6f) return identity();
  // For opposite directions the cross product vanishes and gives no axis. Any perpendicular axis
  // serves for a half turn: right x a, or up x a when a itself lies along right.
  if (d <= -1.0f + 1e-6f) {
    Vector3 axis = Vector3::Cross(Vector3::right(), a);
    if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
    return AngleAxis(180.0f, axis);
  }
  Vector3 c = Vector3::Cross(a, b);
  // With angle A between the vectors, c has length sin(A) and 1 + d is 2cos²(A/2). Both share the
  // factor 2cos(A/2), which normalising removes, leaving the half-angle form without trigonometry.
  // A zero input vector gives c = 0 and d = 0, hence identity.
  return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  // q and -q are the same rotation, so the sign of the dot product is dropped.
  float d = std::min(std::fabs(Dot(a.normalized(), b.normalized())), 1.0f);
  // Tiny differences become an exact 0, which RotateTowards tests for before dividing.
  return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

// Expects unit quaternions, since the dot product is used as a cosine. A t outside 0 to 1
// continues the turn beyond the ends.
Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  float d = Dot(a, b);
  // Negating b keeps its rotation but makes the blend take the shorter way round.
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Nearly equal rotations make sin(theta) approach 0, so a straight blend replaces the division
  // below.
  if (d > 0.9995f) {
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .normalized();
  }
  float theta = std::acos(d);
  float s = std::sin(theta);
  // With d = 0 and t = 0.5 both weights are sin(45) / sin(90) = 0.7071.
  float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
  return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

// Blends components in a straight line and normalises, which avoids trigonometry but does not turn
// at a constant speed as Slerp does.
Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
  t = Mathf::Clamp01(t);
  if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
  return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
      .normalized();
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle == 0.0f) return to;
  // The step becomes a fraction of the whole turn: 30 of 90 degrees is t = 1/3. The cap at 1
  // prevents passing the target.
  return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

// Accepts three, four, six or eight hex digits after '#'. On failure out is left untouched.
bool Color::TryParseHtml(const std::string& text, Color& out) {
  if (text.size() < 4 || text[0] != '#') return false;
  std::string hex = text.substr(1);
  // All digits are checked first because nib gives meaningless values for other characters.
  for (char c : hex)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  auto nib = [](char c) -> int {
    return std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                                                       : (std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
  };
  if (hex.size() == 3 || hex.size() == 4) {
    float ch[4] = {1, 1, 1, 1};
    // Times 17 repeats the digit: 8 becomes 136, the same as "88", and f becomes 255. Alpha stays
    // 1 when no fourth digit is given.
    for (size_t i = 0; i < hex.size(); ++i) ch[i] = (nib(hex[i]) * 17) / 255.0f;
    out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
  }
  if (hex.size() == 6 || hex.size() == 8) {
    float ch[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < hex.size() / 2; ++i) ch[i] = (nib(hex[2 * i]) * 16 + nib(hex[2 * i + 1])) / 255.0f;
    out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
  }
  return false;
}

// Alpha is left out, and channels outside 0 to 1 are clamped by Color32::From.
std::string Color::ToHtmlRGB() const {
  Color32 c = Color32::From(*this);
  return fmt::format("{:02X}{:02X}{:02X}", c.r, c.g, c.b);
}

void Color::RGBToHSV(Color c, float& h, float& s, float& v) {
  float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
  float d = mx - mn;
  v = mx;
  s = mx > 0 ? d / mx : 0;
  // Greys have no hue; 0 is reported, and the divisions by d below are skipped.
  if (d <= 0) {
    h = 0;
    return;
  }
  // The largest channel selects a third of the colour circle, counted in sixths. For (1, 0, 0.5)
  // the red case gives -0.5 + 6 = 5.5, so h is 0.9167.
  if (mx == c.r) h = (c.g - c.b) / d + (c.g < c.b ? 6.0f : 0.0f);
  else if (mx == c.g) h = (c.b - c.r) / d + 2.0f;
  else h = (c.r - c.g) / d + 4.0f;
  h /= 6.0f;
  if (h >= 1.0f) h -= 1.0f;
}

Color Color::HSVToRGB(float h, float s, float v) {
  // Any hue is wrapped into one turn: -0.25 becomes 0.75.
  h = h - std::floor(h);
  float i = std::floor(h * 6.0f);
  float f = h * 6.0f - i;
  float p = v * (1 - s), q = v * (1 - f * s), t = v * (1 - (1 - f) * s);
  // The remainder covers a hue that rounds up to a full turn, which then counts as sector 0.
  switch (static_cast<int>(i) % 6) {
    case 0: return {v, t, p};
    case 1: return {q, v, p};
    case 2: return {p, v, t};
    case 3: return {p, q, v};
    case 4: return {t, p, v};
    default: return {v, p, q};
  }
}

Color32 Color32::From(Color c) {
  // Clamping comes before the cast, as larger values would not fit a byte. 0.5 gives 127.5, which
  // rounds to 128.
  auto ch = [](float f) { return static_cast<uint8_t>(std::lround(Mathf::Clamp01(f) * 255.0f)); };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

// min() and max() are derived from the centre and extents, so both corners are computed before
// this box is overwritten.
void Bounds::Encapsulate(Vector3 p) {
  Vector3 mn = Vector3::Min(min(), p), mx = Vector3::Max(max(), p);
  *this = FromMinMax(mn, mx);
}
void Bounds::Encapsulate(const Bounds& b) {
  Vector3 mn = Vector3::Min(min(), b.min()), mx = Vector3::Max(max(), b.max());
  *this = FromMinMax(mn, mx);
}

// Scales first, then rotates, then translates: each rotation column is multiplied by its own axis
// scale.
Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion q, Vector3 s) {
  float r[3][3];
  ToMatrix(q.normalized(), r);
  Matrix4x4 out;
  for (int col = 0; col < 3; ++col) {
    float sc = col == 0 ? s.x : (col == 1 ? s.y : s.z);
    for (int row = 0; row < 3; ++row) out.m[col][row] = r[row][col] * sc;
    out.m[col][3] = 0;
  }
  out.m[3][0] = t.x;
  out.m[3][1] = t.y;
  out.m[3][2] = t.z;
  out.m[3][3] = 1;
  return out;
}

// Maps z = n to -1 and z = f to 1 after the divide by w, where w is the input z. A field of view
// of 90 degrees gives k = 1. n and f must differ, and aspect must not be 0.
Matrix4x4 Matrix4x4::Perspective(float fovYDeg, float aspect, float n, float f) {
  float k = 1.0f / std::tan(fovYDeg * Mathf::Deg2Rad * 0.5f);
  Matrix4x4 p;
  p.m[0][0] = k / aspect;
  p.m[1][1] = k;
  p.m[2][2] = (f + n) / (f - n);
  p.m[2][3] = 1.0f;
  p.m[3][2] = -2.0f * f * n / (f - n);
  // A new matrix starts as identity, so this 1 has to be cleared for w to equal z alone.
  p.m[3][3] = 0.0f;
  return p;
}

Matrix4x4 Matrix4x4::Ortho(float l, float r, float b, float t, float n, float f) {
  Matrix4x4 p;
  p.m[0][0] = 2 / (r - l);
  p.m[1][1] = 2 / (t - b);
  p.m[2][2] = 2 / (f - n);
  p.m[3][0] = -(r + l) / (r - l);
  p.m[3][1] = -(t + b) / (t - b);
  p.m[3][2] = -(f + n) / (f - n);
  return p;
}

// In a * b the matrix b acts on a point first. The sum goes into a separate matrix, so either
// operand may also receive the result.
Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
  Matrix4x4 out;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += m[k][r] * o.m[c][k];
      out.m[c][r] = s;
    }
  return out;
}

Vector4 Matrix4x4::operator*(Vector4 v) const {
  return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z + m[3][0] * v.w,
          m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z + m[3][1] * v.w,
          m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z + m[3][2] * v.w,
          m[0][3] * v.x + m[1][3] * v.y + m[2][3] * v.z + m[3][3] * v.w};
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  Vector4 r = *this * Vector4{p.x, p.y, p.z, 1};
  // A w of 0 has no finite point; the coordinates are then returned undivided.
  float w = r.w != 0 ? r.w : 1.0f;
  return {r.x / w, r.y / w, r.z / w};
}
Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
  Vector4 r = *this * Vector4{p.x, p.y, p.z, 1};
  return {r.x, r.y, r.z};
}
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  // The 0 in w leaves the translation column out, as suits directions.
  Vector4 r = *this * Vector4{v.x, v.y, v.z, 0};
  return {r.x, r.y, r.z};
}

Bounds TransformBounds(const Matrix4x4& m, const Bounds& local) {
  Bounds out{m.MultiplyPoint3x4(local.center), {}};
  for (int axis = 0; axis < 3; ++axis) {
    // Absolute values make every local axis widen the box. With extents of 1 and a 45 degree turn
    // around z, the x extent is 0.7071 + 0.7071 = 1.4142.
    float e = 0;
    for (int k = 0; k < 3; ++k) e += std::fabs(m.m[k][axis]) * local.extents[k];
    out.extents[axis] = e;
  }
  return out;
}

Matrix4x4 Matrix4x4::transpose() const {
  Matrix4x4 t;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) t.m[c][r] = m[r][c];
  return t;
}

void Matrix4x4::Decompose(Vector3& t, Quaternion& r, Vector3& s) const {
  t = {m[3][0], m[3][1], m[3][2]};
  Vector3 c0{m[0][0], m[0][1], m[0][2]}, c1{m[1][0], m[1][1], m[1][2]}, c2{m[2][0], m[2][1], m[2][2]};
  s = {c0.magnitude(), c1.magnitude(), c2.magnitude()};
  // A negative triple product means the frame is mirrored, which a quaternion cannot express.
  // Negating x alone is enough: dividing c0 by it below turns the frame back into a proper
  // rotation.
  if (Vector3::Dot(Vector3::Cross(c0, c1), c2) < 0) s.x = -s.x;
  // Translation and scale are already set at this point; only the rotation falls back.
  if (std::fabs(s.x) < 1e-12f || s.y < 1e-12f || s.z < 1e-12f) {
    r = Quaternion::identity();
    return;
  }
  c0 = c0 / s.x;
  c1 = c1 / s.y;
  c2 = c2 / s.z;
  const float rot[3][3] = {{c0.x, c1.x, c2.x}, {c0.y, c1.y, c2.y}, {c0.z, c1.z, c2.z}};
  r = FromMatrix(rot);
}

Matrix4x4 Matrix4x4::inverse() const {
  // Views the matrix as 16 floats, a[col * 4 + row]. The entries of inv are signed 3x3
  // determinants, still to be divided by det.
  const float* a = &m[0][0];
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] -
           a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] +
           a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] -
           a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] +
            a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
            a[8] * a[2] * a[5];
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Matrix4x4 out;
  // Returns the identity that out starts with. The limit applies to the determinant, so a uniform
  // scale of 1e-7 (determinant 1e-21) also counts as singular.
  if (std::fabs(det) < 1e-20f) return out;
  float* o = &out.m[0][0];
  for (int i = 0; i < 16; ++i) o[i] = inv[i] / det;
  return out;
}

// The fixed number of decimals rounds, so the text does not restore the value: 0.004 prints as
// 0.00.
std::string ToString(Vector2 v) { return fmt::format("({:.2f}, {:.2f})", v.x, v.y); }
std::string ToString(Vector3 v) { return fmt::format("({:.2f}, {:.2f}, {:.2f})", v.x, v.y, v.z); }
std::string ToString(Quaternion q) { return fmt::format("({:.5f}, {:.5f}, {:.5f}, {:.5f})", q.x, q.y, q.z, q.w); }
std::string ToString(Color c) { return fmt::format("RGBA({:.3f}, {:.3f}, {:.3f}, {:.3f})", c.r, c.g, c.b, c.a); }

}  // namespace engine
