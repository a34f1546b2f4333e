/*
 * Tints the selected car from the colour picker. Start subscribes Apply; the first colour for a
 * car copies the material in its first paint slot, colours the copy and hands it to the
 * configurator as a paint job. Later colours only recolour that copy, as long as the slot still
 * holds it.
 */
#include "ui/CustomPaint.h"

#include "catalogue/CarConfiguration.h"
#include "configurator/Configurator.h"
#include "core/Hub.h"
#include "platform/render/Renderer.h"
#include "ui/UIManager.h"

namespace Kit::UI {

namespace {
// The material in the car's first paint slot, or none.
std::shared_ptr<engine::Material> FirstPaint(const Client::CarConfiguration& cfg) {
  for (const auto& ref : cfg.References.Renderers) {
    const engine::MeshRenderer* r = ref.Renderer.get();
    // Slots whose renderer is gone or whose index is out of range are passed over.
    if (!r || ref.Index < 0 || static_cast<size_t>(ref.Index) >= r->sharedMaterials().size()) continue;
    return r->sharedMaterials()[static_cast<size_t>(ref.Index)];
  }
  return nullptr;
}
}  // namespace

void CustomPaint::Start() {
  if (ColorPicker* p = picker.get()) {
    engine::Ref<CustomPaint> self(this);
    token_ = p->onColorChanged.Add([self](engine::Color c) {
      if (self) self->Apply(c);
    });
  }
}

void CustomPaint::OnDestroy() {
  if (ColorPicker* p = picker.get()) p->onColorChanged.Remove(token_);
}

bool CustomPaint::Worn(const Client::Car& car) const {
  const Client::CarConfiguration* cfg = car.CarConfiguration.get();
  return paint_ && cfg && FirstPaint(*cfg) == paint_;
}

void CustomPaint::Apply(const engine::Color& color) {
  auto* ui = Platform::P::UIManager();
  Client::Car* car = ui ? ui->selection.car() : nullptr;
  const Client::CarConfiguration* cfg = car ? car->CarConfiguration.get() : nullptr;
  if (!cfg) return;
  // Another car, or a stock paint put back since, needs a fresh copy; tinting the old one would
  // not show on this car.
  if (car_.get() != car || !Worn(*car)) {
    std::shared_ptr<engine::Material> worn = FirstPaint(*cfg);
    if (!worn) return;
    // The tint goes on a copy, so the stock material keeps its colour.
    paint_ = worn->Copy();
    paint_->name = worn->name + " (" + PaintName + ")";
    car_.Reset(car);
    paint_->SetColor(engine::MaterialProps::kColor, color);
    Client::CarMaterial job;
    job.HumanName = PaintName;
    job.UIColor = color;
    job.Material = paint_;
    if (auto* configurator = Platform::P::Configurator()) configurator->SetPaintjob(job);
    return;
  }
  paint_->SetColor(engine::MaterialProps::kColor, color);
}

}  // namespace Kit::UI
