#include "showroom/AssetBundleManager.h"

#include "platform/core/Log.h"

AssetBundleManager::AssetBundleManager(engine::Component* host) : asyncHost(host) {}

void AssetBundleManager::LoadAssetBundle(const std::string& path, const OnLoad& onLoad) {
  auto it = CurrentPending.find(path);
  // A bundle unloaded behind our back is loaded again rather than handed out as missing.
  if (it != CurrentPending.end() && it->second.IsDestroyed()) {
    CurrentPending.erase(it);
    it = CurrentPending.end();
  }
  if (it == CurrentPending.end()) {
    engine::AssetBundle* bundle = engine::AssetBundle::LoadFromFile(path);
    if (bundle && !bundle->isValid()) {
      // The loader logged why; the caller sees no bundle.
      bundle->Unload(false);
      bundle = nullptr;
    }
    it = CurrentPending.emplace(path, engine::Ref<engine::AssetBundle>(bundle)).first;
  }
  if (onLoad) onLoad(it->second.get());
}

void AssetBundleManager::UnLoadAssetBundle(const std::string& path) {
  auto it = CurrentPending.find(path);
  if (it == CurrentPending.end()) {
    engine::Log::Error("Unloading unregistered bundle on path: " + path);
    return;
  }
  if (engine::AssetBundle* bundle = it->second.get()) bundle->Unload(false);
  CurrentPending.erase(it);
}
