/*
 * Orbits a camera holder around a pivot and flies it between selected objects and exit points.
 * Tick turns drag, idle rotation and zoom into posX, posY and distance, repairs non-finite values
 * and then places the holder. Focusing and defocusing run two things side by side: property tweens
 * on this component that blend limits, distance and height, and a flight of the detached holder,
 * during which Tick does nothing. The flags tweeningCameraZoom and animatingCamera mark these two
 * phases, and Validate refuses taps while either is set.
 */
#include "interaction/OrbitalCamera.h"

#include <cmath>
#include <numbers>

#include "core/Hub.h"
#include "core/InitManager.h"
#include "interaction/FrameRate.h"
#include "interaction/InteractionManager.h"
#include "interaction/SelectionManager.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Gestures.h"
#include "platform/tween/TransformTweens.h"

namespace Kit::StandardCamera {

using engine::Quaternion;
using engine::Vector3;
using Interactions::Selectable;
using Interactions::SelectableCameraSettings;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Copies just the distance, the oval and the limits. The other fields keep their defaults, so the
// viewing angles and centre of the source do not reach targetSettings.
SelectableCameraSettings LimitsOf(const SelectableCameraSettings& s) {
  SelectableCameraSettings out;
  out.defaultDistance = s.defaultDistance;
  out.ovalX = s.ovalX;
  out.ovalY = s.ovalY;
  out.scrollLimits = s.scrollLimits;
  out.yLock = s.yLock;
  return out;
}

// Keeps the turn about the vertical axis alone, so a tilted object does not tilt the offsets
// rotated by it.
Quaternion Yaw(const Quaternion& q) { return Quaternion::Euler(0, q.eulerAngles().y, 0); }

}  // namespace

void OrbitalCamera::Awake() { Base::InstanceManifest::Register(this); }

void OrbitalCamera::Start() {
  // The callbacks registered below can outlive this camera, so they capture a reference they can
  // test instead of a raw this.
  engine::Ref<OrbitalCamera> self(this);
  Interactions::SelectionManager* selection = selectManager.get();
  if (!selection) selection = Platform::P::SelectionManager();
  if (selection) {
    selection->RegisterSelectHandler<Selectable>([self](Selectable* s, const engine::RaycastHit& hit) {
      if (self) self->FocusCamera(s, hit);
    });
    selection->RegisterDeSelectHandler<Selectable>([self](Selectable* s, const engine::RaycastHit& hit) {
      if (self) self->DeFocusCamera(s, hit);
    });
  }
  Interactions::InteractionManager* interaction = interactionManager.get();
  if (!interaction) interaction = Platform::P::InteractionManager();
  // Once the camera is gone its validator answers true, so it no longer holds up taps.
  if (interaction) interaction->isInteractiveValidators.push_back([self] { return !self || self->Validate(); });

  targetSettings = LimitsOf(defaultSettings);
  if (!defaultPreset) defaultPreset.reset(std::make_shared<CameraSettings>());
  currentPreset = defaultPreset.shared();
  // A copy, not a share: the height in targetSet is tweened later, and that must not alter the
  // preset.
  targetSet = *defaultPreset;
  fixedHeight = targetSet.cameraHeight;
  CheckZoomFeedback(*defaultPreset);

  Base::InitManager<Client::Stage>::AddFunction(
      [self] {
        if (self) self->ResetToDefaults();
      },
      Client::Stage::OnMapExit);
}

bool OrbitalCamera::Validate() const {
  if (cameraLocked || tweeningCameraZoom || animatingCamera) return false;
  return !cursorOverUI;
}

// ---- per frame --------------------------------------------------------------------------------

void OrbitalCamera::Tick(float x, float y, float scroll) {
  // During a flight the tweens own the holder; placing it here as well would fight them.
  if (!isActiveAndEnabled() || animatingCamera) return;
  if (!currentPreset) currentPreset = defaultPreset ? defaultPreset.shared() : std::make_shared<CameraSettings>();
  // n is the length of this frame in reference frames, 1 at 60 frames a second. The steps below
  // scale by it so that motion does not depend on the frame rate.
  const float n = FrameRate::Frames(engine::Time::deltaTime);
  DragStep(x, y, n);
  ZoomStep(scroll, n);
  KeepFinite();
  PlaceHolder();
}

