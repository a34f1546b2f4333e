/*
 * Carries the application from scene creation to a granted session as a chain of stages. Awake
 * installs the stage table, and the routine begun by Start registers the handlers and begins the
 * first two stages. From there each step leads to the next: the late start fetches the
 * configuration, its arrival requests a session, and the granted session releases the waiting
 * actions and starts the translation download. The static flags record how far this has come.
 */
#include "startup/PlatformManager.h"

#include "catalogue/ObjectReferences.h"
#include "core/Hub.h"
#include "core/InitManager.h"
#include "interaction/Interactable.h"
#include "net/CacheManager.h"
#include "net/EventManager.h"
#include "platform/core/MainThread.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "showroom/ShowroomManager.h"
#include "showroom/StateManager.h"
#include "startup/Authorization.h"
#include "startup/ConfigManager.h"
#include "startup/TranslationDownload.h"
#include "ui/UIManager.h"

namespace Platform {

using Client::Stage;
using Stages = Base::InitManager<Stage>;

void PlatformManager::Awake() {
  engine::Screen::sleepTimeout = engine::SleepTimeout::NeverSleep;

  auto table = Stages::GenerateStages();
  // The two stages are marked before the table is moved into Initialize, since showrooms can be
  // entered and left more than once in a run.
  for (Stage recurring : {Stage::OnMapEnter, Stage::OnMapExit}) {
    auto it = table.find(recurring);
    if (it == table.end()) {
      engine::Log::Warning("Stage: (" + Client::ToString(recurring) + ") couldn't be found to set it as occurring");
      continue;
    }
    it->second.Reoccurring = true;
  }
  Stages::Initialize(std::move(table));

  Base::InstanceManifest::Register(this);

  if (!engine::SceneManager::GetSceneByName(UISceneName)) {
    engine::SceneManager::LoadScene(UISceneName, engine::LoadSceneMode::Additive);
  }
}

void PlatformManager::Start() { StartRoutine(StartupRoutine()); }

engine::Routine PlatformManager::StartupRoutine() {
  // The handlers are registered ahead of the frame waits, so they are in place before OnStart and
  // OnLateStart begin.
  Stages::AddFunction([this] { HandleLateStart(); }, Stage::OnLateStart);
  Stages::AddFunction([this] { HandleConfigLoaded(); }, Stage::OnConfigLoaded);
  Stages::AddFunction([this] { HandleAuthorized(); }, Stage::OnAuthorized);
  Stages::AddFunction([this] { HandleMapEnter(); }, Stage::OnMapEnter);
  // The start-up cover stays until the translations are in; the start screen's control leads here.
  engine::Ref<PlatformManager> self(this);
  if (auto* ui = P::UIManager()) {
    if (auto* cover = ui->AutStopper.get()) cover->Show(true);
    // This callback and the one below are kept by other objects, so they check their reference and
    // do nothing once this component is gone.
    ui->OnTryEnterShowroom.Add([self] {
      if (self) self->TryEnterShowroom();
    });
  }
  // A car asked for by id before any showroom stood: its showroom is entered instead of the default.
  if (auto* state = Base::InstanceManifest::GetInstance<StateManager>()) {
    state->PromiseShowroom = [self](const std::string& showroomID) {
      if (!self) return;
      engine::Log::Info("[Kyvo] [PlatformManager] promised showroom " + showroomID);
      self->PromisedShowroomID = showroomID;
    };
  }
  // The stages count frames, not time: the frames between them are asked for at once.
  engine::MainThread::RequestFrame();
  co_await engine::NextFrame{};
  engine::MainThread::RequestFrame();
  co_await engine::NextFrame{};
  Stages::InitializeStage(Stage::OnStart);
  engine::MainThread::RequestFrame();
  co_await engine::NextFrame{};
  Stages::InitializeStage(Stage::OnLateStart);
  // Set last, so code that runs inside the two calls above still sees IsInitialized() as false.
  isInitialized = true;
}

// An action that comes too early waits in onAuthorized until HandleAuthorized runs it; an empty
// one is dropped.
void PlatformManager::RaceConditionAuthorize(std::function<void()> action) {
  if (!action) return;
  if (isAuthorized) {
    action();
  } else {
    onAuthorized.Add(std::move(action));
  }
}

// No environment is named, so one set earlier by Deployment::Apply stays in use.
void PlatformManager::HandleLateStart() { Client::ConfigManager::FetchConfig(); }

void PlatformManager::HandleConfigLoaded() {
  auto* eventManager = Base::B::EventManager();
  if (!eventManager || !Client::ConfigManager::Current) return;
  // The server address is set first because the session request gives only a relative path.
  eventManager->Initialize(Client::ConfigManager::Current->ServerURL);
  Authorization::Authorize(eventManager, Base::Cache::CacheManager::Token(), true,
                           [](bool success, const std::string& token) { OnSession(success, token); });
}

void PlatformManager::OnSession(bool success, const std::string& token) {
  // A failed session ends the chain here: OnAuthorized is not started, so waiting actions stay
  // queued.
  if (!success) {
    engine::Log::Error("UNAUTHORIZED");
    return;
  }
  // The cache and the request headers get the token before the stage starts, so that its handlers
  // find both up to date. Authorize has cut off the "Bearer " prefix, so it is put back for the
  // header.
  Base::Cache::CacheManager::SetToken(token);
  if (auto* requests = Base::B::RequestManager()) {
    requests->Headers = std::vector<Base::Networking::HTTP::Parameter>{{"Authorization", "Bearer " + token}};
    requests->UpdateHedars();
  }
  Stages::InitializeStage(Stage::OnAuthorized);
}

void PlatformManager::HandleAuthorized() {
  // The flag is set and the list emptied before the actions run. An action that calls
  // RaceConditionAuthorize again then has its new action run at once, and the list being worked
  // through does not change.
  isAuthorized = true;
  engine::Event<> waiting = onAuthorized;
  onAuthorized.Clear();
  waiting.Invoke();
  DownloadTranslations(this);
}

// The floor of the entered showroom and its direct children become walkable.
void PlatformManager::HandleMapEnter() {
  auto* references = Client::C::ReferenceManager();
  if (!references) return;
  Client::ObjectReference* floor = references->GetReference(Client::ObjectReferenceType::Floor, "FLOOR_0");
  if (!floor) return;
  floor->gameObject()->AddComponent<Kit::Interactions::Floor>();
  for (engine::Transform* child : floor->transform()->children())
    child->gameObject()->AddComponent<Kit::Interactions::Floor>();
}

void PlatformManager::TryEnterShowroom() {
  auto* showrooms = P::ShowroomManager();
  if (!showrooms) return;
  if (showrooms->Manifest()) {
    engine::Log::Info("Some showroom is already loaded");
    return;
  }
  if (PromisedShowroomID.empty()) {
    EnterDefaultShowroom();
    return;
  }
  showrooms->EnterShowroom(PromisedShowroomID);
  // A promise counts once, and the next call falls back to the default showroom. The early return
  // for a loaded showroom leaves the promise in place.
  PromisedShowroomID.clear();
}

void PlatformManager::EnterDefaultShowroom() {
  auto* showrooms = P::ShowroomManager();
  if (!showrooms || showrooms->IsInShowroom()) return;
  if (!Client::ConfigManager::Current) {
    engine::Log::Error("[Kyvo] [PlatformManager] no configuration yet: no default showroom to enter");
    return;
  }
  showrooms->EnterShowroom(Client::ConfigManager::Current->ShowroomID);
}

// Before the session is granted a showroom cannot be asked for, and entering one would leave the
// app in a showroom that never loads.
void PlatformManager::Update() {
  // The table is rebuilt on each update and refers to the fields, so a changed id applies at the
  // next key press. An empty id turns its key off.
  const struct {
    engine::KeyCode key;
    const char* name;
    const std::string& showroom;
  } shortcuts[] = {{engine::KeyCode::F1, "F1", F1ShowroomID}, {engine::KeyCode::F2, "F2", F2ShowroomID}};
  for (const auto& s : shortcuts) {
    if (!engine::Input::GetKeyDown(s.key)) continue;
    if (!isAuthorized) {
      engine::Log::Warning(std::string("[Kyvo] [PlatformManager] ") + s.name + " ignored: no session yet");
      continue;
    }
    if (s.showroom.empty()) continue;
    if (auto* showrooms = P::ShowroomManager()) showrooms->EnterShowroom(s.showroom);
  }
}

void PlatformManager::VisitFields(engine::Fields& f) {
  f("PromisedShowroomID", PromisedShowroomID)("F1ShowroomID", F1ShowroomID)("F2ShowroomID", F2ShowroomID);
}

// The flags are static and outlive the component, so without this a new one would start out as
// authorized. Queued actions and showroom ids belong to the instance and are not touched.
void PlatformManager::ResetState() {
  isInitialized = false;
  isAuthorized = false;
}

}  // namespace Platform
