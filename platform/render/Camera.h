#pragma once
// Cameras: perspective or orthographic projection, clear colour, draw order (depth), an optional
// render texture target, and the conversions between world, viewport (0..1) and screen pixels.
// Screen and viewport coordinates start at the bottom-left corner; z is the distance in front of
// the camera along its forward axis.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Registered.h"
#include "platform/math/Math.h"
#include "platform/render/Texture.h"

namespace engine {

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Component, public Registered<Camera, RegistryOrder::Creation> {
  ENGINE_COMPONENT(Camera)
 public:
  Camera();
  ~Camera() override;

  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the view height in world units
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 0.0f};
  float depth = 0.0f;     // cameras draw in increasing depth
  int cullingMask = -1;   // layers drawn
  Rect rect{0, 0, 1, 1};  // normalised viewport on the target
  bool allowMSAA = true;
  bool allowHDR = false;
  std::shared_ptr<RenderTexture> targetTexture;

  // Size of the area drawn to, in pixels (target texture or screen, times rect).
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  Matrix4x4 projectionMatrix() const;
  // World to the camera's local frame (left-handed, looking along +z).
  Matrix4x4 worldToCameraMatrix() const;

  Ray ViewportPointToRay(Vector3 viewport) const;
  Ray ScreenPointToRay(Vector3 screen) const;
  Vector3 WorldToViewportPoint(Vector3 world) const;
  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 ScreenToViewportPoint(Vector3 screen) const;
  Vector3 ViewportToScreenPoint(Vector3 viewport) const;

  // The first active and enabled camera tagged "MainCamera", or null.
  static Camera* main();
  // Active and enabled cameras in drawing order (depth, then creation).
  static std::vector<Camera*> allCameras();
  static const std::vector<Camera*>& AllInstances();

  // Runs after this camera's frame was drawn; the frame can be read back (Texture2D::ReadPixels).
  Event<Camera*> postRender;
  // Runs after any camera's frame was drawn.
  static inline Event<Camera*> onPostRender;
  // Called by the renderer for each camera after drawing it.
  static void InvokePostRender(Camera* cam);

  // The renderer's per-frame entry, installed by a rendering backend. Without one, each frame's
  // render step only runs the post-render hooks of the cameras in drawing order.
  static inline void (*renderBackend)() = nullptr;

  void VisitFields(Fields& f) override;

 private:
};

}  // namespace engine
