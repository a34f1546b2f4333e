#pragma once
// Generated pictures: car photos and thumbnails, 360-degree interior panoramas, and the textures
// of the showrooms. All are drawn procedurally, so the same inputs give the same bytes.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace contentgen {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // 8-bit sRGB, rows top to bottom
  Image(int w, int h) : width(w), height(h), rgb(size_t(w) * size_t(h) * 3, 0) {}
  void Set(int x, int y, std::array<float, 3> c);
  std::array<float, 3> Get(int x, int y) const;
};

std::vector<uint8_t> EncodePng(const Image& image);
std::vector<uint8_t> EncodeJpeg(const Image& image, int quality);

struct CarPicture {
  std::array<float, 3> paint;  // sRGB 0..1
  float length, height;        // proportions of the silhouette
  int view;                    // 0 side, 1 front three-quarter, 2 rear three-quarter, 3 detail
  uint64_t seed;
};
Image DrawCarPhoto(const CarPicture& picture, int width, int height);
Image Downscale(const Image& image, int width, int height);

// Equirectangular interior of a car (width = 2 × height).
Image DrawPanorama(std::array<float, 3> trim, uint64_t seed, int width, int height);

// Seamless square textures for showroom floors.
enum class FloorPattern { Concrete, Wood, Marble, Studio };
Image DrawFloorTexture(FloorPattern pattern, int size, uint64_t seed);

}  // namespace contentgen