void OrbitalCamera::DragStep(float x, float y, float n) {
  const auto& fingers = engine::Gestures::Fingers();
  const engine::Finger* primary = fingers.empty() ? nullptr : &fingers.front();
  // A finger going down ends idle rotation and cancels a pending wait, so rotation cannot switch
  // on in the middle of a drag. The release below starts a fresh wait.
  if (primary && primary->down) {
    if (idleRoutine_) StopRoutine(idleRoutine_);
    idleRoutine_ = {};
    idleRotation = false;
  }
  if (primary && primary->up) idleRoutine_ = StartRoutine(IdleWait(idleRotationTime));

  const CameraSettings& P = *currentPreset;
  float incX = 0, incY = 0;
  const bool dragging =
      primary && primary->set && !cameraLocked && !tweeningCameraZoom && P.ReceiveInputs && !cursorOverUI;
  if (n <= 0) {
    // No time passed: nothing moves.
  } else if (dragging) {
    // x and y are this frame's displacement; per reference frame they are x / n.
    const float r = FrameRate::Keep(P.smoothness);
    incX = FrameRate::Advance(deltaX, P.xSensitivity * x / n, r, n);
    incY = FrameRate::Advance(deltaY, P.ySensitivity * y / n, r, n);
  } else if (idleRotation) {
    const float r = FrameRate::Keep(P.smoothness);
    incX = FrameRate::Advance(deltaX, idleRotationSpeed * P.xSensitivity, r, n);
    if (!focused) {
      // Drift back into a narrow band around the middle of the vertical range and stop there.
      if (deltaY < 0) deltaY = -deltaY;
      incY = FrameRate::Advance(deltaY, std::fabs(0.5f * idleRotationSpeed * P.ySensitivity), r, n);
      const float mid = (targetSettings.yLock.x + targetSettings.yLock.y) / 2;
      // With yLock 0.9 to 1.55, mid is 1.225 and band about 0.041, so the drift stops once posY
      // would land between about 1.184 and 1.266.
      const float band = mid / 30;
      const float next = posY + incY;
      if (mid - band < next && next < mid + band) {
        deltaY = 0;
        incY = 0;
      } else if (next > mid + band) {
        // deltaY was made positive above, which heads up towards the band. A step ending above the
        // band needs the opposite direction, so the stored speed and this frame's step are both
        // flipped.
        deltaY = -deltaY;
        incY = -incY;
      }
    } else {
      // While focused, idle rotation drives no vertical motion of its own; what is left of deltaY,
      // a speed per reference frame, carries on.
      incY = deltaY * n;
    }
  } else {
    // With no drag and no idle rotation the target speed is 0, and inertia rather than smoothness
    // sets how the motion fades.
    const float r = FrameRate::Keep(P.inertia);
    incX = FrameRate::Advance(deltaX, 0, r, n);
    incY = FrameRate::Advance(deltaY, 0, r, n);
  }
  posX += incX;
  // Only the vertical angle has limits; posX runs on freely and is wrapped in PlaceHolder.
  posY = engine::Mathf::Clamp(posY + incY, targetSettings.yLock.x, targetSettings.yLock.y);
}

float OrbitalCamera::ZoomFeedback(const CameraSettings& preset) const {
  const float a = engine::Mathf::Clamp01(preset.scrollSmoothness);
  const float c = preset.scrollSensitivity * (1 - a);
  if (!std::isfinite(c) || c >= 1) return kMaxZoomFeedback;
  return c < 0 ? 0.0f : c;
}

// Repeats the test of ZoomFeedback so that the warning appears when a preset is applied and not on
// each frame. The two conditions have to stay in step.
void OrbitalCamera::CheckZoomFeedback(const CameraSettings& preset) const {
  const float a = engine::Mathf::Clamp01(preset.scrollSmoothness);
  const float c = preset.scrollSensitivity * (1 - a);
  if (std::isfinite(c) && c < 1) return;
  engine::Log::Warningf("[CAM] zoom of preset '{}' never settles (sensitivity x (1 - smoothness) = {}); using {}",
                        preset.name, c, kMaxZoomFeedback);
}

