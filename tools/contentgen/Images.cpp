/*
 * Paints pictures pixel by pixel into an 8-bit RGB Image and encodes them in memory as PNG or
 * JPEG. Each Draw function loops over the pixels, works out a float colour from layered formulas,
 * and stores it through Image::Set, which does the clamping, so intermediate colours may go above
 * 1. Variation comes from the seed, either through an Rng whose draws happen in a fixed order
 * before the pixel loop, or through the hash noise that Fbm builds from ValueNoise and Lattice.
 * Car outlines are convex polygons from MakePoly, which Coverage turns into soft-edged blend
 * weights.
 */
#include "tools/contentgen/Images.h"

#include <algorithm>
#include <cmath>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "tools/contentgen/Rng.h"

namespace contentgen {
namespace {

constexpr float kPi = 3.14159265358979f;
using Rgb = std::array<float, 3>;

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
// Smoothstep: 0 up to e0, 1 from e1 on, with a flat slope at both ends. The two edges must differ,
// because their difference is the divisor.
float Smooth(float e0, float e1, float x) {
  const float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
Rgb Mix(Rgb a, Rgb b, float t) {
  return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}
Rgb Scale(Rgb a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }

// Write callback for stb, with ctx as the output vector. It appends because an encoder may hand
// over its output in several pieces.
void Sink(void* ctx, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(ctx);
  const auto* p = static_cast<const uint8_t*>(data);
  out->insert(out->end(), p, p + size);
}

// Lattice hash noise, periodic in both directions with the given period.
float Lattice(int x, int y, int period, uint64_t seed) {
  // The remainder of a negative number is negative in C++, so the period is added and the
  // remainder taken again. With period 8, x = -1 gives -1, then 7, the neighbour of cell 0.
  x = ((x % period) + period) % period;
  y = ((y % period) + period) % period;
  uint64_t h = seed ^ (uint64_t(uint32_t(x)) * 0x9E3779B97F4A7C15ull) ^ (uint64_t(uint32_t(y)) * 0xC2B2AE3D27D4EB4Full);
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 32;
  // The low 16 bits become a value from 0 to 1, both ends included.
  return float(h & 0xFFFF) / 65535.0f;
}

// Blends the four surrounding lattice values with smoothstep weights, so that no creases show at
// the cell borders. The right and lower neighbours wrap inside Lattice, which makes the last cell
// run into the first.
float ValueNoise(float x, float y, int period, uint64_t seed) {
  const int xi = int(std::floor(x)), yi = int(std::floor(y));
  const float fx = x - float(xi), fy = y - float(yi);
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float a = Lattice(xi, yi, period, seed), b = Lattice(xi + 1, yi, period, seed);
  const float c = Lattice(xi, yi + 1, period, seed), d = Lattice(xi + 1, yi + 1, period, seed);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Sums octaves of halving strength and doubling frequency, then divides by the total strength to
// stay within 0..1. Four octaves weigh 0.5 + 0.25 + 0.125 + 0.0625 = 0.9375. At least one octave
// is needed, or the division is 0 by 0.
float Fbm(float x, float y, int period, uint64_t seed, int octaves) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * ValueNoise(x, y, period, seed + uint64_t(o) * 7919u);
    norm += amp;
    x *= 2;
    y *= 2;
    // The period grows with the coordinates, so every octave still repeats over the same stretch
    // of the picture.
    period *= 2;
    amp *= 0.5f;
  }
  return sum / norm;
}

// Coverage of a convex polygon at a pixel centre, with a one-pixel soft edge.
struct Poly {
  struct Edge {
    float nx, ny, c;  // inside where nx * x + ny * y + c > 0
  };
  std::vector<Edge> edges;
  // Bounding box of the corners, used by Coverage to reject far pixels before it looks at the
  // edges.
  float minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// Turns corner points into inward-facing edge equations. The points must form a convex outline and
// must not be empty, but may run in either direction: the sign of the shoelace area decides
// whether they are reversed. DrawCarPhoto depends on this, since mirroring the car flips the
// turning direction.
Poly MakePoly(std::vector<std::array<float, 2>> pts) {
  float area = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    const auto& a = pts[i];
    const auto& b = pts[(i + 1) % pts.size()];
    area += a[0] * b[1] - b[0] * a[1];
  }
  if (area > 0) std::reverse(pts.begin(), pts.end());  // inside on the positive side of every edge
  Poly poly;
  poly.minX = poly.maxX = pts[0][0];
  poly.minY = poly.maxY = pts[0][1];
  for (size_t i = 0; i < pts.size(); ++i) {
    const auto& a = pts[i];
    const auto& b = pts[(i + 1) % pts.size()];
    const float ex = b[0] - a[0], ey = b[1] - a[1];
    const float len = std::sqrt(ex * ex + ey * ey);
    // Unit normals make the edge equation a distance in pixels. An edge from (0, 0) to (0, 1)
    // gives nx = 1, ny = 0, c = 0, so a point at x = 3 lies 3 pixels inside. Repeated corners have
    // no direction and are skipped, which also avoids dividing by zero.
    if (len > 1e-6f) poly.edges.push_back({ey / len, -ex / len, (a[1] * ex - a[0] * ey) / len});
    poly.minX = std::min(poly.minX, a[0]);
    poly.maxX = std::max(poly.maxX, a[0]);
    poly.minY = std::min(poly.minY, a[1]);
    poly.maxY = std::max(poly.maxY, a[1]);
  }
  return poly;
}

float Coverage(const Poly& poly, float x, float y) {
  if (x < poly.minX - 1 || x > poly.maxX + 1 || y < poly.minY - 1 || y > poly.maxY + 1) return 0;
  float inside = 1e9f;
  for (const Poly::Edge& e : poly.edges) inside = std::min(inside, e.nx * x + e.ny * y + e.c);
  // The smallest edge distance decides: half a pixel outside gives 0, exactly on the edge 0.5,
  // half a pixel inside 1.
  return Clamp01(inside + 0.5f);
}

}  // namespace

// Pixels outside the image are ignored. Channels are clamped and rounded to the nearest step, so
// 0.5 becomes 128.
void Image::Set(int x, int y, std::array<float, 3> c) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
  for (int i = 0; i < 3; ++i) p[i] = uint8_t(Clamp01(c[size_t(i)]) * 255.0f + 0.5f);
}

