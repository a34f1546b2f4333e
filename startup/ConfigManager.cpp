/*
 * Fetches the remote configuration, turns a remote response into the current record and starts
 * OnConfigLoaded when that record has a server address. While the address is missing it fetches
 * again, up to a limit, and the answers come back through the same subscription.
 */
#include "startup/ConfigManager.h"

#include "core/InitManager.h"
#include "platform/core/Log.h"
#include "platform/net/RemoteConfig.h"
#include "startup/Deployment.h"

namespace Client {

namespace {
engine::EventToken subscription = 0;
}

Config::Config() : AndroidStore(Deployment::ProductWebsite), IOSStore(Deployment::ProductWebsite) {}

void ConfigManager::FetchConfig(const std::string& environment) {
  auto& service = engine::RemoteConfig::Shared();
  if (!environment.empty()) service.SetEnvironmentID(environment);
  // The handler is added once; another subscription on a retry would run it twice for one
  // response.
  if (!initialized) subscription = service.FetchCompleted.Add(&ConfigManager::FetchCompleated);
  initialized = true;
  service.Fetch();
}

void ConfigManager::FetchCompleated(const engine::ConfigResponse& response) {
  if (response.requestOrigin != engine::ConfigOrigin::Remote) return;
  auto& service = engine::RemoteConfig::Shared();
  Config c;
  // The fallback is empty, not the default text of Config, so that the test below can tell a
  // missing address.
  c.ServerURL = service.GetString("ServerIP", "");
  c.ShowroomID = service.GetString("ShowroomID", "");
  c.CompanyID = service.GetString("CompanyID", "");
  c.AndroidVersion = service.GetString("AndroidVersion", "");
  c.IOSVersion = service.GetString("IOSVersion", "");
  // The record is stored before the stage starts because the stage's handlers read Current.
  Current = c;
  if (!c.ServerURL.empty()) {
    Base::InitManager<Stage>::InitializeStage(Stage::OnConfigLoaded);
    return;
  }
  engine::Log::Error("Empty server ip");
  if (currentRetries > MaxManualRetries) {
    engine::Log::Error("CAN'T FETCH CONFIG");
    return;
  }
  ++currentRetries;
  FetchConfig();
}

void ConfigManager::Reset() {
  if (initialized) engine::RemoteConfig::Shared().FetchCompleted.Remove(subscription);
  Current.reset();
  initialized = false;
  currentRetries = 0;
}

}  // namespace Client
