#pragma once
// The application's main scene for benchmarks that measure inside a showroom: loaded in this
// process against a devserver the benchmark started, its stock arrived, a showroom entered. Each
// benchmark steps its frames its own way (`runUntil`: real time or a fixed frame time).
#include <cstdio>
#include <functional>
#include <string>

#include "app/Scenes.h"
#include "catalogue/DataManager.h"
#include "core/Hub.h"
#include "platform/core/Scene.h"
#include "showroom/ShowroomManager.h"

namespace benchshowroom {

using RunUntil = std::function<bool(const std::function<bool()>& done, double seconds)>;

// Loads the main scene and steps until the stock has arrived; false (said on stdout) when it did not.
inline bool LoadMainScene(const RunUntil& runUntil) {
  app::RegisterComponentTypes();
  app::RegisterScenes();
  if (!engine::SceneManager::LoadSceneNow(app::kMainSceneName)) return false;
  const bool arrived = runUntil(
      [] {
        auto* data = Base::InstanceManifest::GetInstance<Client::DataManager>();
        return data && data->AllDataFetched();
      },
      30);
  if (!arrived) std::puts("the stock never arrived");
  return arrived;
}

// Enters the showroom and steps until it has loaded; false when it did not within 30 s.
inline bool Enter(const std::string& showroom, const RunUntil& runUntil) {
  auto* loader = Base::InstanceManifest::GetInstance<ShowroomManager>();
  if (!loader) return false;
  loader->EnterShowroom(showroom);
  return runUntil([loader] { return !loader->IsLoading(); }, 30);
}

}  // namespace benchshowroom
