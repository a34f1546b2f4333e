#pragma once
// The material palette of the generated content: car paint, glass, tyres, trim, and the surfaces
// of the showrooms.
#include <array>
#include <string>

#include "tools/contentgen/Bundle.h"
#include "tools/contentgen/Vocabulary.h"

namespace contentgen {

// Finishes of a paint job, as the car configuration records them.
enum class PaintFinish { Matte = 1, Metalic = 2, NonMetalic = 3 };

MaterialDesc PaintMaterial(const std::string& name, std::array<float, 3> rgb, PaintFinish finish);
MaterialDesc GlassMaterial(const std::string& name, float alpha);
MaterialDesc TyreMaterial();
MaterialDesc RimMaterial(const std::string& name, std::array<float, 3> rgb, float metallic, float roughness);
MaterialDesc TrimMaterial(const std::string& name, std::array<float, 3> rgb, float roughness);
MaterialDesc ChromeMaterial(const std::string& name);
MaterialDesc LightMaterial(const std::string& name, std::array<float, 3> rgb);
MaterialDesc Surface(const std::string& name, std::array<float, 3> rgb, float roughness, float metallic = 0.0f);
MaterialDesc Unlit(const std::string& name, std::array<float, 3> rgb);

// sRGB swatch colour (0..1) of a linear paint colour, for buttons in the interface.
std::array<float, 3> ToSwatch(std::array<float, 3> linear);

}  // namespace contentgen
