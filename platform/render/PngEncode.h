#pragma once
// PNG encoding of a texture's pixels, for pictures the application hands to the desktop.
#include <cstdint>
#include <vector>

#include "platform/render/Texture.h"

namespace engine {

// The texture as a PNG file's bytes: RGB when `withAlpha` is false (the alpha channel dropped),
// else RGBA. Empty for an empty texture.
std::vector<uint8_t> EncodePNG(const Texture2D& texture, bool withAlpha = false);

}  // namespace engine