void OrbitalCamera::ZoomStep(float scroll, float n) {
  // While the zoom tween runs it owns distance, so input must not add to it.
  if (tweeningCameraZoom || n <= 0) return;
  if (cameraLocked) {
    // Dropping the carried step keeps an old zoom from resuming when the camera is unlocked.
    oldScroll = 0;
    return;
  }
  if (!std::isfinite(oldScroll)) oldScroll = 0;
  if (!std::isfinite(scroll)) scroll = 0;
  // Per reference frame: step = c * step' + g * z, with the frame's z spread evenly over its n
  // reference frames. At 60 frames a second this is Lerp(oldScroll, z, smoothness) * sensitivity.
  const CameraSettings& P = *currentPreset;
  const float c = ZoomFeedback(P);
  const float g = P.scrollSensitivity * engine::Mathf::Clamp01(P.scrollSmoothness);
  const float u = scroll / n;
  const float cn = std::pow(c, n);
  const float kept = c * (1 - cn) / (1 - c);  // c + c² + ... + cⁿ
  // Example with c = 0.75, no input and oldScroll = 0.1: one frame of n = 2 has kept = 1.3125 and
  // moves 0.13125. Two frames of n = 1 move 0.075 and 0.05625, the same total.
  const float travelled = oldScroll * kept + g * u / (1 - c) * (n - kept);
  // Must follow the line above, which needs the step carried in from the previous frame. In the
  // same example 0.5625 * 0.1 = 0.05625 is carried on.
  oldScroll = cn * oldScroll + g * u * (1 - cn) / (1 - c);
  distance = engine::Mathf::Clamp(distance + travelled, targetSettings.scrollLimits.x, targetSettings.scrollLimits.y);
}

// These values feed into the next frame, so a single NaN or infinity would stay for good. Runs
// after the steps and before PlaceHolder, so that a bad value does not reach the transform. An
// angle without a usable value falls back to 0 or to the middle of its range, the distance to its
// clamped default.
void OrbitalCamera::KeepFinite() {
  if (!std::isfinite(posX)) posX = 0;
  if (!std::isfinite(posY)) posY = (targetSettings.yLock.x + targetSettings.yLock.y) / 2;
  if (!std::isfinite(deltaX)) deltaX = 0;
  if (!std::isfinite(deltaY)) deltaY = 0;
  if (!std::isfinite(oldScroll)) oldScroll = 0;
  if (!std::isfinite(distance)) {
    distance = engine::Mathf::Clamp(targetSettings.defaultDistance, targetSettings.scrollLimits.x,
                                    targetSettings.scrollLimits.y);
  }
}

void OrbitalCamera::PlaceHolder() {
  // Keep the horizontal angle within -pi..pi, however far it ran.
  posX = std::remainder(posX, 2 * kPi);
  engine::Transform* holder = camHolder.get();
  engine::Transform* pivot = root.get();
  if (!holder || !pivot) return;
  // Uses the tweened height in targetSet, not the one in the preset, so a change of height is
  // gradual.
  const Vector3 lift{0, targetSet.cameraHeight, 0};
  holder->SetLocalPosition(CalculateCameraPos(posX, posY, distance, targetSettings.ovalX, targetSettings.ovalY).offset +
                           lift);
  // The point looked at is raised by the same lift as the holder, so the height shifts the view
  // without tilting it.
  const Vector3 look = pivot->position() + lift - holder->position();
  // A holder practically on the point it looks at has no viewing direction; its rotation is then
  // left as it was.
  if (look.sqrMagnitude() > 1e-12f) holder->SetRotation(Quaternion::LookRotation(look, Vector3::up()));
}

// ---- transitions --------------------------------------------------------------------------------

engine::Routine OrbitalCamera::IdleWait(float seconds) {
  // Switched off before the wait and on only after it, so stopping the routine halfway leaves idle
  // rotation off.
  idleRotation = false;
  co_await engine::Seconds{seconds};
  idleRotation = true;
}

