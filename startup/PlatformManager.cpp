#include "startup/PlatformManager.h"

#include "startup/Authorization.h"
#include "startup/ConfigManager.h"
#include "core/Hub.h"
#include "core/InitManager.h"
#include "net/CacheManager.h"
#include "net/EventManager.h"
#include "platform/core/Scene.h"
#include "platform/render/Screen.h"
#include "startup/TranslationDownload.h"
#include "ui/UIManager.h"

namespace Platform {

using Client::Stage;
using Stages = Base::InitManager<Stage>;

void PlatformManager::Awake() {
  engine::Screen::sleepTimeout = engine::SleepTimeout::NeverSleep;

  auto table = Stages::GenerateStages();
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
  Stages::AddFunction([this] { HandleLateStart(); }, Stage::OnLateStart);
  Stages::AddFunction([this] { HandleConfigLoaded(); }, Stage::OnConfigLoaded);
  Stages::AddFunction([this] { HandleAuthorized(); }, Stage::OnAuthorized);
  Stages::AddFunction([this] { HandleMapEnter(); }, Stage::OnMapEnter);
  // The start-up cover stays until the translations are in.
  if (auto* ui = P::UIManager())
    if (auto* cover = ui->AutStopper.get()) cover->Show(true);
  co_await engine::NextFrame{};
  co_await engine::NextFrame{};
  Stages::InitializeStage(Stage::OnStart);
  co_await engine::NextFrame{};
  Stages::InitializeStage(Stage::OnLateStart);
  isInitialized = true;
}

void PlatformManager::RaceConditionAuthorize(std::function<void()> action) {
  if (!action) return;
  if (isAuthorized) {
    action();
  } else {
    onAuthorized.Add(std::move(action));
  }
}

void PlatformManager::HandleLateStart() { Client::ConfigManager::FetchConfig(); }

void PlatformManager::HandleConfigLoaded() {
  auto* eventManager = Base::B::EventManager();
  if (!eventManager || !Client::ConfigManager::Current) return;
  eventManager->Initialize(Client::ConfigManager::Current->ServerURL);
  Authorization::Authorize(eventManager, Base::Cache::CacheManager::Token(), true,
                           [](bool success, const std::string& token) { OnSession(success, token); });
}

void PlatformManager::OnSession(bool success, const std::string& token) {
  if (!success) {
    engine::Log::Error("UNAUTHORIZED");
    return;
  }
  Base::Cache::CacheManager::SetToken(token);
  if (auto* requests = Base::B::RequestManager()) {
    requests->Headers = std::vector<Base::Networking::HTTP::Parameter>{{"Authorization", "Bearer " + token}};
    requests->UpdateHedars();
  }
  Stages::InitializeStage(Stage::OnAuthorized);
}

void PlatformManager::HandleAuthorized() {
  isAuthorized = true;
  engine::Event<> waiting = onAuthorized;
  onAuthorized.Clear();
  waiting.Invoke();
  DownloadTranslations(this);
}

void PlatformManager::HandleMapEnter() {}

void PlatformManager::ResetState() {
  isInitialized = false;
  isAuthorized = false;
}

}  // namespace Platform
