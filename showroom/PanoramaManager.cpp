/*
 * Shows one panorama at a time on a sphere in place of the showroom, moving through the states
 * Hidden, Fetching, Shown and Closing. FetchAndDisplay asks the network for the image and hands
 * the bytes to Display, which hides the content, shows the sphere, switches the camera and holds
 * taps off. Exit starts two timers, and Restore undoes what Display did. Leaving the map runs
 * Cancel and then CloseNow, so neither a fetch nor a sphere outlives its showroom. The state and
 * the fetch number together decide whether a late answer still counts.
 */
#include "showroom/PanoramaManager.h"

#include "core/Hub.h"
#include "core/InitManager.h"
#include "core/Stage.h"
#include "interaction/CameraSet.h"
#include "interaction/OrbitalCamera.h"
#include "interaction/StandardInteraction.h"
#include "net/NetworkingManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "showroom/ContentManager.h"
#include "ui/UIManager.h"

using Client::Stage;
using Stages = Base::InitManager<Stage>;

namespace {
// The name under which the panorama holds taps off.
constexpr const char* kHold = "panorama";

StopperController* Stopper() {
  auto* ui = Platform::P::UIManager();
  return ui ? ui->Stopper.get() : nullptr;
}
}  // namespace

void PanoramaManager::Awake() {
  Base::InstanceManifest::Register(this);
  SetSphere(false);
}

void PanoramaManager::Start() {
  SetSphere(false);
  engine::Ref<PanoramaManager> self(this);
  // The token is kept because OnDestroy needs it to take this function off the stage again.
  mapExitToken_ = Stages::AddFunction(
      [self] {
        if (!self) return;
        self->Cancel();
        self->CloseNow();
      },
      Stage::OnMapExit);
}

void PanoramaManager::OnDestroy() {
  Stages::RemoveFunction(mapExitToken_, Stage::OnMapExit);
  restore_.Kill();
  unblock_.Kill();
}

void PanoramaManager::SetSphere(bool on) {
  if (engine::GameObject* s = sphere.get()) s->SetActive(on);
}

void PanoramaManager::FetchAndDisplay(const std::string& media, int offset, std::function<void()> onShow,
                                      std::function<void()> onFail) {
  // Neither callback runs for an ignored request, so a caller must not wait for one here.
  if (state_ != State::Hidden) {
    engine::Log::Warning("[UI] panorama " + media + " ignored: another one is open");
    return;
  }
  auto* network = Client::C::NetworkingManager();
  if (!network) {
    if (onFail) onFail();
    return;
  }
  state_ = State::Fetching;
  // Each fetch gets its own number, which its callbacks compare with the current one to recognise
  // an answer that has been overtaken.
  const uint64_t fetch = ++fetch_;
  engine::Ref<PanoramaManager> self(this);
  auto queued = network->GetMediaAsync(
      media,
      [self, fetch, media, offset, onShow, onFail](const Base::Networking::HTTP::Body& body,
                                            const Base::Networking::HTTP::Headers&) {
        PanoramaManager* p = self.get();
        if (!p || p->fetch_ != fetch || p->state_ != State::Fetching) return;
        // Going back to Hidden before Display means that an undecodable image leaves the manager
        // ready for the next request, even one started from onFail.
        p->state_ = State::Hidden;
        if (!p->Display(body, offset)) {
          if (onFail) onFail();
          return;
        }
        engine::Log::Info("[UI] panorama shown: " + media);
        if (onShow) onShow();
      },
      [self, fetch, onFail](Base::Networking::HTTP::Status) {
        PanoramaManager* p = self.get();
        if (!p || p->fetch_ != fetch || p->state_ != State::Fetching) return;
        p->state_ = State::Hidden;
        if (onFail) onFail();
      });
  // The cancel function arrives asynchronously. If the manager is gone by then, nobody could call
  // it later, so it is called at once.
  queued.Then([self](const engine::Async<std::function<void()>>& a) {
    if (!a.ok() || !a.value()) return;
    if (PanoramaManager* p = self.get()) p->cancelList_.push_back(a.value());
    else a.value()();
  });
}

