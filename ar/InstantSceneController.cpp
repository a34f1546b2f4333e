/*
 * Drives the instant tracker from enable to destruction. OnEnable starts SetUp, which waits some
 * frames and then calls Subscribe; from then on the tracker's events write `state` and the
 * trackable's write `isTracking`, two values that can differ. Update reads `state` to decide
 * whether a press may start tracking. The handlers stay bound while the component is disabled and
 * are removed in OnDestroy or when a changed tracker is bound.
 */
#include "ar/InstantSceneController.h"

#include "platform/ar/Permission.h"
#include "platform/core/Log.h"
#include "platform/input/Gestures.h"
#include "platform/render/Screen.h"
#include "platform/text/TextFormat.h"

void InstantSceneController::OnEnable() {
  isInitialized = false;
  StartRoutine(SetUp());
}

engine::Routine InstantSceneController::SetUp() {
  engine::Screen::sleepTimeout = engine::SleepTimeout::NeverSleep;
  if (!engine::ar::CameraPermission::Has()) engine::ar::CameraPermission::Request();
  // The wait has a fixed length, so set-up completes whether or not the permission has been
  // granted by then.
  for (int i = 0; i < kSetUpFrames; ++i) co_await engine::NextFrame{};
  Subscribe();
  if (auto* t = tracker.get()) t->SetDeviceHeightAboveGround(distance);
  engine::Log::Info("[Kyvo] OnSDKInitialized");
  isInitialized = true;
}

// Enabling again must not bind the handlers a second time: each event would then be handled
// (and logged) once per enable.
void InstantSceneController::Subscribe() {
  engine::Ref<InstantSceneController> self(this);
  if (auto* t = tracker.get(); t && boundTracker_.get() != t) {
    // This drops the trackable's handlers too and empties `boundTrackable_`, which makes the block
    // below bind them again. With that block placed first, a change of tracker would leave the
    // trackable unbound.
    Unsubscribe();
    loaded_ = t->OnTargetsLoaded.Add([self] {
      if (!self) return;
      engine::Log::Info("[AR] OnTargetsLoaded");
      if (auto* tr = self->tracker.get()) tr->SetState(State::Tracking);
    });
    changed_ = t->OnStateChanged.Add([self](State s) {
      if (!self) return;
      engine::Log::Info(engine::text::Format("[AR] On state changed: {0}", engine::ar::ToString(s)));
      self->state = s;
    });
    // Only logs and touches no member, so unlike the handlers above it needs no `self`.
    failed_ = t->OnFailedStateChange.Add([](State s, const std::string& message) {
      engine::Log::Error(engine::text::Format("[AR] err: {0} | {1}", engine::ar::ToString(s), message));
    });
    error_ = t->OnError.Add([](const std::string& message) { engine::Log::Error("[AR] err: " + message); });
    boundTracker_.Reset(t);
  }
  if (auto* tr = trackable.get(); tr && boundTrackable_.get() != tr) {
    recognized_ = tr->OnSceneRecognized.Add([self] {
      if (self) self->isTracking = true;
    });
    lost_ = tr->OnSceneLost.Add([self] {
      if (self) self->isTracking = false;
    });
    boundTrackable_.Reset(tr);
  }
}

void InstantSceneController::Unsubscribe() {
  if (auto* t = boundTracker_.get()) {
    t->OnTargetsLoaded.Remove(loaded_);
    t->OnStateChanged.Remove(changed_);
    t->OnFailedStateChange.Remove(failed_);
    t->OnError.Remove(error_);
  }
  boundTracker_.Reset();
  if (auto* tr = boundTrackable_.get()) {
    tr->OnSceneRecognized.Remove(recognized_);
    tr->OnSceneLost.Remove(lost_);
  }
  boundTrackable_.Reset();
}

void InstantSceneController::OnDestroy() { Unsubscribe(); }

void InstantSceneController::ForceStartTracking() {
  engine::Log::Info("[AR] START TRACKING");
  if (auto* t = tracker.get()) t->SetState(State::Tracking);
}

void InstantSceneController::ResetSDK() {
  if (auto* t = tracker.get()) t->SetState(State::Initializing);
  if (auto* ind = indicator.get()) ind->SetActive(true);
}

void InstantSceneController::Update() {
  auto* t = tracker.get();
  if (!t) return;
  // Sent every frame so that a change of `distance` takes effect without another enable.
  t->SetDeviceHeightAboveGround(distance);
  bool pressed = false;
  for (const engine::Finger& f : engine::Gestures::Fingers()) pressed = pressed || f.down;
  // The `state` test keeps later presses from asking again once tracking runs.
  if (pressed && t->CanStartTracking() && state == State::Initializing) {
    engine::Log::Info("START");
    t->SetState(State::Tracking);
  }
}
