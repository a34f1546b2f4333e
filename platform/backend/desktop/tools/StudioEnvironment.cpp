// Writes the default studio environment as an equirectangular Radiance image: a soft grey room,
// a darker floor, a large overhead softbox and two side strips that give paint its highlights.
// The build turns it into the image-based light and the skybox.
#include <stb_image_write.h>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr float kPi = 3.14159265358979f;

float Smooth(float edge0, float edge1, float x) {
  float t = std::fmin(std::fmax((x - edge0) / (edge1 - edge0), 0.0f), 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// Radiance seen along the unit direction (x, y, z), y up.
void Studio(float x, float y, float z, float out[3]) {
  // Walls: a cool light grey, brighter towards the horizon.
  float wall = 0.55f + 0.25f * (1.0f - std::fabs(y));
  float r = wall * 0.92f, g = wall * 0.95f, b = wall;
  // Floor: darker, warm.
  float floorMix = Smooth(-0.02f, -0.15f, y);
  r += (0.22f - r) * floorMix;
  g += (0.20f - g) * floorMix;
  b += (0.19f - b) * floorMix;
  // Overhead softbox.
  if (y > 0.0f) {
    float ax = std::fabs(x / y), az = std::fabs(z / y);
    float box = Smooth(0.75f, 0.6f, ax) * Smooth(0.45f, 0.3f, az);
    r += 9.0f * box;
    g += 9.0f * box;
    b += 9.0f * box;
  }
  // Two vertical strips left and right, slightly in front.
  float az = std::atan2(x, z);
  for (float centre : {1.2f, -1.9f}) {
    float d = std::fabs(std::remainder(az - centre, 2.0f * kPi));
    float strip = Smooth(0.12f, 0.06f, d) * Smooth(0.65f, 0.45f, std::fabs(y - 0.15f));
    r += 4.0f * strip;
    g += 4.0f * strip;
    b += 4.2f * strip;
  }
  out[0] = r;
  out[1] = g;
  out[2] = b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.hdr [width]\n", argv[0]);
    return 2;
  }
  int width = argc > 2 ? std::atoi(argv[2]) : 1024;
  if (width < 16) width = 16;
  int height = width / 2;
  std::vector<float> pixels(static_cast<size_t>(width) * height * 3);
  for (int j = 0; j < height; ++j) {
    float theta = (j + 0.5f) / height * kPi;  // from straight up
    for (int i = 0; i < width; ++i) {
      float phi = (i + 0.5f) / width * 2.0f * kPi - kPi;
      float x = std::sin(theta) * std::sin(phi);
      float y = std::cos(theta);
      float z = std::sin(theta) * std::cos(phi);
      Studio(x, y, z, &pixels[(static_cast<size_t>(j) * width + i) * 3]);
    }
  }
  if (!stbi_write_hdr(argv[1], width, height, 3, pixels.data())) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
