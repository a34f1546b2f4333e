/*
 * Materials keep their properties in a list searched linearly by name. Property setters go through
 * Slot, which finds or adds an entry, while getters go through Find and fall back to a default
 * when the name is absent. Every mutator raises both the material's version and SceneEpoch, even
 * when the new value equals the old one, so a new setter must do the same.
 */
#include "platform/render/Material.h"
#include "platform/core/SceneEpoch.h"

namespace engine {

Material::Material(std::string shaderName) : shader_(std::move(shaderName)) { name = "Material"; }

void Material::SetShader(std::string shaderName) {
  shader_ = std::move(shaderName);
  ++version_;
  SceneEpoch::Bump();
}

const MaterialProperty* Material::Find(std::string_view n) const {
  for (const auto& p : properties_)
    if (p.name == n) return &p;
  return nullptr;
}

// Finds or adds the entry and retags it, leaving its other fields alone: SetFloat on a texture
// property changes the type but keeps the texture and tiling. The reference points into
// properties_, so it must be used before another property is added, which may reallocate the
// vector.
MaterialProperty& Material::Slot(std::string_view n, MaterialProperty::Type type) {
  ++version_;
  SceneEpoch::Bump();
  for (auto& p : properties_)
    if (p.name == n) {
      p.type = type;
      return p;
    }
  MaterialProperty& p = properties_.emplace_back();
  p.name = std::string(n);
  p.type = type;
  return p;
}

void Material::SetColor(std::string_view n, const Color& c) {
  Slot(n, MaterialProperty::Type::Color).value = {c.r, c.g, c.b, c.a};
}

Color Material::GetColor(std::string_view n) const {
  const MaterialProperty* p = Find(n);
  // White is the neutral factor when a colour multiplies a texture, whereas the numeric getters
  // fall back to zero.
  if (!p) return Color::white();
  return {p->value.x, p->value.y, p->value.z, p->value.w};
}

void Material::SetFloat(std::string_view n, float v) { Slot(n, MaterialProperty::Type::Float).value = {v, 0, 0, 0}; }

float Material::GetFloat(std::string_view n) const {
  const MaterialProperty* p = Find(n);
  return p ? p->value.x : 0.0f;
}

void Material::SetInt(std::string_view n, int v) {
  // Numbers share the float vector, so integers are exact only up to 16777216 in magnitude.
  Slot(n, MaterialProperty::Type::Int).value = {static_cast<float>(v), 0, 0, 0};
}

int Material::GetInt(std::string_view n) const {
  const MaterialProperty* p = Find(n);
  return p ? static_cast<int>(p->value.x) : 0;
}

void Material::SetVector(std::string_view n, const Vector4& v) { Slot(n, MaterialProperty::Type::Vector).value = v; }

Vector4 Material::GetVector(std::string_view n) const {
  const MaterialProperty* p = Find(n);
  return p ? p->value : Vector4{};
}

void Material::SetTexture(std::string_view n, std::shared_ptr<Texture> t) {
  Slot(n, MaterialProperty::Type::Texture).texture = std::move(t);
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view n) const {
  const MaterialProperty* p = Find(n);
  return p ? p->texture : nullptr;
}

void Material::SetTextureScale(std::string_view n, Vector2 s) {
  const MaterialProperty* existing = Find(n);
  // Passing the existing type on stops Slot from retagging the property. An absent name is added
  // as a Texture property with no texture, after which HasProperty answers true for it.
  MaterialProperty& p = Slot(n, existing ? existing->type : MaterialProperty::Type::Texture);
  p.scale = s;
}

void Material::SetTextureOffset(std::string_view n, Vector2 o) {
  const MaterialProperty* existing = Find(n);
  MaterialProperty& p = Slot(n, existing ? existing->type : MaterialProperty::Type::Texture);
  p.offset = o;
}

void Material::SetTextureRotation(std::string_view n, float radians) {
  const MaterialProperty* existing = Find(n);
  Slot(n, existing ? existing->type : MaterialProperty::Type::Texture).rotation = radians;
}

void Material::SetTextureUVSet(std::string_view n, int set) {
  const MaterialProperty* existing = Find(n);
  // Values other than 1 select the first set, so 2 becomes 0.
  Slot(n, existing ? existing->type : MaterialProperty::Type::Texture).uvSet = set == 1 ? 1 : 0;
}

void Material::SetTextureSampling(std::string_view n, const TextureSampling& sampling) {
  const MaterialProperty* existing = Find(n);
  MaterialProperty& p = Slot(n, existing ? existing->type : MaterialProperty::Type::Texture);
  p.hasSampling = true;
  p.sampling = sampling;
}

Vector2 Material::GetTextureScale(std::string_view n) const {
  const MaterialProperty* p = Find(n);
  return p ? p->scale : Vector2{1, 1};
}

Vector2 Material::GetTextureOffset(std::string_view n) const {
  const MaterialProperty* p = Find(n);
  return p ? p->offset : Vector2{};
}

void Material::SetRenderQueue(int q) {
  renderQueue_ = q;
  ++version_;
  SceneEpoch::Bump();
}

void Material::SetAlphaMode(AlphaMode m) {
  alphaMode_ = m;
  ++version_;
  SceneEpoch::Bump();
}

void Material::SetDoubleSided(bool on) {
  doubleSided_ = on;
  ++version_;
  SceneEpoch::Bump();
}

void Material::CopyPropertiesFrom(const Material& other) {
  // Copying from itself changes nothing, so the version is not raised.
  if (&other == this) return;
  shader_ = other.shader_;
  properties_ = other.properties_;
  renderQueue_ = other.renderQueue_;
  alphaMode_ = other.alphaMode_;
  doubleSided_ = other.doubleSided_;
  ++version_;
  SceneEpoch::Bump();
}

std::shared_ptr<Material> Material::Copy() const {
  auto m = std::make_shared<Material>(shader_);
  // The property list is duplicated but the textures stay shared through their pointers. The name
  // is copied separately because CopyPropertiesFrom leaves it out.
  m->CopyPropertiesFrom(*this);
  m->name = name;
  return m;
}

}  // namespace engine
