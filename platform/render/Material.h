#pragma once
// Materials: a shader name and named properties (colours, floats, ints, vectors, textures) plus a
// render queue. Every change bumps the version, so a renderer mirrors a material only when it moved.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Math.h"
#include "platform/render/Texture.h"

namespace engine {

// Shader names the renderer knows; anything else draws with the standard lit shader.
namespace Shaders {
inline constexpr const char* kStandard = "standard";  // lit, physically based
inline constexpr const char* kCarPaint = "carpaint";  // lit with clear coat
inline constexpr const char* kGlass = "glass";        // transparent, alpha from _Color
inline constexpr const char* kUnlit = "unlit";        // colour times _MainTex, no lighting
}  // namespace Shaders

// Property names shared by the content reader, the application and the renderer.
namespace MaterialProps {
inline constexpr const char* kColor = "_Color";                // base colour (linear RGBA)
inline constexpr const char* kMainTex = "_MainTex";            // base colour texture
inline constexpr const char* kOverlayColor = "_OverlayColor";  // satin overlay tint
inline constexpr const char* kMetallic = "_Metallic";
inline constexpr const char* kRoughness = "_Roughness";
inline constexpr const char* kMetallicRoughnessMap = "_MetallicGlossMap";
inline constexpr const char* kNormalMap = "_BumpMap";
inline constexpr const char* kNormalScale = "_BumpScale";
inline constexpr const char* kOcclusionMap = "_OcclusionMap";
inline constexpr const char* kOcclusionStrength = "_OcclusionStrength";
inline constexpr const char* kEmissionColor = "_EmissionColor";  // linear RGB, a unused
inline constexpr const char* kEmissionMap = "_EmissionMap";
inline constexpr const char* kClearCoat = "_ClearCoat";
inline constexpr const char* kClearCoatRoughness = "_ClearCoatRoughness";
// Clear-coat maps: strength in red, roughness in green, the coat's own normal map and its scale.
inline constexpr const char* kClearCoatMap = "_ClearCoatMap";
inline constexpr const char* kClearCoatRoughnessMap = "_ClearCoatRoughnessMap";
inline constexpr const char* kClearCoatNormalMap = "_ClearCoatNormalMap";
inline constexpr const char* kClearCoatNormalScale = "_ClearCoatNormalScale";
// Sheen (cloth, velvet): a linear RGB colour with its map (rgb), a roughness with its map (alpha).
inline constexpr const char* kSheenColor = "_SheenColor";
inline constexpr const char* kSheenColorMap = "_SheenColorMap";
inline constexpr const char* kSheenRoughness = "_SheenRoughness";
inline constexpr const char* kSheenRoughnessMap = "_SheenRoughnessMap";
// Light through the surface (glass): its share with its map (red), the index of refraction, and
// for solids their thickness with its map (green) and the colour white light takes on after
// travelling the attenuation distance inside.
inline constexpr const char* kTransmission = "_Transmission";
inline constexpr const char* kTransmissionMap = "_TransmissionMap";
inline constexpr const char* kIor = "_IOR";
inline constexpr const char* kThickness = "_Thickness";
inline constexpr const char* kThicknessMap = "_ThicknessMap";
inline constexpr const char* kAttenuationColor = "_AttenuationColor";
inline constexpr const char* kAttenuationDistance = "_AttenuationDistance";
inline constexpr const char* kCutoff = "_Cutoff";  // alpha-mask threshold
inline constexpr const char* kZWrite = "_ZWrite";  // int: 1 writes depth
inline constexpr const char* kCull = "_Cull";      // int: 0 off (double sided), 2 back
inline constexpr const char* kScreenW = "_ScreenW";
inline constexpr const char* kScreenH = "_ScreenH";
}  // namespace MaterialProps

namespace RenderQueue {
inline constexpr int kBackground = 1000;
inline constexpr int kGeometry = 2000;
inline constexpr int kAlphaTest = 2450;
inline constexpr int kTransparent = 3000;
inline constexpr int kOverlay = 4000;
}  // namespace RenderQueue

enum class AlphaMode { Opaque = 0, Mask = 1, Blend = 2 };

// How one material slot samples its texture, when it says so itself: a texture shared by slots
// that sample it differently keeps one upload.
struct TextureSampling {
  enum class Mip : uint8_t { None, Nearest, Linear };
  TextureWrapMode wrapU = TextureWrapMode::Repeat;
  TextureWrapMode wrapV = TextureWrapMode::Repeat;
  bool magNearest = false;  // magnification picks the nearest texel
  bool minNearest = false;  // minification picks the nearest texel within a level
  Mip mip = Mip::Linear;    // how levels are chosen and blended
};

struct MaterialProperty {
  enum class Type { Color, Float, Int, Vector, Texture };
  std::string name;
  Type type = Type::Float;
  Vector4 value;  // colour (r, g, b, a), vector, or the number in x
  std::shared_ptr<Texture> texture;
  Vector2 scale{1, 1};  // texture tiling
  Vector2 offset;       // texture offset
  float rotation = 0;   // texture coordinates turned by this many radians after scaling
  int uvSet = 0;        // 0: the first texture coordinates, 1: the second
  bool hasSampling = false;
  TextureSampling sampling;  // used instead of the texture's own settings when hasSampling
};

class Material : public Asset {
 public:
  explicit Material(std::string shaderName = Shaders::kStandard);
  const char* AssetType() const override { return "Material"; }

