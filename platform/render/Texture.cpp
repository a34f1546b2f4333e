/*
 * Holds image pixels in memory and decodes, edits and fills them from the rendered frame. Encoded
 * bytes go through DecodeImage into SetPixelData, which Resize also uses, so size and buffer
 * change together. Code that indexes pixels_ relies on that buffer holding exactly width * height
 * * 4 bytes, with row 0 at the top. Render targets keep only a size and settings here, no pixels.
 * Changes are announced through the version and SceneEpoch, except single-pixel writes, which wait
 * for Apply.
 */
#include "platform/render/Texture.h"
#include "platform/core/SceneEpoch.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Log.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#if defined(__clang__)
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#endif
#endif
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
// The decoder rejects an image wider or taller than this. At the limit, RGBA output takes 16384 *
// 16384 * 4 bytes, which is 1 GiB.
#define STBI_MAX_DIMENSIONS 16384
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {

Texture2D::Texture2D(int w, int h, bool mipChain) : mipmaps_(mipChain) { Resize(w, h); }

bool DecodeImage(const uint8_t* bytes, size_t size, int& width, int& height, std::vector<uint8_t>& rgba) {
  // The decoder takes its length as an int, so a larger size must be refused before the cast
  // below.
  if (!bytes || size == 0 || size > static_cast<size_t>(INT32_MAX)) return false;
  int w = 0, h = 0, channels = 0;
  // The final 4 asks for RGBA whatever the file holds; channels receives the file's own count and
  // is not used.
  stbi_uc* data = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &channels, 4);
  if (!data) return false;
  if (w <= 0 || h <= 0) {
    stbi_image_free(data);
    return false;
  }
  // The outputs are written only from here on, so a failed decode leaves the caller's values
  // alone.
  rgba.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(data);
  width = w;
  height = h;
  return true;
}

bool Texture2D::LoadImage(const uint8_t* bytes, size_t size) {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  // Decoding into locals keeps the texture's size and pixels intact on failure.
  if (!DecodeImage(bytes, size, w, h, rgba)) return false;
  SetPixelData(w, h, std::move(rgba));
  return true;
}

void Texture2D::SetPixelData(int w, int h, std::vector<uint8_t> rgba) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  // Makes the buffer fit the size: missing bytes become zero and surplus ones are cut. A 2 by 2
  // texture always ends with 16 bytes, which the pixel accessors depend on.
  rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  width_ = w;
  height_ = h;
  pixels_ = std::move(rgba);
  ++version_;
  SceneEpoch::Bump();
}

void Texture2D::Resize(int w, int h) {
  SetPixelData(w, h,
               std::vector<uint8_t>(static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0)) * 4, 0));
}

Color32 Texture2D::GetPixel32(int x, int y) const {
  if (width_ == 0 || height_ == 0) return {0, 0, 0, 0};
  // Reads outside the image take the nearest edge pixel, so x = -3 reads column 0. The empty case
  // had to return earlier, since clamp needs a non-negative upper bound.
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
  return {p[0], p[1], p[2], p[3]};
}

void Texture2D::SetPixel32(int x, int y, Color32 c) {
  // Unlike reads, writes outside the image are dropped. The version stays put, so a batch of edits
  // must end with Apply.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = c.a;
}

void Texture2D::Fill(Color32 c) {
  for (size_t i = 0; i + 3 < pixels_.size(); i += 4) {
    pixels_[i] = c.r;
    pixels_[i + 1] = c.g;
    pixels_[i + 2] = c.b;
    pixels_[i + 3] = c.a;
  }
  ++version_;
  SceneEpoch::Bump();
}

bool Texture2D::ReadPixels(const Rect& source, int destX, int destY) {
  if (!FrameReadback::read) return false;
  // The casts drop fractions: a width of 10.9 reads 10 columns.
  int sw = static_cast<int>(source.width), sh = static_cast<int>(source.height);
  if (sw <= 0 || sh <= 0) return false;
  std::vector<uint8_t> frame;
  if (!FrameReadback::read(static_cast<int>(source.x), static_cast<int>(source.y), sw, sh, frame)) return false;
  // A short buffer is refused before any pixel is copied, as the loop indexes all sw * sh pixels.
  if (frame.size() < static_cast<size_t>(sw) * static_cast<size_t>(sh) * 4) return false;
  // Rows arrive top-down; destY counts from this texture's bottom edge like the source rectangle.
  for (int row = 0; row < sh; ++row) {
    // Flips twice, from frame row to height above the bottom, then to texture row. With height_ 4,
    // sh 2 and destY 0, row 0 goes to texture row 2 and row 1 to row 3, the bottom one.
    int ty = height_ - 1 - (destY + (sh - 1 - row));
    // Rows and columns that fall outside the texture are skipped, so a partly overlapping
    // rectangle is clipped.
    if (ty < 0 || ty >= height_) continue;
    for (int col = 0; col < sw; ++col) {
      int tx = destX + col;
      if (tx < 0 || tx >= width_) continue;
      std::memcpy(&pixels_[(static_cast<size_t>(ty) * static_cast<size_t>(width_) + static_cast<size_t>(tx)) * 4],
                  &frame[(static_cast<size_t>(row) * static_cast<size_t>(sw) + static_cast<size_t>(col)) * 4], 4);
    }
  }
  ++version_;
  SceneEpoch::Bump();
  return true;
}

RenderTexture::RenderTexture(int w, int h, int depthBits, RenderTextureFormat fmt) : depth_(depthBits), format_(fmt) {
  // A render target is at least 1 by 1, unlike a Texture2D, which may be empty.
  width_ = std::max(w, 1);
  height_ = std::max(h, 1);
}

void RenderTexture::SetAntiAliasing(int samples) {
  antiAliasing_ = std::max(samples, 1);
  ++version_;
  SceneEpoch::Bump();
}

void RenderTexture::SetSize(int w, int h) {
  width_ = std::max(w, 1);
  height_ = std::max(h, 1);
  ++version_;
  SceneEpoch::Bump();
}

}  // namespace engine
