#pragma once
// Puts back what a process keeps between whole-application runs in one test binary: the objects and
// scenes, the registry, the stages, the start-up's own state, the configuration, the request pacing
// and the storage folders. Header only: each test target links the application libraries it names.
#include <filesystem>
#include <system_error>

#include "core/Hub.h"
#include "core/InitManager.h"
#include "platform/core/Player.h"
#include "platform/storage/Storage.h"
#include "startup/ConfigManager.h"
#include "startup/Deployment.h"
#include "startup/PlatformManager.h"

namespace testsupport {

// Everything a process keeps between runs of the start-up, except the stored token.
inline void ForgetAppState() {
  engine::Player::Reset();
  Base::InstanceManifest::Clear();
  Base::InitManager<Client::Stage>::Reset();
  Platform::PlatformManager::ResetState();
  Client::ConfigManager::Reset();
}

// The end of a whole-application test: state forgotten, settings and folders back to their defaults,
// the test's folder removed.
inline void EndAppTest(const std::filesystem::path& folder) {
  ForgetAppState();
  Client::Deployment::QueueSolveSpeed = Client::Deployment::kDefaultQueueSolveSpeed;
  engine::Storage::SetRoot("");
  engine::Storage::SetDataRoot("");
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

}  // namespace testsupport
