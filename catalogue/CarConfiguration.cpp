/*
 * Puts a paint material into a car's paint slots and checks the authored paint records. Painting
 * works slot by slot on a copy of the renderer's material list, which is then stored back. The
 * check runs each of its tests to the end instead of stopping at the first failure, and they all
 * clear one shared flag, so a single run logs every kind of problem. Its two colour tests work on
 * one flat list gathered from all materials.
 */
#include "catalogue/CarConfiguration.h"

#include <algorithm>
#include <array>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace Client {

namespace Log = engine::Log;
using Models::TC_ColorHuman;

std::string_view ToString(CarMaterialType type) {
  switch (type) {
    case CarMaterialType::none: return "none";
    case CarMaterialType::Matte: return "Matte";
    case CarMaterialType::Metalic: return "Metalic";
    case CarMaterialType::NonMetalic: return "NonMetalic";
  }
  // Reached only by a value outside the four enumerators.
  return "?";
}

void ApplyMaterial(const CarReferences& references, const std::shared_ptr<engine::Material>& material) {
  for (const RendererReference& slot : references.Renderers) {
    engine::MeshRenderer* renderer = slot.Renderer.get();
    if (!renderer) {
      Log::Warningf("[CFG] paint slot {} has no renderer", slot.Index);
      continue;
    }
    // Read afresh for each slot: when two slots name the same renderer, the second starts from the
    // list the first one stored and keeps its change.
    std::vector<std::shared_ptr<engine::Material>> shared = renderer->sharedMaterials();
    // With three materials, indices 0 to 2 pass, while -1 and 3 are skipped.
    if (slot.Index < 0 || static_cast<size_t>(slot.Index) >= shared.size()) {
      Log::Warningf("[CFG] paint slot {} is outside the {} materials of {}", slot.Index, shared.size(),
                    renderer->gameObject() ? renderer->gameObject()->name : std::string("?"));
      continue;
    }
    shared[static_cast<size_t>(slot.Index)] = material;
    renderer->SetSharedMaterials(std::move(shared));
  }
}

namespace {
// An enum with a fixed underlying type can hold any int32_t, so the range is tested on the number
// before it is used as an array index.
bool Known(TC_ColorHuman c) {
  const auto v = static_cast<int32_t>(c);
  return v >= 0 && v < Models::kColorCount;
}

std::string ColorName(TC_ColorHuman c) {
  if (Known(c)) return std::string(Models::ToString(c));
  return std::to_string(static_cast<int32_t>(c));
}
}  // namespace

bool CarConfiguration::ValidateData() const {
  bool valid = true;

  // Colours held by more than one material (or twice by one), every occurrence named.
  std::vector<TC_ColorHuman> all;
  for (const CarMaterial& m : Materials) all.insert(all.end(), m.Colors.begin(), m.Colors.end());
  std::vector<TC_ColorHuman> repeated;
  for (TC_ColorHuman c : all) {
    // Counting over the whole list keeps each occurrence: colours {1, 4} and {4} give 1, 4, 4, so
    // 4 is logged twice.
    if (std::count(all.begin(), all.end(), c) > 1) repeated.push_back(c);
  }
  if (!repeated.empty()) {
    valid = false;
    Log::Error("<b>Error:</b> duplicity:");
    for (TC_ColorHuman c : repeated) Log::Error(ColorName(c));
  }

  // Stock colours no material stands for, in value order.
  std::array<bool, Models::kColorCount> held{};
  for (TC_ColorHuman c : all) {
    if (Known(c)) held[static_cast<size_t>(c)] = true;
  }
  if (std::find(held.begin(), held.end(), false) != held.end()) {
    valid = false;
    Log::Error("<b>Error:</b> missing colors:");
    for (int v = 0; v < Models::kColorCount; ++v) {
      if (!held[static_cast<size_t>(v)]) Log::Error(ColorName(static_cast<TC_ColorHuman>(v)));
    }
  }

  // Logged once, however many materials are null.
  if (std::any_of(Materials.begin(), Materials.end(), [](const CarMaterial& m) { return !m.Material; })) {
    valid = false;
    Log::Error("Error: material is null");
  }

  // The same material offered more than once: one line per offer. Missing materials form a group
  // of their own.
  std::vector<const engine::Material*> seen;
  for (const CarMaterial& m : Materials) {
    const engine::Material* key = m.Material.get();
    // Materials are compared by pointer, so two separate objects with equal names are not repeats.
    // For A, B, A the first A logs two lines and the later A is skipped here.
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
    seen.push_back(key);
    const auto members = std::count_if(Materials.begin(), Materials.end(),
                                       [key](const CarMaterial& o) { return o.Material.get() == key; });
    if (members < 2) continue;
    valid = false;
    for (long i = 0; i < members; ++i) Log::Error("Duplicit material: " + (key ? key->name : std::string("null")));
  }

  for (const CarMaterial& m : Materials) {
    if (m.Type == CarMaterialType::none) {
      valid = false;
      Log::Error("Error: no type set!");
    }
  }
  for (const CarMaterial& m : Materials) {
    if (m.HumanName.empty()) {
      valid = false;
      Log::Error("Error: no name");
    }
  }

  // Logged whatever the result, so it marks the end of the check and not its success.
  Log::Info("---- done ----");
  return valid;
}

}  // namespace Client