  const std::string& shader() const { return shader_; }
  void SetShader(std::string shaderName);

  // _Color and _MainTex.
  Color color() const { return GetColor(MaterialProps::kColor); }
  void SetColor(const Color& c) { SetColor(MaterialProps::kColor, c); }
  std::shared_ptr<Texture> mainTexture() const { return GetTexture(MaterialProps::kMainTex); }
  void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture(MaterialProps::kMainTex, std::move(t)); }

  bool HasProperty(std::string_view name) const { return Find(name) != nullptr; }
  // Setting a property adds it when absent; getters answer zero / white / null when absent.
  void SetColor(std::string_view name, const Color& c);
  Color GetColor(std::string_view name) const;
  void SetFloat(std::string_view name, float v);
  float GetFloat(std::string_view name) const;
  void SetInt(std::string_view name, int v);
  int GetInt(std::string_view name) const;
  void SetVector(std::string_view name, const Vector4& v);
  Vector4 GetVector(std::string_view name) const;
  void SetTexture(std::string_view name, std::shared_ptr<Texture> t);
  std::shared_ptr<Texture> GetTexture(std::string_view name) const;
  void SetTextureScale(std::string_view name, Vector2 s);
  void SetTextureOffset(std::string_view name, Vector2 o);
  Vector2 GetTextureScale(std::string_view name) const;
  Vector2 GetTextureOffset(std::string_view name) const;
  void SetTextureRotation(std::string_view name, float radians);
  void SetTextureUVSet(std::string_view name, int set);
  void SetTextureSampling(std::string_view name, const TextureSampling& sampling);
  // The property of that name, or nullptr.
  const MaterialProperty* GetProperty(std::string_view name) const { return Find(name); }
  const std::vector<MaterialProperty>& properties() const { return properties_; }

  int renderQueue() const { return renderQueue_; }
  void SetRenderQueue(int q);
  AlphaMode alphaMode() const { return alphaMode_; }
  void SetAlphaMode(AlphaMode m);
  bool doubleSided() const { return doubleSided_; }
  void SetDoubleSided(bool on);

  // Every property and setting of another material (keeps this one's name).
  void CopyPropertiesFrom(const Material& other);
  // A copy with its own properties: the instance material of a renderer.
  std::shared_ptr<Material> Copy() const;

  uint64_t version() const { return version_; }

 private:
  const MaterialProperty* Find(std::string_view name) const;
  MaterialProperty& Slot(std::string_view name, MaterialProperty::Type type);

  std::string shader_;
  std::vector<MaterialProperty> properties_;
  int renderQueue_ = RenderQueue::kGeometry;
  AlphaMode alphaMode_ = AlphaMode::Opaque;
  bool doubleSided_ = false;
  uint64_t version_ = 1;
};

}  // namespace engine
