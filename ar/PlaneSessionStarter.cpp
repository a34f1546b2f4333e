/*
 * Waits in a routine for the availability answer, then switches the session and camera background
 * on and readies the placer, with OnDisable as the counterpart.
 */
#include "ar/PlaneSessionStarter.h"

#include "platform/core/Log.h"

void PlaneSessionStarter::OnEnable() { StartRoutine(Begin()); }

engine::Routine PlaneSessionStarter::Begin() {
  co_await engine::Until{[] { return engine::ar::ARSession::availabilityChecked(); }};
  if (engine::ar::ARSession::state() == engine::ar::SessionState::Unsupported) {
    engine::Log::Error("AR Unsupported");
    unsupported.Invoke();
    // Ends before the session or the placer is touched; what happens next is up to the listeners
    // of `unsupported`.
    co_return;
  }
  if (auto* s = session.get()) {
    s->updateSession = true;
    s->matchFrameRate = false;
    s->SetEnabled(true);
  }
  if (auto* b = camBcg.get()) b->SetEnabled(true);
  if (auto* p = placer.get()) p->ConfigForStart();
}

void PlaneSessionStarter::OnDisable() {
  if (auto* s = session.get()) {
    s->SetEnabled(false);
    s->updateSession = false;
    s->matchFrameRate = false;
  }
  if (auto* b = camBcg.get()) b->SetEnabled(false);
  if (auto* p = placer.get()) p->ConfigForStop();
}