void OrbitalCamera::FocusIdleStart() {
  // Without this an older wait would still run and could start the rotation too early.
  if (idleRoutine_) StopRoutine(idleRoutine_);
  idleRotation = false;
  idleRoutine_ = StartRoutine(IdleWait(idleRotationTime));
}

// Blends towards the new limits, oval, distance and height over cameraTransitionTime. A null
// preset changes nothing, not even the limits. The new preset becomes current only when the
// distance tween completes; until then Tick works with the old one.
void OrbitalCamera::ChangeCameraSettings(std::shared_ptr<CameraSettings> newSettings,
                                         const SelectableCameraSettings& s) {
  if (!newSettings) return;
  CheckZoomFeedback(*newSettings);
  // An earlier transition stops where it is; this one starts from there.
  engine::KillTweensOf(this);
  tweeningCameraZoom = true;
  // The scroll limits switch at once. ZoomStep pauses while tweeningCameraZoom is set, so it does
  // not clamp the distance to them halfway through the blend.
  targetSettings.scrollLimits = s.scrollLimits;
  const float t = cameraTransitionTime;
  auto tween = [this, t](auto get, auto set, auto end) {
    using V = decltype(end);
    // Each tween has this component as its target, so KillTweensOf(this) stops them together and
    // leaves the flight alone, whose tweens belong to the holder.
    return engine::TweenProperty<V>(this, get, set, end, t).SetEase(transitionEase);
  };
  tween([](OrbitalCamera& c) { return c.targetSettings.yLock; },
        [](OrbitalCamera& c, engine::Vector2 v) { c.targetSettings.yLock = v; }, s.yLock);
  // All these tweens last equally long, so one completion is enough to release the zoom and
  // install the preset. The capture keeps the preset alive until then.
  tween([](OrbitalCamera& c) { return c.distance; }, [](OrbitalCamera& c, float v) { c.distance = v; },
        s.defaultDistance)
      .OnComplete([self = engine::Ref<OrbitalCamera>(this), newSettings] {
        if (!self) return;
        self->tweeningCameraZoom = false;
        self->currentPreset = newSettings;
      });
  tween([](OrbitalCamera& c) { return c.targetSettings.ovalY; },
        [](OrbitalCamera& c, float v) { c.targetSettings.ovalY = v; }, s.ovalY);
  tween([](OrbitalCamera& c) { return c.targetSettings.ovalX; },
        [](OrbitalCamera& c, float v) { c.targetSettings.ovalX = v; }, s.ovalX);
  tween([](OrbitalCamera& c) { return c.targetSet.cameraHeight; },
        [](OrbitalCamera& c, float v) { c.targetSet.cameraHeight = v; }, newSettings->cameraHeight);
  tween([](OrbitalCamera& c) { return c.fixedHeight; }, [](OrbitalCamera& c, float v) { c.fixedHeight = v; },
        newSettings->cameraHeight);
}

// Kills the flight and unlocks the camera, but a killed flight leaves the holder detached and
// animatingCamera set. Callers must deal with both: Fly and DeFocusCamera start a new flight,
// ForceCamera and ResetToDefaults clear the flag and attach the holder again.
void OrbitalCamera::StopTransitions() {
  if (engine::Transform* holder = camHolder.get()) engine::KillTweensOf(holder);
  if (engine::Transform* pivot = root.get()) engine::KillTweensOf(pivot);
  cameraLocked = false;
}

