/*
 * Mirrors the instant tracker's state and turns a press into a placement. Methods ask the tracker
 * for a change through SetState, and `state` follows when the tracker's event reaches
 * OnStateChanged; apart from that handler only OnEnable writes it. Enabling starts SetUp, which
 * sets `isInitialized` two frames later; until then Update shows or hides the indicator but
 * ignores presses. While `state` is Tracking, Update does nothing at all.
 */
#include "ar/InstantPlacementController.h"

#include "platform/ar/Permission.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/input/Gestures.h"
#include "platform/render/Screen.h"
#include "platform/text/TextFormat.h"
#include "platform/ui/EventSystem.h"

using engine::ar::InstantTracker;

void InstantPlacementController::Awake() { Subscribe(); }

// The tracker's events are bound once, as the scene binds them.
void InstantPlacementController::Subscribe() {
  InstantTracker* t = tracker.get();
  // Awake and OnEnable both come here, so a tracker that is set only after Awake is still bound on
  // the next enable, while one already bound is not bound twice.
  if (!t || subscribed_) return;
  engine::Ref<InstantPlacementController> self(this);
  loaded_ = t->OnTargetsLoaded.Add([self] {
    if (self) self->OnTargetsLoaded();
  });
  changed_ = t->OnStateChanged.Add([self](State s) {
    if (self) self->OnStateChanged(s);
  });
  failed_ = t->OnFailedStateChange.Add([self](State s, const std::string& m) {
    if (self) self->OnFailedStateChange(s, m);
  });
  error_ = t->OnError.Add([self](const std::string& m) {
    if (self) self->OnError(m);
  });
  subscribed_.Reset(t);
}

void InstantPlacementController::OnDestroy() {
  // The tokens were issued by the tracker held in `subscribed_`, so they are handed back there and
  // not to `tracker`, a public field that may have changed.
  if (InstantTracker* t = subscribed_.get()) {
    t->OnTargetsLoaded.Remove(loaded_);
    t->OnStateChanged.Remove(changed_);
    t->OnFailedStateChange.Remove(failed_);
    t->OnError.Remove(error_);
  }
}

void InstantPlacementController::OnEnable() {
  isInitialized = false;
  Subscribe();
  if (InstantTracker* t = tracker.get()) {
    // Events report changes only, so the state the tracker is already in has to be copied here.
    state = t->state();
    t->SetDeviceHeightAboveGround(distance);
  }
  if (auto* ind = indicator.get()) ind->SetActive(false);
  StartRoutine(SetUp());
}

engine::Routine InstantPlacementController::SetUp() {
  engine::Screen::sleepTimeout = engine::SleepTimeout::NeverSleep;
  // The answer is not waited for: the routine goes on after two frames, and `isInitialized` says
  // nothing about the permission.
  if (!engine::ar::CameraPermission::Has()) engine::ar::CameraPermission::Request();
  co_await engine::NextFrame{};
  co_await engine::NextFrame{};
  if (InstantTracker* t = tracker.get()) t->SetDeviceHeightAboveGround(distance);
  engine::Log::Info("[Kyvo] OnSDKInitialized");
  isInitialized = true;
  if (auto* r = root.get()) r->transform()->SetLocalScale(engine::Vector3::one() * contentScale);
}

void InstantPlacementController::ResetSDK() {
  if (state == State::Tracking)
    if (InstantTracker* t = tracker.get()) t->SetState(State::Initializing);
  // Shown at once; the next Update outside Tracking sets it again from CanStartTracking.
  if (auto* ind = indicator.get()) ind->SetActive(true);
  if (auto* r = root.get()) r->SetActive(false);
}

void InstantPlacementController::ForceStartTracking() {
  InstantTracker* t = tracker.get();
  if (!t || !t->CanStartTracking() || state == State::Tracking) return;
  engine::Log::Info(engine::text::Format("[AR] Start tracking ({0})", engine::ar::ToString(state)));
  t->SetState(State::Tracking);
  if (auto* ind = indicator.get()) ind->SetActive(false);
}

void InstantPlacementController::OnTargetsLoaded() {
  if (InstantTracker* t = tracker.get()) t->SetState(State::Tracking);
}

void InstantPlacementController::OnFailedStateChange(State failedState, const std::string& message) {
  engine::Log::Error("[AR] " + std::string(engine::ar::ToString(failedState)) + ": " + message);
}

void InstantPlacementController::OnError(const std::string& message) { engine::Log::Error(message); }

void InstantPlacementController::ToggleState() {
  InstantTracker* t = tracker.get();
  if (!t) return;
  t->SetState(state == State::Initializing ? State::Tracking : State::Initializing);
}

void InstantPlacementController::Update() {
  if (state == State::Tracking) return;
  InstantTracker* t = tracker.get();
  canStartTracking = t && t->CanStartTracking();
  if (auto* ind = indicator.get()) ind->SetActive(canStartTracking);
  // A press on an interface control (the AR panel's buttons, which then hold the input focus) is
  // not a placement, and neither is one before the set-up has finished.
  bool pressed = false;
  // Presses are merged into one flag, because two fingers landing in the same frame would
  // otherwise toggle twice, to tracking and straight back.
  for (const engine::Finger& f : engine::Gestures::Fingers()) pressed = pressed || f.down;
  if (!pressed || !canStartTracking || !isInitialized) return;
  if (engine::ui::EventSystem::currentSelectedGameObject()) return;
  // The state event has to arrive before this returns, since the next line reads `state` to learn
  // whether tracking began.
  ToggleState();
  if (state != State::Tracking) return;  // the tracker refused
  engine::Log::Info("[AR] tracking started");
  if (auto* ind = indicator.get()) ind->SetActive(false);
  if (auto* r = root.get()) {
    r->SetActive(true);
    r->transform()->SetLocalScale(engine::Vector3::one() * contentScale);
  }
}
