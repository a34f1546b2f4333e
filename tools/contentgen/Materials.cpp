/*
 * Fills in MaterialDesc values for paint, glass, rubber, metal, lights and room surfaces. Each
 * function starts from a default MaterialDesc and sets only what its material needs, so a change
 * to those defaults reaches every field left alone here. ToSwatch stands apart and converts a
 * linear colour for display.
 */
#include "tools/contentgen/Materials.h"

#include <cmath>

namespace contentgen {

MaterialDesc PaintMaterial(const std::string& name, std::array<float, 3> rgb, PaintFinish finish) {
  MaterialDesc m;
  m.name = name;
  m.baseColor = {rgb[0], rgb[1], rgb[2], 1};
  m.shader = "carpaint";
  // The finish changes only the reflection parameters, not the colour.
  switch (finish) {
    case PaintFinish::Metalic:
      m.metallic = 0.65f;
      m.roughness = 0.32f;
      m.clearcoat = 1.0f;
      m.clearcoatRoughness = 0.03f;
      break;
    case PaintFinish::NonMetalic:
      m.metallic = 0.0f;
      m.roughness = 0.38f;
      m.clearcoat = 1.0f;
      m.clearcoatRoughness = 0.05f;
      break;
    // Sets no clearcoat, so both clearcoat fields keep their defaults.
    case PaintFinish::Matte:
      m.metallic = 0.2f;
      m.roughness = 0.75f;
      break;
  }
  return m;
}

MaterialDesc GlassMaterial(const std::string& name, float alpha) {
  MaterialDesc m;
  m.name = name;
  m.baseColor = {0.02f, 0.025f, 0.03f, alpha};
  m.metallic = 0.0f;
  m.roughness = 0.05f;
  // The alpha in baseColor is meant to show through, hence the blend mode.
  m.alphaMode = "BLEND";
  m.shader = "glass";
  m.doubleSided = true;
  return m;
}

MaterialDesc TyreMaterial() {
  MaterialDesc m;
  m.name = "tyre_rubber";
  m.baseColor = {0.02f, 0.02f, 0.022f, 1};
  m.roughness = 0.9f;
  return m;
}

MaterialDesc RimMaterial(const std::string& name, std::array<float, 3> rgb, float metallic, float roughness) {
  MaterialDesc m;
  m.name = name;
  m.baseColor = {rgb[0], rgb[1], rgb[2], 1};
  m.metallic = metallic;
  m.roughness = roughness;
  return m;
}

MaterialDesc TrimMaterial(const std::string& name, std::array<float, 3> rgb, float roughness) {
  MaterialDesc m;
  m.name = name;
  m.baseColor = {rgb[0], rgb[1], rgb[2], 1};
  m.roughness = roughness;
  return m;
}

MaterialDesc ChromeMaterial(const std::string& name) {
  MaterialDesc m;
  m.name = name;
  m.baseColor = {0.9f, 0.9f, 0.92f, 1};
  m.metallic = 1.0f;
  m.roughness = 0.08f;
  return m;
}

MaterialDesc LightMaterial(const std::string& name, std::array<float, 3> rgb) {
  MaterialDesc m;
  m.name = name;
  m.baseColor = {rgb[0], rgb[1], rgb[2], 1};
  // Emits the same colour as its base, so the lamp keeps its tint when lit.
  m.emissive = rgb;
  m.roughness = 0.2f;
  return m;
}

MaterialDesc Surface(const std::string& name, std::array<float, 3> rgb, float roughness, float metallic) {
  MaterialDesc m;
  m.name = name;
  m.baseColor = {rgb[0], rgb[1], rgb[2], 1};
  m.roughness = roughness;
  m.metallic = metallic;
  return m;
}

MaterialDesc Unlit(const std::string& name, std::array<float, 3> rgb) {
  MaterialDesc m;
  m.name = name;
  m.baseColor = {rgb[0], rgb[1], rgb[2], 1};
  // Names the shader explicitly and leaves roughness and metallic at their defaults.
  m.shader = "unlit";
  return m;
}

std::array<float, 3> ToSwatch(std::array<float, 3> c) {
  std::array<float, 3> out{};
  for (int i = 0; i < 3; ++i) {
    const float v = c[size_t(i)];
    // The standard sRGB curve: 0.5 gives about 0.735. The linear branch also takes zero and
    // negative input, for which the power would yield NaN.
    const float s = v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
    // Three decimals keep the values short wherever they are written out.
    out[size_t(i)] = std::round(s * 1000.0f) / 1000.0f;
  }
  return out;
}

}  // namespace contentgen
