#pragma once
// Keeps the content bundles loaded from cached files, so that a bundle is loaded once while it is
// in use. The content manager unloads each one as soon as its content is in the showroom.
#include <functional>
#include <map>
#include <string>

#include "platform/bundle/AssetBundle.h"
#include "platform/core/Component.h"

class AssetBundleManager {
 public:
  using OnLoad = std::function<void(engine::AssetBundle*)>;

  explicit AssetBundleManager(engine::Component* host);

  // Bundle file path → the bundle loaded from it; empty when the file could not be loaded.
  std::map<std::string, engine::Ref<engine::AssetBundle>> CurrentPending;
  engine::Ref<engine::Component> asyncHost;

  // Calls onLoad (if any) with the bundle of that path, loading the file the first time. A file
  // that does not load gives null, also for every later call until the path is unloaded.
  void LoadAssetBundle(const std::string& path, const OnLoad& onLoad = nullptr);
  // Unloads the bundle of that path, keeping the objects made from it, and forgets the path.
  void UnLoadAssetBundle(const std::string& path);
};
