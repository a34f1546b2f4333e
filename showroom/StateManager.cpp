/*
 * Keeps the selected car, its stock group and the shown variant in step with the selection, and
 * carries out requests to focus a car by stock id. Such a request passes through several waits:
 * for the stock data, for the showroom directory, and for the right showroom to be entered. Then
 * the car, or its impostor, is interacted with like a tapped one, which leads back into the
 * selection handler. While a request runs, ShowroomManager's promising flag is up, and each way
 * out that gives up or finishes here lowers it through EndPromise. Only one focus can wait at a
 * time.
 */
#include "showroom/StateManager.h"

#include <algorithm>

#include "catalogue/DataManager.h"
#include "core/Hub.h"
#include "core/InitManager.h"
#include "core/Stage.h"
#include "interaction/CameraSet.h"
#include "interaction/InteractionManager.h"
#include "interaction/SelectionManager.h"
#include "net/NetworkingManager.h"
#include "platform/core/Log.h"
#include "showroom/ContentManager.h"
#include "showroom/Impostor.h"
#include "showroom/NameTagManager.h"
#include "showroom/ShowroomManager.h"
#include "ui/ContactForm.h"

using Client::Stage;
using Stages = Base::InitManager<Stage>;

void StateManager::Awake() { Base::InstanceManifest::Register(this); }

void StateManager::Start() {
  // The callbacks below capture this reference and test it before use, so one that fires after the
  // manager is gone does nothing or returns null.
  engine::Ref<StateManager> self(this);
  if (auto* selection = Platform::P::SelectionManager()) {
    selection->RegisterSelectHandler<Client::Car>([self](Client::Car* car, const engine::RaycastHit&) {
      if (self) self->CarSelected(car);
    });
    selection->RegisterDeSelectHandler<Client::Car>([self](Client::Car*, const engine::RaycastHit&) {
      if (self) self->CarDeselected();
    });
  }
  if (auto* cameras = Platform::P::CameraManager()) {
    cameras->CurrentCar = [self]() -> Kit::Interactions::Selectable* { return self ? self->CurrentCar() : nullptr; };
  }
  // The enquiry form asks about the variant shown.
  if (auto* form = Base::InstanceManifest::GetInstance<ContactForm>()) {
    form->CurrentVariant = [self]() -> const Client::Models::Data::CarData* {
      return self ? self->CurrentVariant() : nullptr;
    };
  }
  mapEnterToken_ = Stages::AddFunction(
      [self] {
        if (self) self->RunPendingFocus();
      },
      Stage::OnMapEnter);
  // The selected car belongs to the showroom being left.
  mapExitToken_ = Stages::AddFunction(
      [self] {
        if (!self) return;
        // State is cleared before the event, so listeners already find no current car. Unlike
        // CarDeselected, this path does not bring back name tags.
        self->ResetState();
        self->OnCarDeselect.Invoke();
      },
      Stage::OnMapExit);
}

void StateManager::OnDestroy() {
  Stages::RemoveFunction(mapEnterToken_, Stage::OnMapEnter);
  Stages::RemoveFunction(mapExitToken_, Stage::OnMapExit);
}

// Clearing the variant matters as much as clearing the car: CarSelected picks a default variant
// only when none is set, so a leftover one would be kept for the next car.
void StateManager::ResetState() {
  currentCar_.Reset();
  currentGroup_ = nullptr;
  currentVariant_ = nullptr;
}

// ---- following the selection ----------------------------------------------------------------