// Puts the pivot at R with rotation Q at once and lets only the holder travel, to the place that
// angles h and v give around it. The angles are stored on arrival, when the holder is attached
// again and Tick resumes.
void OrbitalCamera::Fly(const Vector3& R, const Quaternion& Q, float h, float v, const SelectableCameraSettings& S,
                        const std::shared_ptr<CameraSettings>& preset) {
  engine::Transform* holder = camHolder.get();
  engine::Transform* pivot = root.get();
  if (!holder || !pivot) return;
  // A flight still under way stops where it is, without its completion.
  StopTransitions();
  animatingCamera = true;
  // Detached before the pivot moves, or the pivot would carry the holder along and the flight
  // would start from the wrong place.
  holder->SetParent(nullptr, true);
  pivot->SetPosition(R);
  pivot->SetRotation(Q);
  const Vector3 o = Yaw(Q) * CalculateCameraPos(h, v, S.defaultDistance, S.ovalX, S.ovalY).offset;
  // Without a preset the current height stays, in line with ChangeCameraSettings, which ignores a
  // null preset.
  const float height = preset ? preset->cameraHeight : targetSet.cameraHeight;
  const Vector3 E = R + o + Vector3{0, height, 0};
  engine::Ref<OrbitalCamera> self(this);
  engine::TweenMove(holder, E, cameraTransitionTime).SetEase(transitionEase).OnComplete([self, h, v] {
    if (!self) return;
    self->animatingCamera = false;
    self->posX = h;
    self->posY = v;
    if (self->camHolder && self->root) self->camHolder->SetParent(self->root.get(), true);
  });
  const Vector3 look = R - E;
  if (look.sqrMagnitude() > 1e-12f) {
    engine::TweenRotate(holder, Quaternion::LookRotation(look, Vector3::up()), cameraTransitionTime)
        .SetEase(transitionEase);
  }
}

// Flies to the entry view nearest to where the camera is now. An object without entry points uses
// the angles in its camSettings.
void OrbitalCamera::FocusCamera(Selectable* selectable, const engine::RaycastHit&) {
  if (!selectable) return;
  engine::Log::Info("[CAM] FocusCamera");
  focused = true;
  FocusIdleStart();
  ChangeCameraSettings(selectable->cameraPreset.shared(), selectable->camSettings);

  engine::Transform* st = selectable->transform();
  const Vector3 c = camHolder ? camHolder->position() : Vector3::zero();
  selectable->RecalculateEntryPoints();
  const Quaternion yaw = Yaw(st->rotation());
  float h = selectable->camSettings.horizontal;
  float v = selectable->camSettings.vertical;
  // Negative means nothing chosen yet, since a squared distance cannot be below 0. Squared
  // distances 9, 4 and 4 pick the second entry: a tie keeps the earlier one.
  float best = -1;
  for (const auto& e : selectable->entryPoints) {
    // Entry positions are in the object's frame, so they are turned by its yaw and moved to its
    // position before being compared with the world position of the camera.
    const float d = (yaw * e.position + st->position() - c).sqrMagnitude();
    if (best < 0 || d < best) {
      best = d;
      h = e.horizontal;
      v = e.vertical;
    }
  }
  Fly(selectable->camSettings.center + st->position(), st->rotation(), h, v, selectable->camSettings,
      selectable->cameraPreset.shared());
}

// Moves the pivot to the exit point nearest to the camera and flies the holder there, facing the
// object just left. Without a usable exit point the world origin serves as exit. The default
// settings are restored first, so they apply even when the holder or pivot is unset.
void OrbitalCamera::DeFocusCamera(Selectable* selectable, const engine::RaycastHit&) {
  engine::Log::Info("[CAM] De FocusCamera");
  focused = false;
  FocusIdleStart();
  ChangeCameraSettings(defaultPreset.shared(), defaultSettings);
  engine::Transform* holder = camHolder.get();
  engine::Transform* pivot = root.get();
  if (!holder || !pivot) return;

  const Vector3 c = holder->position();
  Vector3 exit = Vector3::zero();
  float best = -1;
  Vector3 target = Vector3::zero();
  if (selectable) {
    for (const auto& e : selectable->exitPoints) {
      if (!e) continue;
      const float d = (e->position() - c).sqrMagnitude();
      if (best < 0 || d < best) {
        best = d;
        exit = e->position();
      }
    }
    target = selectable->transform()->position() + selectable->camSettings.center;
  }
  // A car standing on its exit point gives no direction: the camera then looks along the default
  // angles (h = pi, v = pi / 2) rather than along a NaN.
  const Vector3 d = (target - exit).normalized();
  // For d = (1, 0, 0), h is pi / 2 + pi, about 4.71, which PlaceHolder later wraps to about -1.57.
  // A level direction gives v = pi / 2.
  const float h = std::atan2(d.x, d.z) + kPi;
  const float v = std::sin(d.y) + kPi / 2;

  StopTransitions();
  animatingCamera = true;
  holder->SetParent(nullptr, true);
  pivot->SetPosition(exit);
  pivot->SetRotation(Quaternion::identity());
  // The pivot has just lost its rotation, so the offset is already in world axes and needs no yaw,
  // unlike in Fly.
  const Vector3 o =
      CalculateCameraPos(h, v, defaultSettings.defaultDistance, defaultSettings.ovalX, defaultSettings.ovalY).offset;
  const float height = defaultPreset ? defaultPreset->cameraHeight : 0.0f;
  const Vector3 E = exit + o + Vector3{0, height, 0};
  posX = h;
  posY = v;
  // Speed left over from a drag must not turn the camera once it has landed.
  deltaX = deltaY = 0;
  engine::Ref<OrbitalCamera> self(this);
  engine::TweenMove(holder, E, cameraTransitionTime).SetEase(transitionEase).OnComplete([self] {
    if (!self) return;
    self->animatingCamera = false;
    if (self->camHolder && self->root) self->camHolder->SetParent(self->root.get(), true);
  });
  // Leaves the height out, as PlaceHolder does by lifting both ends, so the rotation on landing
  // agrees with the one Tick sets.
  const Vector3 look = -o.normalized();
  if (look.sqrMagnitude() > 0) {
    engine::TweenRotate(holder, Quaternion::LookRotation(look, Vector3::up()), cameraTransitionTime)
        .SetEase(transitionEase);
  }
}

