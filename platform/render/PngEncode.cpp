/*
 * Encodes a texture's RGBA bytes as a PNG in memory through stb_image_write, compiled privately
 * into this source file. EncodePNG checks the size, drops alpha if asked, and collects the output
 * through Append.
 */
#include "platform/render/PngEncode.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {

namespace {
// Adds to the end instead of assigning, so output delivered in several pieces would stay whole.
void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

std::vector<uint8_t> EncodePNG(const Texture2D& texture, bool withAlpha) {
  std::vector<uint8_t> out;
  const int w = texture.width(), h = texture.height();
  const std::vector<uint8_t>& rgba = texture.pixels();
  // An empty result means the texture has no area or too few bytes; widening before multiplying
  // avoids int overflow.
  if (w <= 0 || h <= 0 || rgba.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 4) return out;
  if (withAlpha) {
    stbi_write_png_to_func(Append, &out, w, h, 4, rgba.data(), w * 4);
    return out;
  }
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
  // Source steps by 4 and target by 3, so the second pixel goes from bytes 4..6 to 3..5.
  for (size_t i = 0, j = 0; j < rgb.size(); i += 4, j += 3) {
    rgb[j] = rgba[i];
    rgb[j + 1] = rgba[i + 1];
    rgb[j + 2] = rgba[i + 2];
  }
  stbi_write_png_to_func(Append, &out, w, h, 3, rgb.data(), w * 3);
  return out;
}

}  // namespace engine
