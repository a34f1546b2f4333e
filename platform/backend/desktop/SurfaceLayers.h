#pragma once
// Which compiled material draws an engine material, and the parameters of the layers the glTF
// surface materials add over the common ones (clear-coat maps, sheen, transmission, volume).
#include <functional>
#include <string>

#include "platform/render/Material.h"

namespace filament {
class MaterialInstance;
}  // namespace filament

namespace engine::desktop {

// "lit", "clearcoat", "sheen" and their cut-out twins "litmasked", "clearcoatmasked",
// "sheenmasked", "transmission", "volume" (the glTF surface family), or
// "carpaint", "glass", "unlit".
const char* FilamentMaterialName(const Material& m);
// The material shares the glTF surface's parameters (maps with their own coordinates).
bool IsSurfaceMaterial(const std::string& kind);

// Binds a texture property to a sampler parameter (a neutral texture where the property has none):
// the parameter, the property, whether it holds colour (sRGB), whether it is a normal map.
using BindMap = std::function<void(const char* param, const char* prop, bool srgb, bool normal)>;
// Sets a map's coordinate transform parameter from a property; answers its set (0 or 1).
using BindUv = std::function<float(const char* param, const char* prop)>;

// The layer parameters of a surface material: only those its kind has.
void ApplySurfaceLayers(filament::MaterialInstance& mi, const std::string& kind, const Material& m,
                        const BindMap& bindMap, const BindUv& bindUv);

}  // namespace engine::desktop
