/*
 * Runs one floating tag, a world object drawn through a screen canvas. Start fills in the labels
 * and leaves the tag transparent and at zero scale; Update turns it to the camera and fades and
 * scales it as the camera crosses MaxDistance. LateUpdate then projects the tag's point to the
 * screen and sizes the panel to match its world scale. The group's interactable flag records
 * whether the tag is in range, while suppressed_ separately keeps a hidden tag transparent.
 */
#include "showroom/NameTagObject.h"

#include <algorithm>
#include <cmath>

#include "core/Hub.h"
#include "interaction/CameraSet.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/tween/TransformTweens.h"
#include "platform/ui/UITween.h"

using Commons::Client::NameTagType;

namespace {
// Name tags sort among themselves, nearer over farther, and all below the application's
// interface canvases.
constexpr int kNearestOrder = 60;
// Orders run from 60 for the nearest tag down to 1.
constexpr int kOrderSteps = 60;
}  // namespace

void NameTagObject::VisitFields(engine::Fields& f) {
  f("NameTag", NameTag)("CanvasGroup", CanvasGroup)("MaxDistance", MaxDistance)("AnimationDuration", AnimationDuration)(
      "InteractiveTag", InteractiveTag)("InteractiveNameLabel", InteractiveNameLabel)(
      "InteractiveAlpha", InteractiveAlpha)("DefaultTag", DefaultTag)("DefaultNameLabel", DefaultNameLabel)(
      "DefaultAlpha", DefaultAlpha)("uiProgressBar", uiProgressBar)("panelCanvas", panelCanvas)("panel", panel)(
      "unitSize", unitSize);
}

engine::Camera* NameTagObject::FacedCamera() const {
  // The current set's camera, looked up every frame: a switch of sets, or a camera destroyed,
  // never leaves the tag facing a stale one.
  auto* cameras = Base::InstanceManifest::GetInstance<CameraManager>();
  engine::Camera* cam = cameras ? cameras->CurrentCamera() : nullptr;
  // A disabled camera counts as none: Update then leaves the tag as it is and LateUpdate turns its
  // canvas off.
  return cam && cam->isActiveAndEnabled() ? cam : nullptr;
}

void NameTagObject::Start() {
  // Must be read before the scale is set to zero below, since later growth returns to this value.
  fullScale_ = transform()->localScale().x;
  const Commons::Client::NameTag* marker = NameTag.get();
  const std::string name = marker ? marker->Name : std::string();
  const NameTagType type = marker ? marker->Type : NameTagType::none;
  if (auto* label = InteractiveNameLabel.get()) label->SetText(name);
  if (auto* label = DefaultNameLabel.get()) label->SetText(name);
  // A tag of kind none, or without a marker, shows neither plate.
  if (auto* go = InteractiveTag.get()) go->SetActive(type == NameTagType::Machine);
  if (auto* go = DefaultTag.get()) go->SetActive(type == NameTagType::Info || type == NameTagType::Teleport);
  if (auto* group = CanvasGroup.get()) {
    group->SetAlpha(0);
    group->interactable = false;
  }
  transform()->SetLocalScale(engine::Vector3::zero());
}

float NameTagObject::alpha() const { return CanvasGroup ? CanvasGroup->alpha() : 0.0f; }

// Tells whether the tag is in range, not whether it can be seen: a tag hidden by Hide still
// answers true.
bool NameTagObject::isShown() const { return CanvasGroup && CanvasGroup->interactable; }

void NameTagObject::FadeTo(float target) {
  // An earlier fade still running would pull the alpha towards its old target.
  fade_.Kill();
  if (auto* group = CanvasGroup.get()) fade_ = engine::ui::TweenFade(group, target, AnimationDuration);
}

