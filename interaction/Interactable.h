#pragma once
// What a tap on the 3D view can reach. An Interactable can be tapped; a Selectable can also be
// selected and focused by the camera; a Floor marks walkable ground.
#include <vector>

#include "interaction/CameraSettings.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/math/Math.h"

namespace engine {
struct RaycastHit;
}

namespace Kit::Interactions {

class Interactable : public engine::Component {
  ENGINE_COMPONENT(Interactable)
 public:
  bool isInteractable = true;
  // Objects that may be tapped while this one is the current selection, without leaving it.
  std::vector<engine::Ref<Interactable>> selectableChilds;

  virtual void Interact(const engine::RaycastHit& hit);
  virtual void EnableChilds(bool recursive);
  virtual void DisableChilds(bool recursive);
  // Sets isInteractable of every child to state; with recursive, each child's own children are
  // made interactable (whatever state is) and the recursion stops there.
  virtual void ToggleChilds(bool state, bool recursive);

  void VisitFields(engine::Fields& f) override {
    f("isInteractable", isInteractable)("selectableChilds", selectableChilds);
  }
};

// A preferred viewing angle for focusing a selectable.
class SelectableEntryView {
 public:
  float horizontal = 0;  // radians
  float vertical = 0;    // radians from straight up
  // The camera offset for these angles in the selectable's frame (without the centre offset);
  // recomputed by the selectable.
  engine::Vector3 position = engine::Vector3::zero();

  template <typename F>
  void VisitFields(F& f) {
    f("horizontal", horizontal)("vertical", vertical)("position", position);
  }
};

class Selectable : public Interactable {
  ENGINE_COMPONENT(Selectable)
 public:
  // The camera feel while this object is focused (may be unset).
  StandardCamera::SharedSettings<StandardCamera::CameraSettings> cameraPreset;
  SelectableCameraSettings camSettings;
  // Where the camera may retreat to when this object is deselected.
  std::vector<engine::Ref<engine::Transform>> exitPoints;
  std::vector<SelectableEntryView> entryPoints;
  // Editor preview switch; nothing reads it while running.
  bool previewExitPoints = false;

  // Recomputes the entry points, then makes the children non-interactable until selected.
  void Start() override;

  virtual void Select(const engine::RaycastHit& hit);
  virtual void Select();
  virtual void Deselect();
  virtual void SetActivity(bool state);

  void RecalculateEntryPoints();

  void VisitFields(engine::Fields& f) override {
    Interactable::VisitFields(f);
    f("cameraPreset", cameraPreset)("camSettings", camSettings)("exitPoints", exitPoints)("entryPoints", entryPoints)(
        "previewExitPoints", previewExitPoints);
  }
};

// Walkable floor; the floor handler moves the camera to the tapped point.
class Floor : public Interactable {
  ENGINE_COMPONENT(Floor)
};

// A test object: tapping it logs a line.
class Yes : public Interactable {
  ENGINE_COMPONENT(Yes)
 public:
  void Interact(const engine::RaycastHit& hit) override;
};

}  // namespace Kit::Interactions