// Unlike Set, this does no bounds check; the caller must keep x and y inside the image.
std::array<float, 3> Image::Get(int x, int y) const {
  const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
}

std::vector<uint8_t> EncodePng(const Image& image) {
  std::vector<uint8_t> out;
  stbi_write_png_to_func(Sink, &out, image.width, image.height, 3, image.rgb.data(), image.width * 3);
  return out;
}

std::vector<uint8_t> EncodeJpeg(const Image& image, int quality) {
  std::vector<uint8_t> out;
  stbi_write_jpg_to_func(Sink, &out, image.width, image.height, 3, image.rgb.data(), quality);
  return out;
}

// Averages the block of source pixels that falls under each target pixel, working directly on the
// stored values.
Image Downscale(const Image& src, int w, int h) {
  Image out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Integer bounds make neighbouring blocks meet without gap or overlap when shrinking: 10
      // pixels to 4 gives 0-2, 2-5, 5-7 and 7-10, end excluded. The max keeps at least one pixel
      // in a block when enlarging, so the average never divides by zero.
      const int x0 = x * src.width / w, x1 = std::max(x0 + 1, (x + 1) * src.width / w);
      const int y0 = y * src.height / h, y1 = std::max(y0 + 1, (y + 1) * src.height / h);
      Rgb sum{0, 0, 0};
      for (int yy = y0; yy < y1; ++yy)
        for (int xx = x0; xx < x1; ++xx) {
          const Rgb c = src.Get(xx, yy);
          sum = {sum[0] + c[0], sum[1] + c[1], sum[2] + c[2]};
        }
      out.Set(x, y, Scale(sum, 1.0f / float((x1 - x0) * (y1 - y0))));
    }
  return out;
}

