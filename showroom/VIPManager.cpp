/*
 * Runs the video of a VIP room from entry to exit. OnEnter locks input, focuses the panel and
 * hands its player to Play, which fetches a playable address and starts it. The end of the video,
 * a player error or a failed fetch leads to ExitVideo, while leaving the showroom leads to EndNow.
 * The flag on_ ties this together: late callbacks test it, and the player they belong to, before
 * they act.
 */
#include "showroom/VIPManager.h"

#include "catalogue/Car.h"
#include "catalogue/Manifest.h"
#include "catalogue/ObjectReferences.h"
#include "core/Hub.h"
#include "core/InitManager.h"
#include "core/Stage.h"
#include "interaction/InputManager.h"
#include "interaction/Interactable.h"
#include "interaction/InteractionManager.h"
#include "interaction/SelectionManager.h"
#include "interaction/StandardInteraction.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "showroom/ShowroomManager.h"
#include "ui/UIManager.h"
#include "ui/VideoSource.h"

using Client::Stage;
using Client::Models::Objects::ShowroomType;
using Stages = Base::InitManager<Stage>;

namespace {
template <typename T>
T* Find() {
  return Base::InstanceManifest::GetInstance<T>();
}

// Clears the selection stack and interacts with the selectable as if it had been tapped.
void Focus(Kit::Interactions::Selectable* selectable) {
  if (!selectable) return;
  if (auto* selection = Platform::P::SelectionManager()) selection->ClearStack();
  if (auto* interaction = Platform::P::InteractionManager())
    interaction->TryInteract(selectable, engine::RaycastHit{}, true);
}
}  // namespace

void VIPManager::Awake() { Base::InstanceManifest::Register(this); }

void VIPManager::Start() {
  engine::Ref<VIPManager> self(this);
  mapExitToken_ = Stages::AddFunction(
      [self] {
        if (self) self->EndNow();
      },
      Stage::OnMapExit);
}

void VIPManager::OnDestroy() {
  Stages::RemoveFunction(mapExitToken_, Stage::OnMapExit);
  // Moved into a local before the call, so code run by the canceller can assign cancelFetch_
  // without destroying the function being executed.
  if (auto cancel = std::move(cancelFetch_)) cancel();
  Unsubscribe();
  // Input never stays locked by a manager that is gone.
  if (on_) SetInput(true);
}

void VIPManager::SetInput(bool on) {
  // Locking and unlocking use the same hold name, so the unlock must go through here as well to
  // release what the lock took.
  if (auto* input = Find<InputManager>()) input->SetControls(on, InputHold);
  if (auto* taps = Find<Kit::Interactions::StandardInteraction>()) taps->SetControls(on, InputHold);
}

void VIPManager::OnEnter() {
  auto* showroom = Find<ShowroomManager>();
  const auto* manifest = showroom ? showroom->Manifest() : nullptr;
  // Without a loaded manifest, or in a room of another type, nothing is locked and on_ stays as it
  // was.
  if (!manifest || manifest->Type != ShowroomType::VIP) return;
  // Set before Play, since the fetch and player callbacks ignore their calls while it is false.
  on_ = true;
  SetInput(false);
  if (auto* ui = Find<UIManager>()) ui->ActiveVideoVIP3DUI();
  auto* references = Platform::P::ReferenceManager();
  using Client::ObjectReferenceType;
  Client::ObjectReference* panel =
      references ? references->GetReference(ObjectReferenceType::VideoPanel, "VIP_VIDEO_SELECTABLE") : nullptr;
  Client::ObjectReference* mesh =
      references ? references->GetReference(ObjectReferenceType::VideoPanel, "VIP_VIDEO_MESH") : nullptr;
  if (panel) Focus(panel->GetComponent<Kit::Interactions::Selectable>());
  if (engine::VideoPlayer* p = mesh ? mesh->GetComponent<engine::VideoPlayer>() : nullptr) Play(p);
}