bool PanoramaManager::Display(const std::vector<uint8_t>& image, int offset) {
  // Fetching passes this check, so a direct call during a fetch works; the state becomes Shown and
  // the fetch's answer is then dropped.
  if (state_ == State::Shown || state_ == State::Closing) {
    engine::Log::Warning("[UI] panorama already shown");
    return false;
  }
  // The image is decoded before anything in the scene is touched, so a failure leaves the showroom
  // standing.
  auto texture = std::make_shared<engine::Texture2D>(16, 16, false);
  if (!texture->LoadImage(image)) {
    engine::Log::Error("[UI] panorama image could not be read");
    return false;
  }
  texture->name = "Panorama";
  texture_ = texture;
  if (engine::MeshRenderer* r = sphereRenderer.get())
    if (auto m = r->material()) m->SetMainTexture(texture_);
  if (engine::Transform* root = panoramaRoot.get())
    root->SetLocalRotation(engine::Quaternion::Euler(0, static_cast<float>(offset), 0));
  if (auto* content = Platform::P::ContentManager()) content->SetContent(false);
  SetSphere(true);
  if (auto* cameras = Platform::P::CameraManager()) {
    cameras->Enter360();
    // The camera now turns in place at its pivot: the sphere stands around it.
    if (engine::Transform* root = panoramaRoot.get())
      if (auto* camera = cameras->fpsCamera.get(); camera && camera->root) root->SetPosition(camera->root->position());
  }
  // The hold is taken under a name, and Restore must release it under the same one.
  if (auto* taps = Platform::P::StandardInteraction()) taps->SetControls(false, kHold);
  state_ = State::Shown;
  return true;
}

void PanoramaManager::Exit() {
  if (state_ != State::Shown) return;
  state_ = State::Closing;
  if (StopperController* s = Stopper()) s->Show(false);
  engine::Ref<PanoramaManager> self(this);
  // The swap happens while the stopper covers the view: Restore runs at 1 s, and the stopper goes
  // at 2 s.
  restore_ = engine::DelayedCall(1.0f, [self] {
               if (PanoramaManager* p = self.get()) p->Restore();
             }).SetTarget(this);
  unblock_ = engine::DelayedCall(2.0f, [] {
               if (StopperController* s = Stopper()) s->Hide(false);
             }).SetTarget(this);
}

void PanoramaManager::Restore() {
  texture_.reset();
  if (engine::MeshRenderer* r = sphereRenderer.get())
    if (auto m = r->material()) m->SetMainTexture(nullptr);
  if (auto* content = Platform::P::ContentManager()) content->SetContent(true);
  SetSphere(false);
  if (auto* cameras = Platform::P::CameraManager()) cameras->Exit360();
  if (auto* taps = Platform::P::StandardInteraction()) taps->SetControls(true, kHold);
  state_ = State::Hidden;
  engine::Log::Info("[UI] panorama closed");
}

void PanoramaManager::CloseNow() {
  if (state_ != State::Shown && state_ != State::Closing) return;
  // Read before the timers are killed, because it depends on unblock_ still running. If the map
  // exits 0.4 s after Exit, the state is Closing and the stopper must be hidden here; at 1.5 s
  // Restore has already run, CloseNow returns early and unblock_ hides it.
  const bool stopperShown = state_ == State::Closing && unblock_.IsActive();
  restore_.Kill();
  unblock_.Kill();
  Restore();
  if (stopperShown)
    if (StopperController* s = Stopper()) s->Hide(false);
}

void PanoramaManager::Cancel() {
  // The list is moved out first, so a cancel function that leads back into this manager does not
  // change the list being walked.
  auto list = std::move(cancelList_);
  cancelList_.clear();
  for (auto& cancel : list)
    if (cancel) cancel();
  if (state_ == State::Fetching) {
    // The new number makes an answer that still arrives after this point fail its check, so it
    // runs neither onShow nor onFail.
    ++fetch_;
    state_ = State::Hidden;
  }
}

void PanoramaManager::VisitFields(engine::Fields& f) {
  f("panoramaRoot", panoramaRoot)("sphereRenderer", sphereRenderer)("sphere", sphere);
}