Image DrawCarPhoto(const CarPicture& pic, int W, int H) {
  Image img(W, H);
  // The four draws below follow a fixed order; adding or moving one changes the picture that a
  // seed produces.
  Rng rng(pic.seed);
  const Rgb wallTop{0.16f + float(rng.Range(0, 0.1)), 0.17f, 0.2f + float(rng.Range(0, 0.08))};
  const Rgb wallLow{0.72f, 0.73f, 0.75f};
  const Rgb floorNear{0.32f, 0.33f, 0.35f}, floorFar{0.62f, 0.63f, 0.65f};
  const float horizon = H * float(rng.Range(0.55, 0.62));
  const float spotX = W * float(rng.Range(0.3, 0.7));

  // Silhouette in image space: side view, facing right or left, or a closer crop.
  const bool mirror = pic.view == 2;
  const float zoom = pic.view == 3 ? 1.9f : (pic.view == 1 ? 1.0f : 0.9f);
  const float carW = W * 0.78f * zoom, carH = carW * pic.height / pic.length;
  const float baseY = horizon + H * 0.18f;
  // The close crop pushes the rear out of the picture: carW is about 1.48 W, so the car spans from
  // about -0.47 W to 1.01 W. The other views are centred.
  const float left = pic.view == 3 ? W * 0.05f - carW * 0.35f : (W - carW) / 2;
  auto P = [&](float u, float v) {  // u along the car 0..1 (rear to front), v height 0..1
    const float uu = mirror ? 1 - u : u;
    // Leans the car towards higher x in proportion to height. A shear keeps the polygons convex,
    // as Coverage requires.
    const float shear = pic.view == 1 ? (v * 0.06f) : 0.0f;
    return std::array<float, 2>{left + (uu + shear) * carW, baseY - v * carH};
  };
  const Poly body = MakePoly({P(0.02f, 0.1f), P(0.97f, 0.1f), P(1.0f, 0.3f), P(0.97f, 0.5f), P(0.72f, 0.56f),
                              P(0.2f, 0.58f), P(0.01f, 0.5f), P(0.0f, 0.25f)});
  const Poly cabin = MakePoly({P(0.2f, 0.55f), P(0.72f, 0.55f), P(0.57f, 0.98f), P(0.3f, 0.98f)});
  const Poly glass = MakePoly({P(0.25f, 0.6f), P(0.68f, 0.6f), P(0.555f, 0.92f), P(0.315f, 0.92f)});
  const float wr = carH * 0.26f;
  // The centres sit one wheel radius above baseY, so the tyres touch the ground line.
  const std::array<float, 2> wheels[2] = {P(0.2f, wr / carH), P(0.8f, wr / carH)};
  const Rgb paint = pic.paint;

  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
      Rgb c;
      if (fy < horizon) {
        c = Mix(wallTop, wallLow, Smooth(0, horizon, fy));
        // ceiling light strips
        const float strip = std::fabs(std::fmod(fx + W * 0.1f, W * 0.25f) - W * 0.125f);
        if (fy < H * 0.08f) c = Mix(c, {1, 1, 0.97f}, Clamp01(1.0f - strip / (W * 0.06f)) * 0.8f);
      } else {
        c = Mix(floorFar, floorNear, Smooth(horizon, float(H), fy));
      }
      // spotlight pool
      const float dx = (fx - spotX) / (W * 0.45f), dy = (fy - baseY) / (H * 0.25f);
      // At the centre of the pool this comes to 1.3 times the floor or wall colour, fading to no
      // change at the ellipse's rim.
      c = Mix(c, Scale(c, 1.5f), Clamp01(1.0f - (dx * dx + dy * dy)) * 0.6f);
      // shadow under the car
      const float sx = (fx - (left + carW / 2)) / (carW * 0.55f), sy = (fy - baseY) / (carH * 0.08f);
      c = Scale(c, 1.0f - 0.55f * Clamp01(1.0f - (sx * sx + sy * sy)));

      // car
      const float covCabin = Coverage(cabin, fx, fy), covBody = Coverage(body, fx, fy);
      // The larger of the two coverages joins cabin and body without a seam where they overlap.
      const float cov = std::max(covCabin, covBody);
      if (cov > 0) {
        const float v = Clamp01((baseY - fy) / carH);
        Rgb shade = Scale(paint, 0.55f + 0.7f * v);
        // reflection line along the shoulder
        shade = Mix(shade, {1, 1, 1}, 0.35f * Clamp01(1.0f - std::fabs(v - 0.5f) * 30.0f));
        const float g = Coverage(glass, fx, fy);
        shade = Mix(shade, Mix({0.03f, 0.04f, 0.05f}, {0.35f, 0.4f, 0.45f}, Clamp01((v - 0.6f) * 2.5f)), g);
        c = Mix(c, shade, cov);
      }
      // Wheels come after the body so that they cover its lower edge.
      for (const auto& wc : wheels) {
        const float d = std::sqrt((fx - wc[0]) * (fx - wc[0]) + (fy - wc[1]) * (fy - wc[1]));
        if (d < wr + 1) {
          Rgb wcol = d < wr * 0.62f ? Rgb{0.7f, 0.71f, 0.74f} : Rgb{0.03f, 0.03f, 0.035f};
          if (d < wr * 0.62f) {
            const float a = std::atan2(fy - wc[1], fx - wc[0]);
            // The sine of 2.5 times the angle crosses zero every 72 degrees, which gives five dark
            // spokes. The hub within 0.15 of the radius stays light.
            if (std::fabs(std::sin(a * 2.5f)) < 0.35f && d > wr * 0.15f) wcol = {0.15f, 0.15f, 0.17f};
          }
          c = Mix(c, wcol, Clamp01(wr + 0.5f - d));
        }
      }
      img.Set(x, y, c);
    }
  }
  return img;
}

