/*
 * Joins the showroom's managers to the interface and the configurator by filling their callback
 * slots with small lambdas and subscribing to their events. Update retries two separate links each
 * frame until each has succeeded once: one needs only the ASP_Manager, the other both the
 * UIManager and the StateManager. Most lambdas look their manager up when called, so a call made
 * while it is absent does nothing or gives a neutral answer. OnDestroy takes back the event and
 * stage subscriptions by their stored tokens.
 */
#include "showroom/InterfaceLink.h"

#include "configurator/AspManager.h"
#include "configurator/Configurator.h"
#include "core/Hub.h"
#include "core/InitManager.h"
#include "core/Stage.h"
#include "platform/core/Scene.h"
#include "showroom/ContentManager.h"
#include "showroom/PanoramaManager.h"
#include "showroom/ShowroomManager.h"
#include "showroom/StateManager.h"
#include "showroom/TeleportManager.h"
#include "showroom/VIPManager.h"
#include "ui/UIManager.h"

using Stages = Base::InitManager<Client::Stage>;

namespace {
template <typename T>
T* Find() {
  return Base::InstanceManifest::GetInstance<T>();
}
}  // namespace

void InterfaceLink::Update() {
  if (!linked_) linked_ = TryLink();
  if (!configuratorLinked_) configuratorLinked_ = LinkConfigurator();
}

bool InterfaceLink::LinkConfigurator() {
  ASP_Manager* asp = Find<ASP_Manager>();
  // A false return leaves the flag unset, so Update tries again on the next frame.
  if (!asp) return false;
  asp->world.CurrentShowroomType = [] {
    // With no loader, or before it has a manifest, the answer is the type none.
    auto* loader = Find<ShowroomManager>();
    return loader && loader->Manifest() ? loader->Manifest()->Type : Client::Models::Objects::ShowroomType::none;
  };
  asp->world.EnterShowroom = [](const std::string& id) {
    if (auto* loader = Find<ShowroomManager>()) loader->EnterShowroom(id);
  };
  asp->world.SetContent = [](bool visible) {
    if (auto* content = Find<ContentManager>()) content->SetContent(visible);
  };
  asp->world.MountCar = [](engine::GameObject* car) {
    if (auto* content = Find<ContentManager>()) content->AR_MountCar(car);
  };
  asp->world.ReturnCar = [](engine::GameObject* car) {
    if (auto* content = Find<ContentManager>()) content->AR_ReturnCar(car);
  };
  return true;
}

bool InterfaceLink::TryLink() {
  UIManager* ui = Find<UIManager>();
  StateManager* state = Find<StateManager>();
  // Nothing is subscribed before both are found, so a failed try leaves nothing to undo and a
  // retry cannot subscribe twice.
  if (!ui || !state) return false;
  engine::Ref<StateManager> st(state);
  ui->selection.CurrentCar = [st]() -> Client::Car* { return st ? st->CurrentCar() : nullptr; };
  ui->selection.CurrentGroup = [st] { return st ? st->CurrentGroup() : nullptr; };
  ui->selection.CurrentVariant = [st] { return st ? st->CurrentVariant() : nullptr; };
  ui->selection.SelectVariant = [st](const Client::Models::Data::CarData* v) {
    if (st) st->SelectVariant(v);
  };
  ui->selection.ShowPanorama = [](const std::string& media, int offset, std::function<void()> onShow,
                                  std::function<void()> onFail) {
    // Without a viewer the caller still hears back through onFail, if it gave one.
    if (auto* p = Find<PanoramaManager>()) p->FetchAndDisplay(media, offset, std::move(onShow), std::move(onFail));
    else if (onFail) onFail();
  };
  ui->selection.ExitPanorama = [] {
    if (auto* p = Find<PanoramaManager>()) p->Exit();
  };
  select_ = state->OnCarSelect.Add([st] {
    if (!st) return;
    // The configurator is told before the interface, on deselection too.
    if (auto* cfg = Find<Configurator>()) cfg->OnCarSelect(st->CurrentCar(), st->CurrentGroup());
    if (auto* u = Find<UIManager>()) u->OnCarSelect();
  });
  deselect_ = state->OnCarDeselect.Add([] {
    if (auto* cfg = Find<Configurator>()) cfg->OnCarDeselect();
    if (auto* u = Find<UIManager>()) u->OnCarDeselect();
  });
  // The VIP room: teleports into it open the interface's passcode gate, and the interface's video
  // controls start and leave the video panel.
  engine::Ref<UIManager> link(ui);
  // The search runs once, when the link succeeds, so only the teleport managers it returns then
  // get the gate.
  for (TeleportManager* teleports : engine::SceneManager::FindObjectsOfType<TeleportManager>())
    teleports->OpenPasscodeGate = [link](std::function<void()> onAccepted) {
      if (UIManager* u = link.get()) u->VIPGate(std::move(onAccepted));
    };
  vipEnable_ = ui->OnVIPEnableVideo.Add([] {
    if (auto* vip = Find<VIPManager>()) vip->OnEnter();
  });
  vipDisable_ = ui->OnVIPDisableVideo.Add([] {
    if (auto* vip = Find<VIPManager>()) vip->ExitVideo();
  });
  mapEnter_ = Stages::AddFunction(
      [] {
        auto* loader = Find<ShowroomManager>();
        auto* u = Find<UIManager>();
        if (loader && u && loader->Manifest()) u->OnMapEnter(loader->Manifest()->Type);
      },
      Client::Stage::OnMapEnter);
  return true;
}

void InterfaceLink::OnDestroy() {
  // Without a finished TryLink the tokens are still 0 and there is nothing to remove.
  if (!linked_) return;
  // The managers are looked up again here because either may already be gone; the stage handler is
  // removed in any case.
  if (StateManager* state = Find<StateManager>()) {
    state->OnCarSelect.Remove(select_);
    state->OnCarDeselect.Remove(deselect_);
  }
  Stages::RemoveFunction(mapEnter_, Client::Stage::OnMapEnter);
  if (UIManager* ui = Find<UIManager>()) {
    ui->OnVIPEnableVideo.Remove(vipEnable_);
    ui->OnVIPDisableVideo.Remove(vipDisable_);
  }
}
