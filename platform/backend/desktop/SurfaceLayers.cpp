/*
 * Picks the name of the compiled material that draws an engine material, then sets the parameters
 * which that kind has beyond the common ones. FilamentMaterialName decides from the shader first,
 * then from transmission, blending, sheen and clear-coat maps, and ApplySurfaceLayers branches on
 * the same strings. The names must therefore match in both: a new kind with layers needs a branch
 * in each, and an entry in IsSurfaceMaterial if it belongs to the surface family.
 */
#include "platform/backend/desktop/SurfaceLayers.h"

#include <algorithm>
#include <cmath>

#include <filament/MaterialInstance.h>
#include <math/vec2.h>
#include <math/vec3.h>

namespace engine::desktop {

namespace fm = filament::math;

namespace {

float FloatOr(const Material& m, const char* prop, float fallback) {
  return m.HasProperty(prop) ? m.GetFloat(prop) : fallback;
}

bool HasMap(const Material& m, const char* prop) { return m.GetTexture(prop) != nullptr; }

// Beer-Lambert absorption per unit length: white light takes on the colour after the distance.
fm::float3 Absorption(const Material& m) {
  if (!m.HasProperty(MaterialProps::kAttenuationDistance)) return {0, 0, 0};
  const float distance = m.GetFloat(MaterialProps::kAttenuationDistance);
  const Color c =
      m.HasProperty(MaterialProps::kAttenuationColor) ? m.GetColor(MaterialProps::kAttenuationColor) : Color::white();
  // The negated comparison rejects NaN along with zero and negative distances, which would make
  // the division below meaningless.
  if (!(distance > 0) || !std::isfinite(distance)) return {0, 0, 0};
  // A channel of 0.5 at distance 2 gives 0.693 / 2 = 0.347 per unit, so half the light is left
  // after 2 units. The lower clamp keeps the logarithm of a black channel finite, the upper one
  // keeps absorption from going negative.
  auto channel = [&](float v) { return -std::log(std::clamp(v, 1e-4f, 1.0f)) / distance; };
  return {channel(c.r), channel(c.g), channel(c.b)};
}

}  // namespace

const char* FilamentMaterialName(const Material& m) {
  const std::string& s = m.shader();
  // The first match wins, so a named shader is used whatever the layer properties say.
  if (s == Shaders::kCarPaint) return "carpaint";
  if (s == Shaders::kGlass) return "glass";
  if (s == Shaders::kUnlit) return "unlit";
  // Transmission carries the light through the surface itself: no blending needed.
  if (FloatOr(m, MaterialProps::kTransmission, 0.0f) > 0.0f)
    return FloatOr(m, MaterialProps::kThickness, 0.0f) > 0.0f ? "volume" : "transmission";
  // A transparent render queue is enough on its own, even when the alpha mode is not Blend.
  if (m.alphaMode() == AlphaMode::Blend || m.renderQueue() >= RenderQueue::kTransparent) return "glass";
  // Cut-out surfaces have every layer the opaque ones have, each in a masked twin.
  const bool masked = m.alphaMode() == AlphaMode::Mask;
  // Black sheen adds nothing and falls through to the clear-coat test. Visible sheen wins over
  // clear-coat maps, which are then not bound.
  if (m.HasProperty(MaterialProps::kSheenColor)) {
    const Color c = m.GetColor(MaterialProps::kSheenColor);
    if (c.r > 0 || c.g > 0 || c.b > 0) return masked ? "sheenmasked" : "sheen";
  }
  // The maps cost three more samples a pixel: only surfaces that have one pay for them.
  using namespace MaterialProps;
  if (HasMap(m, kClearCoatMap) || HasMap(m, kClearCoatRoughnessMap) || HasMap(m, kClearCoatNormalMap))
    return masked ? "clearcoatmasked" : "clearcoat";
  return masked ? "litmasked" : "lit";
}

bool IsSurfaceMaterial(const std::string& kind) {
  return kind == "lit" || kind == "litmasked" || kind == "clearcoat" || kind == "clearcoatmasked" ||
         kind == "sheen" || kind == "sheenmasked" || kind == "transmission" || kind == "volume";
}

void ApplySurfaceLayers(filament::MaterialInstance& mi, const std::string& kind, const Material& m,
                        const BindMap& bindMap, const BindUv& bindUv) {
  using namespace MaterialProps;
  // Every map of a layer keeps its own coordinates, as the file gives them.
  if (kind == "clearcoat" || kind == "clearcoatmasked") {
    // Each bindUv call does two jobs: it sets the map's coordinate transform and returns its
    // coordinate set, packed here into one vector.
    mi.setParameter("clearCoatUvSets",
                    fm::float3{bindUv("clearCoatUv", kClearCoatMap), bindUv("clearCoatRoughnessUv", kClearCoatRoughnessMap),
                               bindUv("clearCoatNormalUv", kClearCoatNormalMap)});
    bindMap("clearCoatMap", kClearCoatMap, false, false);
    bindMap("clearCoatRoughnessMap", kClearCoatRoughnessMap, false, false);
    bindMap("clearCoatNormalMap", kClearCoatNormalMap, false, true);
    mi.setParameter("clearCoatNormalScale", FloatOr(m, kClearCoatNormalScale, 1.0f));
  }
  if (kind == "litmasked" || kind == "clearcoatmasked" || kind == "sheenmasked")
    mi.setMaskThreshold(std::clamp(FloatOr(m, kCutoff, 0.5f), 0.0f, 1.0f));
  if (kind == "sheen" || kind == "sheenmasked") {
    const Color c = m.HasProperty(kSheenColor) ? m.GetColor(kSheenColor) : Color::black();
    mi.setParameter("sheenColor", fm::float3{c.r, c.g, c.b});
    mi.setParameter("sheenRoughness", std::clamp(FloatOr(m, kSheenRoughness, 0.0f), 0.0f, 1.0f));
    mi.setParameter("sheenUvSets", fm::float2{bindUv("sheenColorUv", kSheenColorMap),
                                              bindUv("sheenRoughnessUv", kSheenRoughnessMap)});
    // The sheen colour is the one map here read as sRGB; the others hold plain data.
    bindMap("sheenColorMap", kSheenColorMap, true, false);
    bindMap("sheenRoughnessMap", kSheenRoughnessMap, false, false);
  }
  if (kind == "transmission" || kind == "volume") {
    mi.setParameter("transmission", std::clamp(FloatOr(m, kTransmission, 0.0f), 0.0f, 1.0f));
    // Indices below 1 are raised to 1, and a missing one counts as 1.5.
    mi.setParameter("ior", std::max(1.0f, FloatOr(m, kIor, 1.5f)));
    mi.setParameter("absorption", Absorption(m));
    // Solid glass reads its thickness map with coordinates of its own; thin walls have none.
    mi.setParameter("transmissionUvSets",
                    fm::float2{bindUv("transmissionUv", kTransmissionMap),
                               kind == "volume" ? bindUv("thicknessUv", kThicknessMap) : 0.0f});
    bindMap("transmissionMap", kTransmissionMap, false, false);
  }
  if (kind == "volume") {
    mi.setParameter("thickness", std::max(0.0f, FloatOr(m, kThickness, 0.0f)));
    bindMap("thicknessMap", kThicknessMap, false, false);
  }
}

}  // namespace engine::desktop
