/*
 * Switches and tints the body's paint, and swaps the visible part of a group. Choosing a paint
 * type ends in SetColor, which writes to whatever current holds, so current must be replaced
 * first. The group likewise relies on current to know which part to hide.
 */
#include "configurator/MaterialConfigurator.h"

#include "platform/core/GameObject.h"

std::string_view ToString(MatType t) {
  switch (t) {
    case MatType::satin: return "satin";
    case MatType::lesk: return "lesk";
    case MatType::mat: return "mat";
    case MatType::chrom: return "chrom";
  }
  return "";
}

void MaterialConfigurator::Start() {
  if (!materialTypes.empty()) SetMaterialType(materialTypes.front().matType);
}

void MaterialConfigurator::SetMaterialType(int index) { SetMaterialType(static_cast<MatType>(index)); }

void MaterialConfigurator::SetMaterialType(MatType type) {
  for (const ConfigMat& m : materialTypes) {
    if (m.matType != type) continue;
    // The copy shares its material with the list entry, so tints change the prepared material
    // itself.
    current = m;
    if (engine::MeshRenderer* r = meshRenderer.get()) r->SetMaterial(current.reference);
    // The new material may still carry an older tint, so the stored colour is written again.
    SetColor(_color);
    return;
  }
}

void MaterialConfigurator::SetColor(const engine::Color& color) {
  // Stored before the material check, so a colour set without a material is applied by the next
  // type change.
  _color = color;
  engine::Material* m = current.reference.get();
  if (!m) return;
  switch (current.matType) {
    case MatType::satin: m->SetColor("_OverlayColor", color); break;
    case MatType::lesk:
    case MatType::mat: m->SetColor("_Color", color); break;
    case MatType::chrom: break;
  }
}

void MaterialConfigurator::SetMatType() { SetMaterialType(matType); }

void ConfigurableGroup::LoadDefaultConfig() {
  for (const auto& s : sets)
    if (ConfigurableSet* set = s.get()) set->gameObject()->SetActive(false);
  SetNewSet(0);
  // With no sets, SetNewSet(0) returns early and leaves the old reference, which is cleared here.
  current = sets.empty() ? nullptr : sets.front().get();
}

void ConfigurableGroup::SetNewSet(int index) {
  if (index < 0 || static_cast<size_t>(index) >= sets.size()) return;
  currentIndex = index;
  SetNewSet(sets[static_cast<size_t>(index)].get());
}

void ConfigurableGroup::SetNewSet(ConfigurableSet* newSet) {
  // Hiding comes before showing, so passing the set that is already current leaves it visible.
  if (ConfigurableSet* old = current.get()) old->gameObject()->SetActive(false);
  current = newSet;
  if (newSet) newSet->gameObject()->SetActive(true);
}
