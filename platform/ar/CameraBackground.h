#pragma once
// The device camera's image behind the AR content. On the desktop the "camera" sees a room: the
// settings' camera picture, a 360-degree equirectangular panorama taken from the device's starting
// point (else a plain backdrop), on a sphere far around the camera that keeps the session's
// orientation. Turning and tilting the device looks around the room, and content placed on the
// simulated floor stands on the pictured floor.
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace engine {
class Camera;
class Texture2D;
}  // namespace engine

namespace engine::ar {

class ARCameraBackground : public Component {
  ENGINE_COMPONENT(ARCameraBackground)
 public:
  // How far around the camera the picture stands, as a share of its far clip distance.
  float depthShare = 0.9f;

  // The picture shown (loaded when first enabled).
  std::shared_ptr<Texture2D> picture() const { return picture_; }
  GameObject* sphere() const { return quad_.get(); }

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  void VisitFields(Fields& f) override { f("depthShare", depthShare); }

 private:
  void Fit();
  Ref<GameObject> quad_;
  std::shared_ptr<Texture2D> picture_;
};

}  // namespace engine::ar
