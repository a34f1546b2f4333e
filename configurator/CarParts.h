#pragma once
// The configurable car's ride height, wheel size and window tint.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/math/Math.h"
#include "platform/render/Renderer.h"

// Ride height, on the configurable car's root object.
class ASP_Configurable : public engine::Component {
  ENGINE_COMPONENT(ASP_Configurable)
 public:
  float minOffset = 0;
  float maxOffset = 0;
  float carOffset = 0;                                // kept within minOffset..maxOffset
  engine::Ref<engine::Transform> offsetTransform;     // carries the body; raised and lowered
  engine::Vector3 basePos = engine::Vector3::zero();  // the root's local position while an offset applies

  // The highest ride height.
  void Start() override;

  // value 0..1 (clamped) from minOffset to maxOffset.
  void SetElevation(float value);
  // Applies carOffset: the root goes back to basePos and the body to (0, carOffset, 0).
  void SetCarOffset();

  void VisitFields(engine::Fields& f) override {
    f("minOffset", minOffset)("maxOffset", maxOffset)("carOffset", carOffset)("offsetTransform", offsetTransform)(
        "basePos", basePos);
  }
};

// Wheel size, on an object inside the car.
class WheelScaler : public engine::Component {
  ENGINE_COMPONENT(WheelScaler)
 public:
  std::vector<engine::Ref<engine::Transform>> objectsToScale;
  std::vector<engine::Ref<engine::Transform>> objectsToPosition;
  float tempScale = 1;  // the last size set

  void SetSize(float size);
  void SetScale(float scale);
  // Sets the local height of every object to position, keeping x and z.
  void SetPosition(float offset);
  void ChangeSize();

  void VisitFields(engine::Fields& f) override {
    f("objectsToScale", objectsToScale)("objectsToPosition", objectsToPosition)("tempScale", tempScale);
  }
};

// Window tint, on the car's root object: the alpha of the window materials.
class ZatmaveniOken : public engine::Component {
  ENGINE_COMPONENT(ZatmaveniOken)
 public:
  engine::Ref<engine::MeshRenderer> meshRenderer;
  float min = 0;                // alpha at tint 0
  float max = 0;                // alpha at tint 1
  float _value = 0;             // the last alpha applied
  std::vector<int> matIndexes;  // the window slots of the renderer

  // value 0..1 (clamped); slots outside the renderer's materials are skipped.
  void OnValueChanged(float value);

  void VisitFields(engine::Fields& f) override {
    f("meshRenderer", meshRenderer)("min", min)("max", max)("_value", _value)("matIndexes", matIndexes);
  }
};
