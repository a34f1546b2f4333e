#pragma once
// Camera feel and orbit limits. CameraSettings is a named preset shared by the selectables that use
// it and by the camera; SelectableCameraSettings is the per-selectable orbit record.
#include <memory>
#include <string>

#include "platform/core/Fields.h"
#include "platform/math/Math.h"

// Records declare VisitFields as a template so that the field visitor recognises them as records.
namespace Kit::StandardCamera {

class CameraSettings {
 public:
  std::string name;
  float inertia = 0;            // per second: how fast the angular velocity decays when nothing drives it
  float smoothness = 0;         // per second: how fast the angular velocity follows a drag or the idle drift
  float xSensitivity = 0;       // radians per screen width
  float ySensitivity = 0;       // radians per screen height
  float scrollSmoothness = 0;   // 0..1, blend of the zoom smoothing per frame
  float scrollSensitivity = 0;  // distance units per unit of zoom input
  bool ReceiveInputs = true;    // drags rotate the camera
  float cameraHeight = 0;       // look-at height above the pivot

  template <typename F>
  void VisitFields(F& f) {
    f("name", name)("inertia", inertia)("smoothness", smoothness)("xSensitivity", xSensitivity)(
        "ySensitivity", ySensitivity)("scrollSmoothness", scrollSmoothness)("scrollSensitivity", scrollSensitivity)(
        "ReceiveInputs", ReceiveInputs)("cameraHeight", cameraHeight);
  }
};

// A reference to a preset that may be unset. Copies of the owning component share nothing with the
// original: the preset is copied with it, so a tween on one never reaches the other.
template <typename T>
class SharedSettings {
 public:
  SharedSettings() = default;
  SharedSettings(std::shared_ptr<T> p) : ptr_(std::move(p)) {}

  T* get() const { return ptr_.get(); }
  T* operator->() const { return ptr_.get(); }
  T& operator*() const { return *ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  const std::shared_ptr<T>& shared() const { return ptr_; }
  operator std::shared_ptr<T>() const { return ptr_; }
  void reset(std::shared_ptr<T> p = nullptr) { ptr_ = std::move(p); }

  template <typename F>
  void VisitFields(F& f) {
    bool unset = ptr_ == nullptr;
    if (f.saving()) {
      if (unset) f("$unset", unset);
      else ptr_->VisitFields(f);
      return;
    }
    unset = false;  // a record without the mark is a preset
    f("$unset", unset);
    if (unset) {
      ptr_.reset();
      return;
    }
    ptr_ = ptr_ ? std::make_shared<T>(*ptr_) : std::make_shared<T>();
    ptr_->VisitFields(f);
  }

 private:
  std::shared_ptr<T> ptr_;
};

}  // namespace Kit::StandardCamera

namespace Kit::Interactions {

class SelectableCameraSettings {
 public:
  float defaultDistance = 5;                         // where a transition ends
  engine::Vector2 scrollLimits{2, 10};               // minimum and maximum distance
  float ovalX = 1;                                   // orbit scale along the pivot's local x
  float ovalY = 1;                                   // orbit scale along the pivot's local z
  engine::Vector2 yLock{1, 2};                       // minimum and maximum vertical angle, radians
  engine::Vector3 center = engine::Vector3::zero();  // pivot offset from the selectable (world axes)
  float horizontal = 0;                              // default view, radians
  float vertical = 0;

  SelectableCameraSettings Clone() const { return *this; }

  template <typename F>
  void VisitFields(F& f) {
    f("defaultDistance", defaultDistance)("scrollLimits", scrollLimits)("ovalX", ovalX)("ovalY", ovalY)("yLock", yLock)(
        "center", center)("horizontal", horizontal)("vertical", vertical);
  }
};

}  // namespace Kit::Interactions

namespace Kit::StandardCamera {

struct CameraPos {
  engine::Vector3 offset;
  engine::Vector3 direction;  // not normalised when the orbit is oval
};

// The orbit: posX is the horizontal angle, posY the vertical one measured from straight up
// (radians). direction = (sin posY sin posX ovalX, cos posY, sin posY cos posX ovalY),
// offset = direction * distance.
CameraPos CalculateCameraPos(float posX, float posY, float distance, float ovalX, float ovalY);

}  // namespace Kit::StandardCamera