void VIPManager::Play(engine::VideoPlayer* p) {
  // The scene's address is read only when the player is new, because playing overwrites p->url. If
  // the scene gives A and the fetch returns B, a second Play on this player must fetch A again,
  // not B.
  if (subscribed_.get() != p) {
    Unsubscribe();
    Subscribe(p);
    sourceUrl_ = p->url;
  }
  player.Reset(p);
  // A fetch still running for an earlier Play is dropped, so it cannot start its video over this
  // one.
  if (auto cancel = std::move(cancelFetch_)) cancel();
  engine::Ref<VIPManager> self(this);
  engine::Ref<engine::VideoPlayer> target(p);
  cancelFetch_ = Kit::UI::FetchVideo(
      sourceUrl_,
      [self, target](const std::string& playable) {
        VIPManager* vip = self.get();
        engine::VideoPlayer* vp = target.get();
        // Drops a result that arrives after the video has ended or after another player has taken
        // over.
        if (!vip || !vp || !vip->on_ || vip->player.get() != vp) return;
        // The fetch is finished, so there is nothing left to cancel.
        vip->cancelFetch_ = nullptr;
        engine::Log::Info("[Kyvo] [VIPManager] playing " + playable);
        vp->url = playable;
        vp->Play();
      },
      [self, target] {
        VIPManager* vip = self.get();
        if (!vip || !vip->on_ || vip->player.get() != target.get()) return;
        vip->cancelFetch_ = nullptr;
        engine::Log::Error("[Kyvo] [VIPManager] the video cannot be played");
        vip->ExitVideo();
      });
}

// Expects the former player to be unsubscribed already, since the two tokens are overwritten here.
void VIPManager::Subscribe(engine::VideoPlayer* p) {
  subscribed_.Reset(p);
  engine::Ref<VIPManager> self(this);
  endToken_ = p->loopPointReached.Add([self](engine::VideoPlayer* vp) {
    VIPManager* vip = self.get();
    if (vip && vip->on_ && vip->player.get() == vp) vip->ExitVideo();
  });
  errorToken_ = p->errorReceived.Add([self](engine::VideoPlayer* vp, const std::string&) {
    VIPManager* vip = self.get();
    if (!vip || !vip->on_ || vip->player.get() != vp) return;
    engine::Log::Error("[Kyvo] [VIPManager] the video cannot be played");
    vip->ExitVideo();
  });
}

void VIPManager::Unsubscribe() {
  // A player destroyed with its scene needs no removal, but the reference and tokens are still
  // reset.
  if (engine::VideoPlayer* p = subscribed_.get()) {
    p->loopPointReached.Remove(endToken_);
    p->errorReceived.Remove(errorToken_);
  }
  subscribed_.Reset(nullptr);
  endToken_ = errorToken_ = 0;
}

// Also called from within the player's own event handlers. The subscription and sourceUrl_ are
// kept, so the same player can be played again; meanwhile its events are ignored because on_ is
// false.
void VIPManager::ExitVideo() {
  SetInput(true);
  engine::Log::Info("Exit");
  // Cleared before the player is stopped, so an event raised by stopping cannot lead back in here.
  on_ = false;
  if (auto cancel = std::move(cancelFetch_)) cancel();
  if (engine::VideoPlayer* p = player.get()) p->Stop();
  player.Reset(nullptr);
  if (auto* ui = Find<UIManager>()) ui->HideVideoVIP3DUI();
  auto cars = engine::SceneManager::FindObjectsOfType<Client::Car>();
  // Goes to the first car found; in a room without cars no new focus is made.
  if (!cars.empty()) Focus(cars.front());
}

void VIPManager::EndNow() {
  // Done before the on_ test, so a leftover fetch is cancelled even when no video is on.
  if (auto cancel = std::move(cancelFetch_)) cancel();
  if (!on_) return;
  on_ = false;
  SetInput(true);
  if (engine::VideoPlayer* p = player.get()) p->Stop();
  player.Reset(nullptr);
  // Unlike ExitVideo, this lets go of the player, which belongs to the showroom being left.
  Unsubscribe();
  if (auto* ui = Find<UIManager>()) ui->HideVideoVIP3DUI();
}
