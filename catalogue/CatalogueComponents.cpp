/*
 * Registers the catalogue's component types and checks a car bundle offline of any scene: load,
 * find the root template, validate each configuration, and turn the outcome into an exit code.
 */
#include "catalogue/CatalogueComponents.h"

#include "catalogue/Car.h"
#include "catalogue/CarConfiguration.h"
#include "catalogue/ObjectReferences.h"
#include "platform/bundle/AssetBundle.h"
#include "platform/bundle/ComponentRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace Client {

void RegisterCatalogueComponents() {
  engine::ComponentRegistry::Register<Car>();
  engine::ComponentRegistry::Register<CarConfiguration>();
  engine::ComponentRegistry::Register<ObjectReference>();
}

int ValidateCarBundle(const std::string& path) {
  // Registered before the load, so that the component types the bundle names are already known.
  RegisterCatalogueComponents();
  engine::AssetBundle* bundle = engine::AssetBundle::LoadFromFile(path);
  // Unloads the bundle on every return path; being declared before the configuration list, it
  // outlives all use of those pointers.
  struct Unloader {
    engine::AssetBundle* bundle;
    ~Unloader() { bundle->Unload(true); }
  } unload{bundle};

  if (!bundle->isValid()) {
    engine::Log::Errorf("[CFG] {} is not a content bundle: {}", path, bundle->error());
    return 2;
  }
  engine::GameObject* root = bundle->mainAsset();
  if (!root) {
    engine::Log::Errorf("[CFG] {} holds no object template; car models are object bundles", path);
    return 2;
  }
  const auto configurations = root->GetComponentsInChildren<CarConfiguration>(true);
  if (configurations.empty()) {
    engine::Log::Errorf("[CFG] {} has no CarConfiguration", path);
    return 2;
  }
  bool valid = true;
  for (const CarConfiguration* configuration : configurations) {
    engine::Log::Infof("[CFG] {}: {}", bundle->bundleName(), configuration->gameObject()->name);
    // ValidateData stands left of && so it still runs after an earlier configuration has failed.
    valid = configuration->ValidateData() && valid;
  }
  return valid ? 0 : 1;
}

}  // namespace Client
