#pragma once
// Brings downloaded content into the showroom: environment scenes loaded additively, objects
// instantiated under the content root, placed and painted in the colour of their stock. Owns every
// spawned object and the loaded environment, and tears them down when a showroom is left.
//
// Every teardown starts a new content generation: a download, bundle load or scene load that
// began before it and finishes after it is thrown away (its object destroyed, its scene unloaded)
// and its caller is not called back, so nothing of an old showroom lands in the next one.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/Car.h"
#include "catalogue/Manifest.h"
#include "net/EventManager.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "showroom/AssetBundleManager.h"

class Impostor;

class ContentManager : public engine::Component {
  ENGINE_COMPONENT(ContentManager)
 public:
  using OnObject = std::function<void(engine::GameObject*)>;
  using OnScene = std::function<void(engine::Scene*)>;
  using OnProgress = std::function<void(float)>;
  using OnFailure = std::function<void()>;
  using Placement = Client::Models::Objects::OrientationComponent;

  // Scene values: the parent of every spawned object, and of the car lent to augmented reality.
  engine::Ref<engine::Transform> contentRoot;
  engine::Ref<engine::Transform> arRoot;

  // Spawned objects that carry the Car behaviour, in spawn order (emptied by the teardown).
  std::vector<engine::Ref<Client::Car>> currentInstances;

  ::AssetBundleManager* AssetBundleManager() { return bundles_.get(); }
  // The loaded environment scene, or nullptr.
  engine::Scene* CurrentScene() const;
  // The environment's own content root ("CONTENT_0"), or nullptr.
  engine::GameObject* EnvironmentContent() const { return environmentContent_.get(); }
  // Moves on at every teardown; spawns that began under an older value are thrown away.
  uint64_t Generation() const { return generation_; }

  void Awake() override;
  // Registers the OnMapEnter handler.
  void Start() override;
  void OnDestroy() override;

  // Downloads the environment bundle and loads its one scene additively. onFail (when given) runs
  // when the download fails or the bundle holds no scene.
  void SpawnScene(const std::string& id, OnScene onSpawn, OnProgress progress = {}, OnFailure onFail = {});
  // Downloads the bundle and instantiates its template under the content root. onSpawn gets
  // nullptr when the download fails or the bundle holds no object.
  void SpawnObject(const std::string& id, OnObject onSpawn, OnProgress progress = {});
  // The same, then the placement; cars are painted in their stock colour after onSpawn.
  void SpawnObject(const std::string& id, const Placement& placement, OnObject onSpawn, OnProgress progress = {});

  // Cancels pending downloads, returns a lent car, unloads the environment and destroys every
  // spawned object (at the end of the frame); onFinish runs when the environment is unloaded.
  void DestroyEverything(std::function<void()> onFinish);
  // Cancels every download started since the last cancel.
  void Cancel();
  // Shows or hides the environment's content root, the spawned content and the impostors together.
  void SetContent(bool visible);
  // The spawned car with that id and the impostor for it (either may be nullptr).
  std::pair<Client::Car*, Impostor*> GetCarInfo(const std::string& assetID) const;

  // Lends a car to the augmented-reality root and takes it back to where it stood.
  void AR_MountCar(engine::GameObject* car);
  void AR_ReturnCar(engine::GameObject* car);
  bool HasLentCar() const { return lent_; }

  void VisitFields(engine::Fields& f) override { f("contentRoot", contentRoot)("arRoot", arRoot); }

 private:
  using CancleRequest = Base::Networking::EventManager::CancleRequest;
  enum class Step { Instantiate, Scene };

  void Download(const std::string& id, Step step, OnObject onObject, OnScene onScene, OnProgress progress,
                OnFailure onFail);
  engine::Routine InstantiateRoutine(std::string id, uint64_t generation, OnObject onSpawn);
  engine::Routine SceneRoutine(std::string id, uint64_t generation, OnScene onSpawn, OnFailure onFail);
  // Opens the bundle of an id for one user (a bundle shared by several spawns stays open until the
  // last is done with it); nullptr when the cached file is not a bundle.
  engine::AssetBundle* OpenBundle(const std::string& path);
  void CloseBundle(const std::string& path);
  void RegisterObject(engine::GameObject* object, const OnObject& onFinish);
  void RegisterScene(engine::Scene* scene, const OnScene& onFinish);
  void DestroyContent();
  void OnMapEnter();

  // The callbacks of every spawn waiting for one download.
  struct SharedDownload {
    std::vector<std::function<void()>> succeeded;
    std::vector<std::function<void(Base::Networking::HTTP::Status)>> failed;
    std::vector<OnProgress> progress;
    void Add(std::function<void()> s, std::function<void(Base::Networking::HTTP::Status)> f, OnProgress p) {
      succeeded.push_back(std::move(s));
      failed.push_back(std::move(f));
      progress.push_back(std::move(p));
    }
  };

  std::unique_ptr<::AssetBundleManager> bundles_;
  std::map<std::string, std::shared_ptr<SharedDownload>> downloads_;  // by bundle id, while on their way
  std::map<std::string, int> bundleUsers_;
  engine::Scene* currentScene_ = nullptr;
  engine::Ref<engine::GameObject> environmentContent_;
  std::vector<CancleRequest> cancelList_;
  uint64_t generation_ = 1;
  engine::EventToken mapEnterToken_ = 0;

  // The car lent to augmented reality and the pose it had before.
  engine::Ref<engine::GameObject> lentCar_;
  bool lent_ = false;
  engine::Vector3 lentPosition_;
  engine::Quaternion lentRotation_;
  engine::Vector3 lentScale_ = engine::Vector3::one();
};
