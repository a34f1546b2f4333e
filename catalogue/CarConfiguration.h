#pragma once
// The paint configuration a car model's author fills in: which paint materials the model offers,
// which stock colours each stands for, and which material slots of which renderers are the car's
// paint. ValidateData is the authoring check of these hand-filled records.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/Vocabulary.h"
#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/math/Math.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace Client {

// The finish of a paint; the paint button shows a gloss overlay unless it is Matte.
enum class CarMaterialType : int32_t { none = 0, Matte = 1, Metalic = 2, NonMetalic = 3 };
std::string_view ToString(CarMaterialType type);

// One paint job offered to the user.
struct CarMaterial {
  std::string HumanName;
  engine::Color UIColor;                       // swatch on the paint button
  std::shared_ptr<engine::Material> Material;  // put into the paint slots
  CarMaterialType Type = CarMaterialType::none;
  std::vector<Models::TC_ColorHuman> Colors;  // the stock colours this material stands for

  void VisitFields(engine::Fields& f) {
    f("HumanName", HumanName)("UIColor", UIColor)("Material", Material)("Type", Type)("Colors", Colors);
  }
};

// One paint slot: a position in a renderer's material list.
struct RendererReference {
  int32_t Index = 0;
  engine::Ref<engine::MeshRenderer> Renderer;

  void VisitFields(engine::Fields& f) { f("Index", Index)("Renderer", Renderer); }
};

struct CarReferences {
  std::vector<RendererReference> Renderers;  // the paint slots
  // Carried for the model's authors; the client does not act on them.
  engine::Ref<engine::Transform> SuspentionReference;
  std::string SuspentionHeigth;
  std::string SuspentionMin;
  std::string SuspentionMax;
  std::string WheelSlotReference;

  void VisitFields(engine::Fields& f) {
    f("Renderers", Renderers)("SuspentionReference", SuspentionReference)("SuspentionHeigth", SuspentionHeigth)(
        "SuspentionMin", SuspentionMin)("SuspentionMax", SuspentionMax)("WheelSlotReference", WheelSlotReference);
  }
};

// Puts `material` into every paint slot: each renderer's shared material list gets it at the
// slot's index and is stored back. A slot whose renderer is gone or whose index is outside the
// renderer's list is skipped with a warning; the other slots are still painted.
void ApplyMaterial(const CarReferences& references, const std::shared_ptr<engine::Material>& material);

class CarConfiguration : public engine::Component {
  ENGINE_COMPONENT(CarConfiguration)
 public:
  CarReferences References;
  std::vector<CarMaterial> Materials;  // in the order offered to the user

  void ApplyMaterial(const std::shared_ptr<engine::Material>& material) const {
    ::Client::ApplyMaterial(References, material);
  }

  // The authoring check: logs duplicate and missing colours, missing and repeated materials,
  // materials without a finish or a name, then "---- done ----". Changes nothing. True when it
  // found nothing to report.
  bool ValidateData() const;

  void VisitFields(engine::Fields& f) override { f("References", References)("Materials", Materials); }
};

}  // namespace Client