// Treats each pixel as a direction, longitude across and latitude down, and picks the surface from
// the angles alone. The branches are ordered, so a window wins over the dashboard where both
// match. The longitude terms agree at -pi and +pi, so the left and right edges join.
Image DrawPanorama(std::array<float, 3> trim, uint64_t seed, int W, int H) {
  Image img(W, H);
  Rng rng(seed);
  const float dashH = float(rng.Range(-0.2, -0.1));
  for (int y = 0; y < H; ++y) {
    const float lat = (0.5f - (float(y) + 0.5f) / float(H)) * kPi;  // +pi/2 up
    for (int x = 0; x < W; ++x) {
      const float lon = ((float(x) + 0.5f) / float(W) - 0.5f) * 2 * kPi;  // 0 = forward
      const float fwd = std::cos(lon);
      Rgb c;
      // headliner above, windows around, door panels and dashboard below
      if (lat > 0.55f) {
        c = Scale({0.78f, 0.76f, 0.72f}, 0.6f + 0.4f * std::sin(lat));
      } else if (lat > -0.05f + 0.12f * std::fabs(std::sin(lon * 2))) {
        // view out of the windows: a bright showroom with a horizon
        const float sky = Smooth(-0.05f, 0.5f, lat);
        c = Mix({0.55f, 0.56f, 0.58f}, {0.92f, 0.93f, 0.95f}, sky);
        // pillars
        const float pillar = std::min({std::fabs(lon - 0.9f), std::fabs(lon + 0.9f), std::fabs(std::fabs(lon) - 2.2f)});
        c = Mix(trim, c, Smooth(0.04f, 0.08f, pillar));
      } else if (fwd > 0.55f && lat > dashH - 0.35f) {
        // dashboard with the instrument cluster and a centre screen
        c = Scale(trim, 0.8f + 0.3f * fwd);
        const float screen = std::fabs(lon) < 0.12f && lat > dashH - 0.05f && lat < dashH + 0.12f ? 1.0f : 0.0f;
        c = Mix(c, {0.1f, 0.35f, 0.6f}, screen * 0.8f);
        const float cluster = std::fabs(lon + 0.45f) < 0.13f && lat > dashH && lat < dashH + 0.1f ? 1.0f : 0.0f;
        c = Mix(c, {0.05f, 0.06f, 0.08f}, cluster);
      } else {
        // seats and door trim, lighter stitching bands
        const float band = std::fabs(std::sin(lat * 28.0f)) > 0.93f ? 0.25f : 0.0f;
        c = Mix(Scale(trim, 0.65f + 0.2f * std::fabs(std::sin(lon))), {0.8f, 0.75f, 0.7f}, band);
        if (lat < -1.1f) c = Scale({0.05f, 0.05f, 0.055f}, 1.0f);  // floor mats
      }
      img.Set(x, y, c);
    }
  }
  return img;
}