void StateManager::CarSelected(Client::Car* car) {
  if (!car) return;
  std::string materials;
  if (const Client::CarConfiguration* config = car->CarConfiguration.get()) {
    // Joins the paint job names for the log line, with the separator only between them: Red and
    // Blue give "Red, Blue".
    for (const auto& m : config->Materials) materials += (materials.empty() ? "" : ", ") + m.HumanName;
  } else {
    engine::Log::Error("[STATE] car " + car->ID() + " (" + car->gameObject()->name + ") has no CarConfiguration");
  }
  engine::Log::Info("[STATE] <b>SELECT</b>: " + car->ID() + " (" + car->gameObject()->name + ") (" + materials + ")");
  currentCar_.Reset(car);
  if (auto* tags = Platform::P::NameTagManager()) tags->HideNametag(car);
  auto* data = Base::InstanceManifest::GetInstance<Client::DataManager>();
  currentGroup_ = data ? data->GetGroup(car->ID()) : nullptr;
  // A plain tap shows the group's first stock car, but a variant already chosen is kept. With
  // stock cars A and B, a tap shows A, while Focus sets B before it triggers the selection, and B
  // stays.
  if (currentGroup_ && !currentGroup_->Car_Data.empty() && !currentVariant_)
    currentVariant_ = &currentGroup_->Car_Data.front();
  // Raised last, so listeners can read the car, group and variant of the new selection.
  OnCarSelect.Invoke();
}

void StateManager::CarDeselected() {
  ResetState();
  if (auto* tags = Platform::P::NameTagManager()) tags->ShowNametag();
  OnCarDeselect.Invoke();
}

// ---- bringing a car into focus by its stock id ------------------------------------------------

void StateManager::SelectOrPromiseCar(const std::string& tipcarsID) {
  engine::Log::Info("[STATE] select or promise " + tipcarsID);
  // Raised before any waiting starts, because TeleportManager checks this flag after a showroom
  // load and leaves the camera alone while it is up.
  if (auto* showroom = Platform::P::ShowroomManager()) showroom->SetIsPromisingCar(true);
  auto* data = Base::InstanceManifest::GetInstance<Client::DataManager>();
  if (!data) {
    EndPromise();
    return;
  }
  if (data->AllDataFetched()) {
    SelectCarFromID(tipcarsID);
    return;
  }
  engine::Ref<StateManager> self(this);
  // The id is captured by value, since the caller's string may be gone by the time the stock
  // arrives.
  data->OnAllDataFetched.AddOnce([self, tipcarsID] {
    if (self) self->SelectCarFromID(tipcarsID);
  });
}

void StateManager::SelectCarFromID(const std::string& tipcarsID) {
  auto* net = Platform::P::NetworkingManager();
  if (!net) {
    EndPromise();
    return;
  }
  engine::Ref<StateManager> self(this);
  net->GetMedia(
      DirectoryMedia,
      [self, tipcarsID](const Base::Networking::HTTP::Body& body, const Base::Networking::HTTP::Headers&) {
        if (self) self->FocusFromDirectory(tipcarsID, {reinterpret_cast<const char*>(body.data()), body.size()});
      },
      [self](Base::Networking::HTTP::Status) {
        // The request layer has logged the failure; the request is over.
        if (self) self->EndPromise();
      });
}

// The callback gets a mutable directory, so it may move the contents out, as FocusFromDirectory
// does. On a read error it is not called at all.
bool StateManager::ParseShowroomManifest(std::string_view text,
                                         const std::function<void(Client::ShowroomDataManifest&)>& onParse) {
  Client::ShowroomDataManifest directory;
  if (Client::ReadShowroomDataManifest(text, directory) != engine::json::Status::Ok) return false;
  if (onParse) onParse(directory);
  return true;
}

