/*
 * Turns slider values into changes on the car's transforms and window materials. Ride height and
 * tint clamp a 0..1 value and map it onto a range set per car, while wheel size is applied as
 * given. Each class keeps its last value in a public field.
 */
#include "configurator/CarParts.h"

#include "platform/core/Log.h"
#include "platform/render/Material.h"
#include "platform/text/TextFormat.h"

using engine::Mathf::Clamp;
using engine::Mathf::Clamp01;
using engine::Mathf::Lerp;

void ASP_Configurable::Start() { SetElevation(1); }

void ASP_Configurable::SetElevation(float value) {
  // With a range of -0.05 to 0.05, a value of 0.75 gives an offset of 0.025; 1.4 is clamped to 1
  // and gives 0.05.
  carOffset = Lerp(minOffset, maxOffset, Clamp01(value));
  SetCarOffset();
}

void ASP_Configurable::SetCarOffset() {
  // Clamped again because carOffset is a public field and can be set without going through
  // SetElevation().
  carOffset = Clamp(carOffset, minOffset, maxOffset);
  transform()->SetLocalPosition(basePos);
  if (engine::Transform* body = offsetTransform.get()) body->SetLocalPosition({0, carOffset, 0});
}

void WheelScaler::SetSize(float size) {
  tempScale = size;
  engine::Log::Info(engine::text::Format("wheel scaler: {0}", size));
  SetScale(size);
}

void WheelScaler::SetScale(float scale) {
  for (const auto& ref : objectsToScale)
    if (engine::Transform* t = ref.get()) t->SetLocalScale({scale, scale, scale});
}

void WheelScaler::SetPosition(float offset) {
  for (const auto& ref : objectsToPosition) {
    if (engine::Transform* t = ref.get()) {
      engine::Vector3 p = t->localPosition();
      p.y = offset;
      t->SetLocalPosition(p);
    }
  }
}

// Applies the remembered size again, for instance after tempScale was set directly. SetScale()
// called on its own does not update tempScale.
void WheelScaler::ChangeSize() { SetSize(tempScale); }

void ZatmaveniOken::OnValueChanged(float value) {
  // Stored before the renderer is looked up, so _value follows the slider even without one. With
  // min 0.2 and max 0.8, a value of 0.25 gives alpha 0.35.
  _value = Lerp(min, max, Clamp01(value));
  engine::MeshRenderer* renderer = meshRenderer.get();
  if (!renderer) return;
  std::vector<std::shared_ptr<engine::Material>> mats = renderer->materials();
  for (int index : matIndexes) {
    if (index < 0 || static_cast<size_t>(index) >= mats.size() || !mats[static_cast<size_t>(index)]) continue;
    engine::Material& m = *mats[static_cast<size_t>(index)];
    // The colour is read back first so that only its alpha changes and the glass keeps its tone.
    engine::Color c = m.GetColor("_Color");
    c.a = _value;
    m.SetColor("_Color", c);
  }
  renderer->SetMaterials(std::move(mats));
}