// Each pattern has to repeat after u or v grows by 1, so noise periods and line spacings must
// divide the tile evenly when changed.
Image DrawFloorTexture(FloorPattern pattern, int size, uint64_t seed) {
  Image img(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float u = float(x) / float(size), v = float(y) / float(size);
      Rgb c;
      switch (pattern) {
        case FloorPattern::Concrete: {
          const float n = Fbm(u * 8, v * 8, 8, seed, 4);
          c = Scale({0.55f, 0.56f, 0.57f}, 0.85f + 0.3f * n);
          const float gx = std::fabs(std::fmod(u * 2, 1.0f) - 0.5f), gy = std::fabs(std::fmod(v * 2, 1.0f) - 0.5f);
          // Darkens the joints at 0 and one half in both directions. At size 512 the vertical
          // joint around the tile edge covers columns 511, 0 and 1.
          if (std::max(gx, gy) > 0.496f) c = Scale(c, 0.7f);
          break;
        }
        case FloorPattern::Wood: {
          const int plank = int(v * 8);
          // Shifts each of the eight planks by its own amount, so their end joints do not line up.
          const float offset = Lattice(plank, 0, 8, seed) * 0.8f;
          // Only 4 noise cells along the plank against 64 across stretch the noise into grain. The
          // 64 is a multiple of the period 4, so the tile still closes.
          const float grain = Fbm((u + offset) * 4, v * 64, 4, seed + 3, 3);
          c = Mix({0.42f, 0.27f, 0.15f}, {0.6f, 0.42f, 0.26f}, grain * (0.7f + 0.3f * Lattice(plank, 1, 8, seed)));
          if (std::fmod(v * 8, 1.0f) < 0.03f || std::fabs(std::fmod(u + offset, 0.5f)) < 0.006f) c = Scale(c, 0.55f);
          break;
        }
        case FloorPattern::Marble: {
          const float n = Fbm(u * 4, v * 4, 4, seed, 5);
          // A step of 1 in u or v adds 4 pi, two whole turns, so the veins continue across the
          // tile edge.
          const float vein = std::fabs(std::sin((u + v + n * 1.5f) * kPi * 4));
          // Lands at about 0.11 per channel, a near-black stone under the lighter veins.
          c = Mix({0.9f, 0.9f, 0.92f}, {0.04f, 0.04f, 0.05f}, 0.92f);
          c = Mix(c, {0.55f, 0.48f, 0.35f}, Smooth(0.97f, 1.0f, vein));
          break;
        }
        case FloorPattern::Studio: {
          const float n = Fbm(u * 16, v * 16, 16, seed, 2);
          c = Scale({0.93f, 0.93f, 0.94f}, 0.97f + 0.03f * n);
          break;
        }
      }
      img.Set(x, y, c);
    }
  return img;
}

}  // namespace contentgen
