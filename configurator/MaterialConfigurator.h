#pragma once
// The configurable car's paint: prepared paint types (satin, gloss, matte, chrome) tinted with any
// colour, and groups of alternative parts of which exactly one is shown.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/math/Math.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

enum class MatType : int32_t { satin = 0, lesk = 1, mat = 2, chrom = 3 };
std::string_view ToString(MatType t);

// One prepared paint type.
class ConfigMat {
 public:
  MatType matType = MatType::satin;
  std::shared_ptr<engine::Material> reference;

  template <typename F>
  void VisitFields(F& f) {
    f("matType", matType)("reference", reference);
  }
};

class MaterialConfigurator : public engine::Component {
  ENGINE_COMPONENT(MaterialConfigurator)
 public:
  ConfigMat current;                 // the paint type in use; none while its material is unset
  engine::Color _color{0, 0, 0, 0};  // the last colour set; survives paint-type changes
  std::vector<ConfigMat> materialTypes;
  engine::Ref<engine::MeshRenderer> meshRenderer;  // the body
  MatType matType = MatType::satin;                // applied by SetMatType()

  // The first paint type of the list.
  void Start() override;

  void SetMaterialType(int index);
  // The first entry of that type becomes current, its material goes on the body and the colour is
  // applied again. A type missing from the list is ignored.
  void SetMaterialType(MatType type);
  // Stores the colour and writes it into the current paint type's prepared material: satin through
  // "_OverlayColor", gloss and matte through "_Color"; chrome keeps its own colour.
  void SetColor(const engine::Color& color);
  void SetMatType();

  void VisitFields(engine::Fields& f) override {
    f("current", current)("_color", _color)("materialTypes", materialTypes)("meshRenderer", meshRenderer)("matType",
                                                                                                          matType);
  }
};

// Marker on the object of one alternative part.
class ConfigurableSet : public engine::Component {
  ENGINE_COMPONENT(ConfigurableSet)
 public:
  std::string key;

  void VisitFields(engine::Fields& f) override { f("key", key); }
};

class ConfigurableGroup : public engine::Component {
  ENGINE_COMPONENT(ConfigurableGroup)
 public:
  std::string key;  // e.g. "wheels"
  std::vector<engine::Ref<ConfigurableSet>> sets;
  engine::Ref<ConfigurableSet> current;
  int currentIndex = 0;

  // Shows the first set only.
  void Start() override { LoadDefaultConfig(); }

  void LoadDefaultConfig();
  // An index outside the sets is ignored.
  void SetNewSet(int index);
  void SetNewSet(ConfigurableSet* newSet);
  int GetIndex() const { return currentIndex; }

  void VisitFields(engine::Fields& f) override {
    f("key", key)("sets", sets)("current", current)("currentIndex", currentIndex);
  }
};