void NameTagObject::Update() {
  engine::Camera* cam = FacedCamera();
  engine::ui::CanvasGroup* group = CanvasGroup.get();
  if (!cam || !group) return;
  engine::Transform* t = transform();
  const engine::Vector3 toCamera = cam->transform()->position() - t->position();
  const float distance = toCamera.magnitude();

  // Face the camera, upright: the turn about the vertical axis only, and half a turn more so the
  // panel's front is towards the camera. Straight above or below the tag keeps the last turn.
  if (toCamera.x * toCamera.x + toCamera.z * toCamera.z > 1e-12f) {
    // With the camera straight along +x, atan2 gives 90 degrees and the tag turns to 270.
    const float yaw = std::atan2(toCamera.x, toCamera.z) * engine::Mathf::Rad2Deg;
    t->SetRotation(engine::Quaternion::Euler(0, yaw + 180.0f, 0));
  }

  if (distance > MaxDistance) {
    // The flag makes this run once on leaving the range, not every frame while outside it.
    if (group->interactable) {
      FadeTo(0);
      scale_.Kill();
      scale_ = engine::TweenScale(t, 0.0f, AnimationDuration).SetEase(engine::Ease::InBack);
      group->interactable = false;
    }
    return;
  }
  if (!group->interactable) {
    const NameTagType type = NameTag ? NameTag->Type : NameTagType::none;
    // A hidden tag grows back in with the distance but stays transparent until shown.
    if (!suppressed_) FadeTo(type == NameTagType::Machine ? InteractiveAlpha : DefaultAlpha);
    scale_.Kill();
    scale_ = engine::TweenScale(t, fullScale_, AnimationDuration).SetEase(engine::Ease::OutBack);
    group->interactable = true;
  }
  // While a tween runs it owns the scale; setting it here as well would break the animation.
  if (scale_.IsActive()) return;
  // Close to the camera the tag shrinks in proportion: at half of kFullScaleDistance it has half
  // its full scale.
  const float grown = std::clamp(distance / kFullScaleDistance, 0.0f, 1.0f);
  t->SetLocalScale(engine::Vector3::one() * (fullScale_ * grown));
}

void NameTagObject::LateUpdate() {
  engine::ui::Canvas* canvas = panelCanvas.get();
  engine::ui::RectTransform* rect = panel.get();
  if (!canvas || !rect) return;
  engine::Camera* cam = FacedCamera();
  const float scale = transform()->localScale().x;
  bool visible = cam && scale > 1e-6f && alpha() > 0.0f;
  engine::Vector3 screen;
  if (visible) {
    screen = cam->WorldToScreenPoint(transform()->position());
    // A point behind the camera can still give finite screen coordinates, so the depth has to be
    // tested too.
    visible = std::isfinite(screen.x) && std::isfinite(screen.y) && screen.z > cam->nearClipPlane;
  }
  if (canvas->enabled() != visible) canvas->SetEnabled(visible);
  if (!visible) return;
  // Pixels per world unit at the tag's depth.
  const float height = static_cast<float>(std::max(1, cam->pixelHeight()));
  // Half the height of the view, in world units, at the tag's depth.
  const float halfView =
      cam->orthographic ? cam->orthographicSize : screen.z * std::tan(cam->fieldOfView * engine::Mathf::Deg2Rad * 0.5f);
  // At depth 10 with a 60 degree field of view, halfView is about 5.77, so a 1080 pixel view gives
  // about 93.5 pixels per unit.
  const float pixelsPerUnit = height / (2.0f * std::max(1e-4f, halfView));
  // Dividing by the canvas scale turns pixels into canvas units, for the position and the size
  // alike.
  const float factor = std::max(1e-6f, canvas->scaleFactor());
  const float s = scale * unitSize * pixelsPerUnit / factor;
  rect->SetAnchoredPosition({screen.x / factor, screen.y / factor});
  rect->SetLocalScale({s, s});
  const float distance = (cam->transform()->position() - transform()->position()).magnitude();
  // A tag 3.7 units away gets order 57; from 59 units on, all share order 1.
  canvas->sortingOrder = kNearestOrder - std::clamp(static_cast<int>(distance), 0, kOrderSteps - 1);
}

void NameTagObject::Hide() {
  // The flag outlasts the fade: without it, Update would fade the tag in again when the camera
  // next came into range.
  suppressed_ = true;
  FadeTo(0);
}

void NameTagObject::Show() {
  suppressed_ = false;
  FadeTo(DefaultAlpha);
}
