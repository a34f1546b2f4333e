/*
 * Finds a surface each frame, eases the indicator toward it and places the content on a tap.
 * Update runs HitTest first because it writes `HasPose` and `placementPose`, which MoveIndicator
 * and, through SubmitPose, DetectTap use in the same frame. Once SubmitPose sets `placed`, the
 * indicator is hidden and taps change nothing until ResetSDK or ConfigForStart clears it.
 */
#include "ar/Placer.h"

#include <algorithm>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/Gestures.h"
#include "platform/text/TextFormat.h"
#include "platform/ui/EventSystem.h"

using engine::Quaternion;
using engine::Vector3;

Quaternion Placer::FacingAway(Vector3 forward, Vector3 up, Quaternion fallback) {
  constexpr float kFlat = 1e-3f;
  forward.y = 0;
  if (forward.magnitude() < kFlat) {
    // A view straight down, forward (0, -1, 0) with up (0, 0, 1), flattens to nothing, so the
    // heading becomes (0, 0, 1).
    forward = up;
    forward.y = 0;
  }
  if (forward.magnitude() < kFlat) return fallback;
  return Quaternion::LookRotation(forward.normalized());
}

void Placer::ConfigForStart() {
  placed = false;
  if (auto* r = root.get()) {
    r->SetActive(false);
    r->transform()->SetLocalScale(Vector3::one() * contentScale);
  }
}

void Placer::SubmitPose(bool force) {
  // `force` moves content that is already placed, but even then a pose is required.
  if (!HasPose || (placed && !force)) return;
  if (auto* t = target.get()) {
    t->SetPosition(placementPose.position);
    t->SetRotation(placementPose.rotation);
  }
  if (auto* r = root.get()) {
    r->transform()->SetLocalScale(Vector3::one() * contentScale);
    r->SetActive(true);
  }
  placed = true;
  engine::Log::Info(engine::text::Format("[AR] placed at ({0:F2}, {1:F2}, {2:F2})", placementPose.position.x,
                                         placementPose.position.y, placementPose.position.z));
}

void Placer::ResetSDK() {
  placed = false;
  if (auto* r = root.get()) r->SetActive(false);
}

void Placer::Update() {
  engine::ar::ARSession* s = session.get();
  if (!s || !s->isActiveAndEnabled()) {
    // Cleared so that a call to SubmitPose cannot use a pose from before the session stopped.
    HasPose = false;
    if (auto* ind = indicator.get()) ind->SetActive(false);
    return;
  }
  HitTest();
  MoveIndicator();
  DetectTap();
}

void Placer::HitTest() {
  engine::Camera* c = cam.get();
  engine::ar::ARPlaneManager* planes = planeManager.get();
  std::vector<engine::ar::Pose> hits;
  const bool had = HasPose;
  HasPose = c && planes && planes->Raycast(c->ViewportPointToRay({0.5f, 0.5f, 0}), hits);
  if (HasPose != had) engine::Log::Info(HasPose ? "[AR] surface found" : "[AR] surface lost");
  if (!HasPose) return;
  placementPose.position = hits.front().position;
  // The former rotation is the fallback, so the heading holds when the view gives none.
  placementPose.rotation = FacingAway(c->transform()->forward(), c->transform()->up(), placementPose.rotation);
}

void Placer::MoveIndicator() {
  engine::GameObject* ind = indicator.get();
  if (!ind) return;
  if (!HasPose || placed) {
    ind->SetActive(false);
    return;
  }
  ind->SetActive(true);
  engine::Transform* t = ind->transform();
  t->SetRotation(placementPose.rotation);
  // Frame-rate independent to first order, and never past the pose on a long frame.
  const float share = std::min(1.0f, engine::Time::deltaTime * kIndicatorSpeed);
  // At 0.02 s a frame the share is 0.14; at 0.2 s it would be 1.4 and is cut to 1, landing on the
  // pose.
  t->SetPosition(Vector3::Lerp(t->position(), placementPose.position, share));
}

void Placer::DetectTap() {
  bool touched = false;
  for (const engine::Finger& f : engine::Gestures::Fingers()) touched = touched || f.set || f.down;
  if (touched) {
    // The first touched frame counts as 0. With frames of 0.05 s, four touched frames give 0.15 at
    // release, a tap; six give 0.25, too long.
    time = inputLastFrame ? time + engine::Time::deltaTime : 0;
    inputLastFrame = true;
    return;
  }
  if (!inputLastFrame) return;
  inputLastFrame = false;
  if (time < kTapTime && !engine::ui::EventSystem::currentSelectedGameObject()) SubmitPose(false);
  time = 999;
}

void Placer::VisitFields(engine::Fields& f) {
  f("session", session)("cam", cam)("planeManager", planeManager)("indicator", indicator)("target", target)(
      "root", root)("contentScale", contentScale);
}
