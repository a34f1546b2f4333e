#pragma once
// Resources embedded in the library at build time: the compiled materials ("material_lit",
// "material_carpaint", "material_glass", "material_unlit") and the studio environment
// ("ibl_studio", "skybox_studio", KTX cube maps).
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace engine::desktop {

struct BlobView {
  const uint8_t* data = nullptr;
  size_t size = 0;
  explicit operator bool() const { return data != nullptr && size > 0; }
};

// The named blob, or an empty view.
BlobView FindBlob(std::string_view name);

// Folder of the bundled fonts (DejaVuSans.ttf, DejaVuSans-Bold.ttf).
const char* FontFolder();

}  // namespace engine::desktop