void StateManager::FocusFromDirectory(const std::string& tipcarsID, std::string_view body) {
  engine::Log::Info("[DATA] " + std::string(body));
  Client::ShowroomDataManifest directory;
  if (!ParseShowroomManifest(body, [&](Client::ShowroomDataManifest& d) { directory = std::move(d); })) {
    engine::Log::Error("[STATE] the showroom directory cannot be read; can't force focus tipcars id: " + tipcarsID);
    EndPromise();
    return;
  }
  auto* data = Base::InstanceManifest::GetInstance<Client::DataManager>();
  // A missing DataManager and a stock id without an asset both end up as an empty string, which
  // skips the search and is reported below as not found.
  const std::string assetID = data ? data->GetAssetID(tipcarsID).value_or("") : "";
  engine::Log::Info("[STATE] asset id: " + assetID);
  const Client::ShowroomData* found = nullptr;
  if (!assetID.empty()) {
    for (const auto& s : directory.Showrooms) {
      // The first showroom listing the asset wins: if two hold it, the earlier one in the
      // directory is entered.
      if (std::find(s.Assets.begin(), s.Assets.end(), assetID) != s.Assets.end()) {
        found = &s;
        break;
      }
    }
  }
  if (!found) {
    engine::Log::Error("[STATE] can't force focus tipcars id: " + tipcarsID);
    EndPromise();
    return;
  }
  engine::Ref<StateManager> self(this);
  // Stored before any showroom is entered, so that the focus is in place when OnMapEnter fires.
  // The id is copied because the directory is local to this method.
  pendingShowroom_ = found->ShowroomID;
  pendingFocus_ = [self, tipcarsID, assetID] {
    if (self) self->Focus(tipcarsID, assetID);
  };

  auto* showroom = Platform::P::ShowroomManager();
  if (!showroom) {
    pendingFocus_ = nullptr;
    EndPromise();
    return;
  }
  const std::string& target = found->ShowroomID;
  // Four cases follow. A load under way is left alone if it is for the target and replaced if not.
  // With a showroom standing, the focus runs at once if it is the target; otherwise the target is
  // entered. With neither, the start-up sequence gets the id if it has set PromiseShowroom, or
  // else the showroom is entered directly.
  if (showroom->IsLoading()) {
    // The focus waits for that load's OnMapEnter; a load of another showroom is replaced.
    if (showroom->ShowroomID() != target) showroom->EnterShowroom(target);
    return;
  }
  if (showroom->Manifest()) {
    if (showroom->ShowroomID() == target) RunPendingFocus();
    else showroom->EnterShowroom(target);
    return;
  }
  // No showroom yet: start-up enters this one instead of the default.
  if (PromiseShowroom && !showroom->IsInShowroom()) PromiseShowroom(target);
  else showroom->EnterShowroom(target);
}

void StateManager::RunPendingFocus() {
  if (!pendingFocus_) return;
  // Taken out of the member and the member emptied before the call, so the focus runs once and a
  // new request made during it is not wiped afterwards.
  auto focus = std::move(pendingFocus_);
  pendingFocus_ = nullptr;
  auto* showroom = Platform::P::ShowroomManager();
  // A focus meant for another showroom (entered meanwhile by other means) is dropped.
  if (showroom && !pendingShowroom_.empty() && showroom->ShowroomID() != pendingShowroom_) {
    engine::Log::Info("[STATE] focus for showroom " + pendingShowroom_ + " dropped in " + showroom->ShowroomID());
    EndPromise();
    return;
  }
  focus();
}

void StateManager::Focus(const std::string& tipcarsID, const std::string& assetID) {
  auto* data = Base::InstanceManifest::GetInstance<Client::DataManager>();
  const Client::Models::Data::CarData* stockCar = data ? data->GetCarData(tipcarsID) : nullptr;
  if (!stockCar) {
    engine::Log::Error("[STATE] no stock record for tipcars id: " + tipcarsID);
    EndPromise();
    return;
  }
  auto* content = Platform::P::ContentManager();
  auto [car, impostor] = content ? content->GetCarInfo(assetID) : std::pair<Client::Car*, Impostor*>{};
  // The stack is cleared before the variant is set, because a deselect handled in between would
  // reset the variant through ResetState.
  if (auto* selection = Platform::P::SelectionManager()) selection->ClearStack();
  engine::Log::Info("[STATE] promise selecting: " + std::string(stockCar->type_info));
  currentVariant_ = stockCar;
  // The real car is preferred and its impostor stands in when there is no car. The cast gives both
  // branches a common type.
  Kit::Interactions::Interactable* target = car ? static_cast<Kit::Interactions::Interactable*>(car) : impostor;
  // Lowered before the target check, so the request also ends when neither car nor impostor was
  // found.
  EndPromise();
  if (!target) return;
  // Not a tap: where the pointer happens to be must not refuse it.
  if (auto* interaction = Platform::P::InteractionManager())
    interaction->TryInteract(target, engine::RaycastHit{}, true);
}

void StateManager::EndPromise() {
  if (auto* showroom = Platform::P::ShowroomManager()) showroom->SetIsPromisingCar(false);
}
