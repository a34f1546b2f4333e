/*
 * Cameras convert positions between world, viewport and screen space, and supply the frame's
 * render step. Constructing the first camera hooks that step to FramePhase::Render, where it
 * either hands over to renderBackend or raises the post-render events in drawing order. Screen
 * conversions pass through viewport space and share pixelWidth and pixelHeight, so rect and
 * targetTexture affect them together. Sizes and matrices are computed on demand, with nothing
 * cached. Lights enrol in a registry of the same kind.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Player.h"
#include "platform/render/Light.h"
#include "platform/render/Screen.h"

namespace engine {

namespace {

const std::vector<Camera*>& Cameras() { return Camera::Instances(); }

// A backend replaces the whole step, so the post-render events then fire only if it calls
// InvokePostRender itself.
void RenderStep() {
  if (Camera::renderBackend) {
    Camera::renderBackend();
    return;
  }
  for (Camera* cam : Camera::allCameras()) Camera::InvokePostRender(cam);
}

void InstallRenderStep() {
  // Keeps a single hook however many cameras are constructed; without it RenderStep would run
  // several times a frame.
  static bool installed = false;
  if (installed) return;
  installed = true;
  Player::AddHook(FramePhase::Render, RenderStep);
}

}  // namespace

Camera::Camera() {
  InstallRenderStep();
  Enroll(this);
}

Camera::~Camera() = default;

const std::vector<Camera*>& Camera::AllInstances() { return Cameras(); }

Camera* Camera::main() {
  // Depth plays no part: of two matching cameras the one earlier in the registry wins, even if the
  // other draws later.
  for (Camera* c : Cameras())
    if (c->isActiveAndEnabled() && c->gameObject() && c->gameObject()->tag == "MainCamera") return c;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  for (Camera* c : Cameras())
    if (c->isActiveAndEnabled()) out.push_back(c);
  // A stable sort keeps registry order among equal depths: A, B, C with depths 1, 0, 0 come out as
  // B, C, A.
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return out;
}

void Camera::InvokePostRender(Camera* cam) {
  if (!cam) return;
  // Handlers of the camera's own event may destroy it, so the Ref is tested before the shared
  // event gets the pointer.
  Ref<Camera> alive(cam);
  cam->postRender.Invoke(cam);
  if (alive) onPostRender.Invoke(cam);
}

int Camera::pixelWidth() const {
  int w = targetTexture ? targetTexture->width() : Screen::width;
  // Rounds to the nearest pixel, so a width of 1921 with rect.width 0.5 gives 961. The minimum of
  // 1 keeps ScreenToViewportPoint from dividing by zero on an empty area.
  return std::max(1, static_cast<int>(std::lround(static_cast<float>(w) * rect.width)));
}

int Camera::pixelHeight() const {
  int h = targetTexture ? targetTexture->height() : Screen::height;
  return std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * rect.height)));
}

float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

Matrix4x4 Camera::projectionMatrix() const {
  if (orthographic) {
    float h = orthographicSize, w = orthographicSize * aspect();
    return Matrix4x4::Ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
  }
  return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  Transform* t = transform();
  if (!t) return Matrix4x4::identity();
  // Unit scale replaces the transform's own, so a scaled camera object does not stretch the view.
  return Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one()).inverse();
}

Ray Camera::ViewportPointToRay(Vector3 viewport) const {
  Transform* t = transform();
  Vector3 pos = t ? t->position() : Vector3{};
  Quaternion rot = t ? t->rotation() : Quaternion::identity();
  // Maps 0..1 to -1..1 with the centre at 0; viewport.z is not used for rays.
  float nx = viewport.x * 2.0f - 1.0f, ny = viewport.y * 2.0f - 1.0f;
  if (orthographic) {
    Vector3 local{nx * orthographicSize * aspect(), ny * orthographicSize, nearClipPlane};
    return Ray(pos + rot * local, rot * Vector3::forward());
  }
  float tanHalf = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
  // With z at 1, multiplying the rotated vector by nearClipPlane puts the origin on the near
  // plane, off-centre rays included. Normalising it first would pull those origins short of the
  // plane.
  Vector3 dir{nx * tanHalf * aspect(), ny * tanHalf, 1.0f};
  Vector3 worldDir = rot * dir;
  return Ray(pos + worldDir * nearClipPlane, worldDir);
}

Ray Camera::ScreenPointToRay(Vector3 screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  Transform* t = transform();
  Vector3 pos = t ? t->position() : Vector3{};
  Quaternion rot = t ? t->rotation() : Quaternion::identity();
  Vector3 local = rot.inverse() * (world - pos);
  if (orthographic) {
    return {(local.x / (orthographicSize * aspect()) + 1.0f) * 0.5f, (local.y / orthographicSize + 1.0f) * 0.5f,
            local.z};
  }
  float tanHalf = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
  float z = local.z;
  // Points behind the camera mirror through the centre as a projection would; their z says so.
  float d = std::fabs(z) < 1e-6f ? 1e-6f : z;
  return {(local.x / (d * tanHalf * aspect()) + 1.0f) * 0.5f, (local.y / (d * tanHalf) + 1.0f) * 0.5f, z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
  Transform* t = transform();
  Vector3 pos = t ? t->position() : Vector3{};
  Quaternion rot = t ? t->rotation() : Quaternion::identity();
  float nx = viewport.x * 2.0f - 1.0f, ny = viewport.y * 2.0f - 1.0f;
  if (orthographic) {
    return pos + rot * Vector3{nx * orthographicSize * aspect(), ny * orthographicSize, viewport.z};
  }
  float tanHalf = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
  // viewport.z is depth along the forward axis, not distance along the ray. With a 90 degree field
  // of view and aspect 2, viewport (1, 0.5, 10) gives local (20, 0, 10).
  return pos + rot * Vector3{nx * tanHalf * aspect() * viewport.z, ny * tanHalf * viewport.z, viewport.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
  int fullW = targetTexture ? targetTexture->width() : Screen::width;
  int fullH = targetTexture ? targetTexture->height() : Screen::height;
  float x0 = rect.x * static_cast<float>(fullW), y0 = rect.y * static_cast<float>(fullH);
  // With a target 1000 pixels wide and rect x and width both 0.5, the area starts at 500 and is
  // 500 wide, so screen x 750 gives 0.5. Pixels outside the area give values outside 0..1; nothing
  // is clamped.
  return {(screen.x - x0) / static_cast<float>(pixelWidth()), (screen.y - y0) / static_cast<float>(pixelHeight()),
          screen.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const {
  int fullW = targetTexture ? targetTexture->width() : Screen::width;
  int fullH = targetTexture ? targetTexture->height() : Screen::height;
  float x0 = rect.x * static_cast<float>(fullW), y0 = rect.y * static_cast<float>(fullH);
  return {x0 + viewport.x * static_cast<float>(pixelWidth()), y0 + viewport.y * static_cast<float>(pixelHeight()),
          viewport.z};
}

void Camera::VisitFields(Fields& f) {
  Vector4 r{rect.x, rect.y, rect.width, rect.height};
  f("fieldOfView", fieldOfView)("nearClipPlane", nearClipPlane)("farClipPlane", farClipPlane)(
      "orthographic", orthographic)("orthographicSize", orthographicSize)("clearFlags", clearFlags)(
      "backgroundColor", backgroundColor)("depth", depth)("cullingMask", cullingMask)("rect", r)(
      "allowMSAA", allowMSAA)("allowHDR", allowHDR)("targetTexture", targetTexture);
  // The rect is visited as a Vector4 whose z and w carry width and height, so it has to be rebuilt
  // unless the visit is saving.
  if (!f.saving()) rect = Rect(r.x, r.y, r.z, r.w);
}

// ---- lights --------------------------------------------------------------------------------

Light::Light() { Enroll(this); }

Light::~Light() = default;

const std::vector<Light*>& Light::All() { return Instances(); }

}  // namespace engine