// Sets the pivot and the two angles without a transition and leaves the distance alone. The next
// Tick places the holder and clamps the vertical angle to yLock.
void OrbitalCamera::ForceCamera(const Vector3& position, float, float horziontal, float vertical) {
  engine::Log::Info("[CAM] ForceCamera");
  engine::Transform* pivot = root.get();
  if (!pivot) return;
  // A flight under way would put its own angles back when it ends: this placement wins.
  if (animatingCamera) {
    // The killed flight will not run its completion, so its clean-up, clearing the flag and
    // attaching the holder, is done here.
    StopTransitions();
    animatingCamera = false;
    if (camHolder) camHolder->SetParent(pivot, true);
  }
  pivot->SetPosition(position);
  posX = horziontal;
  posY = vertical;
}

// Slides the camera inside its holder. Orbit and flights move the holder or the pivot, so this can
// run alongside them; a new call replaces a slide still under way.
void OrbitalCamera::SetLocalOffset(const Vector3& offset) {
  localOffset = offset;
  engine::Transform* c = cam.get();
  if (!c) return;
  engine::KillTweensOf(c);
  engine::TweenLocalMove(c, offset, cameraTransitionTime).SetEase(transitionEase);
}

// Restores the default state at once, without tweens. The kills come first so that no running
// tween overwrites the restored values. The pivot's position and the horizontal angle are left as
// they are.
void OrbitalCamera::ResetToDefaults() {
  engine::KillTweensOf(this);
  StopTransitions();
  if (idleRoutine_) StopRoutine(idleRoutine_);
  idleRoutine_ = {};
  idleRotation = false;
  animatingCamera = false;
  tweeningCameraZoom = false;
  focused = false;
  if (engine::Transform* pivot = root.get()) {
    // Only a flight cut short leaves the holder outside the pivot.
    if (camHolder && camHolder->parent() != pivot) camHolder->SetParent(pivot, true);
    pivot->SetRotation(Quaternion::identity());
  }
  targetSettings = LimitsOf(defaultSettings);
  distance = defaultSettings.defaultDistance;
  if (defaultPreset) {
    currentPreset = defaultPreset.shared();
    targetSet.cameraHeight = defaultPreset->cameraHeight;
    fixedHeight = defaultPreset->cameraHeight;
  }
  deltaX = deltaY = 0;
  oldScroll = 0;
  // posY may come from an object with wider limits: 2.8 becomes 1.55 under a yLock of 0.9 to 1.55.
  posY = engine::Mathf::Clamp(posY, targetSettings.yLock.x, targetSettings.yLock.y);
}

}  // namespace Kit::StandardCamera
