/*
 * Brings downloaded content bundles into the showroom as objects or scenes, and clears them out
 * again. A spawn goes through Download, then through a routine that opens the cached bundle, makes
 * the content, closes the bundle and registers the result. Requests and routines carry the
 * generation they began in; DestroyEverything advances it, so late results are dropped or
 * destroyed instead of appearing in the next showroom. Spawns of one id share a running download,
 * and a use count keeps a bundle open until its last routine is done. A car can also be lent to
 * augmented reality and returned to its old pose.
 */
#include "showroom/ContentManager.h"

#include <algorithm>

#include "catalogue/ObjectReferences.h"
#include "core/Hub.h"
#include "core/InitManager.h"
#include "core/Stage.h"
#include "net/CacheManager.h"
#include "net/NetworkingManager.h"
#include "platform/bundle/AssetBundle.h"
#include "platform/core/Log.h"
#include "showroom/Impostor.h"
#include "showroom/ImpostorManager.h"
#include "showroom/StockPaint.h"

namespace Log = engine::Log;
using Client::Stage;
using Stages = Base::InitManager<Stage>;

void ContentManager::Awake() {
  Base::InstanceManifest::Register(this);
  bundles_ = std::make_unique<::AssetBundleManager>(this);
}

void ContentManager::Start() {
  // The callback holds a Ref and tests it, so a call that comes after the manager is destroyed
  // does nothing.
  engine::Ref<ContentManager> self(this);
  mapEnterToken_ = Stages::AddFunction(
      [self] {
        if (self) self->OnMapEnter();
      },
      Stage::OnMapEnter);
}

void ContentManager::OnDestroy() {
  Stages::RemoveFunction(mapEnterToken_, Stage::OnMapEnter);
  Cancel();
}

// The stored pointer is checked against the loaded scenes, so a scene unloaded elsewhere reads as
// null.
engine::Scene* ContentManager::CurrentScene() const {
  return engine::SceneManager::IsLoaded(currentScene_) ? currentScene_ : nullptr;
}

// The old reference is dropped first, so a map without a CONTENT_0 reference does not keep the
// previous map's environment.
void ContentManager::OnMapEnter() {
  environmentContent_.Reset();
  if (auto* refs = Platform::P::ReferenceManager())
    if (Client::ObjectReference* content = refs->GetReference(Client::ObjectReferenceType::Content, "CONTENT_0"))
      environmentContent_.Reset(content->gameObject());
  // A mode that hid the showroom (a panorama, augmented reality) does not carry that into the next.
  SetContent(true);
}

// ---- spawning -------------------------------------------------------------------------------------

void ContentManager::SpawnScene(const std::string& id, OnScene onSpawn, OnProgress progress, OnFailure onFail) {
  Download(id, Step::Scene, {}, std::move(onSpawn), std::move(progress), std::move(onFail));
}

// There is no failure callback here: a failed download or an unusable bundle calls onSpawn with
// null.
void ContentManager::SpawnObject(const std::string& id, OnObject onSpawn, OnProgress progress) {
  Download(id, Step::Instantiate, std::move(onSpawn), {}, std::move(progress), {});
}

// Wraps the caller's callback to fix the order: the object is placed, then handed to the caller,
// then painted from stock. A failed spawn passes null on and skips the rest.
void ContentManager::SpawnObject(const std::string& id, const Placement& placement, OnObject onSpawn,
                                 OnProgress progress) {
  SpawnObject(
      id,
      [id, placement, onSpawn = std::move(onSpawn)](engine::GameObject* object) {
        if (!object) {
          if (onSpawn) onSpawn(nullptr);
          return;
        }
        engine::Ref<engine::GameObject> alive(object);
        placement.PopulateTransform(*object);
        if (onSpawn) onSpawn(object);
        // The caller may have destroyed it at once.
        if (alive) PaintFromStock(*object, id);
      },
      std::move(progress));
}

// Fetches the bundle, then starts the routine that `step` selects. Of the callbacks only those of
// that step are used: onObject for Instantiate, onScene and onFail for a scene. Once the
// generation has moved on, none of them is called from here.
void ContentManager::Download(const std::string& id, Step step, OnObject onObject, OnScene onScene, OnProgress progress,
                              OnFailure onFail) {
  Log::Info("[CONTENT] Requesting... " + id);
  auto* network = Platform::P::NetworkingManager();
  const uint64_t generation = generation_;
  engine::Ref<ContentManager> self(this);
  auto failed = [self, id, step, generation, onObject, onFail](Base::Networking::HTTP::Status status) {
    if (!self || self->generation_ != generation) return;
    Log::Error("[CONTENT] " + id + " couldn't be downloaded (" + Base::Networking::HTTP::ToString(status) + ")");
    if (step == Step::Instantiate) {
      if (onObject) onObject(nullptr);
    } else if (onFail) {
      onFail();
    }
  };
  // With no network manager the request fails before this function returns, so callers must be
  // ready for their callback during the call.
  if (!network) {
    failed(Base::Networking::HTTP::Status::errorKyvo);
    return;
  }
  auto succeeded = [self, id, step, generation, onObject, onScene, onFail] {
    if (!self || self->generation_ != generation) return;
    if (step == Step::Instantiate) {
      self->StartRoutine(self->InstantiateRoutine(id, generation, onObject));
    } else {
      self->StartRoutine(self->SceneRoutine(id, generation, onScene, onFail));
    }
    Log::Info("[CONTENT] " + id + "... SPAWNED!");
  };
  auto forward = [self, generation, progress](float fraction) {
    if (progress && self && self->generation_ == generation) progress(fraction);
  };
  // A bundle already on its way (a curtain shared by several placeholders) is not asked for again:
  // this spawn waits for the same download.
  if (auto it = downloads_.find(id); it != downloads_.end()) {
    it->second->Add(succeeded, failed, forward);
    return;
  }
  auto download = std::make_shared<SharedDownload>();
  download->Add(succeeded, failed, forward);
  // Listed before the request goes out, so an answer that arrives during GetAssetAsync still finds
  // the entry to remove.
  downloads_[id] = download;
  // Compares the download itself and not just the id: after Cancel has emptied the map, a new
  // request may hold the same id, and the old one finishing must not remove it.
  auto finish = [self, id, download] {
    if (!self) return;
    auto it = self->downloads_.find(id);
    if (it != self->downloads_.end() && it->second == download) self->downloads_.erase(it);
  };
  network
      ->GetAssetAsync(
          id,
          [download, finish] {
            // The entry is removed before the waiters run. A waiter that asks for the same id
            // again then starts a new download, and does not add to the list being walked here.
            finish();
            for (auto& waiter : download->succeeded) waiter();
          },
          [download, finish](Base::Networking::HTTP::Status status) {
            finish();
            for (auto& waiter : download->failed) waiter(status);
          },
          [download](float fraction) {
            for (auto& waiter : download->progress) waiter(fraction);
          })
      .Then([self, generation](const auto& queued) {
        if (!queued.ok() || !queued.value()) return;
        // A handle that arrives after the teardown it should have been cancelled by is cancelled now.
        if (!self || self->generation_ != generation) {
          queued.value()();
          return;
        }
        self->cancelList_.push_back(queued.value());
      });
}

// Each successful open adds one use of the path and must be matched by one CloseBundle; a null
// result adds none and must not be closed.
engine::AssetBundle* ContentManager::OpenBundle(const std::string& path) {
  engine::AssetBundle* bundle = nullptr;
  bundles_->LoadAssetBundle(path, [&](engine::AssetBundle* b) { bundle = b; });
  if (bundle) {
    ++bundleUsers_[path];
  } else {
    // Nothing to keep open: the next request for the path reads the file again.
    bundles_->CurrentPending.erase(path);
  }
  return bundle;
}

// Gives back one use and unloads at the last. With two routines on one path the count goes from 2
// to 1 and the bundle stays; the second close brings it to 0 and unloads it.
void ContentManager::CloseBundle(const std::string& path) {
  auto it = bundleUsers_.find(path);
  if (it != bundleUsers_.end() && --it->second > 0) return;
  if (it != bundleUsers_.end()) bundleUsers_.erase(it);
  auto open = bundles_->CurrentPending.find(path);
  if (open == bundles_->CurrentPending.end()) return;
  // UnLoadAssetBundle erases the map entry and so invalidates `open`; this copy is what the check
  // below relies on.
  engine::Ref<engine::AssetBundle> bundle = open->second;
  bundles_->UnLoadAssetBundle(path);
  if (engine::AssetBundle* still = bundle.get(); still && engine::AssetBundle::IsLoaded(still)) {
    Log::Error("[CONTENT] Unexpected unload");
    still->Unload(false);
  }
}

// The id, generation and callback are taken by value because the routine suspends and outlives the
// call that started it.
engine::Routine ContentManager::InstantiateRoutine(std::string id, uint64_t generation, OnObject onSpawn) {
  const std::string path = Base::Cache::CacheManager::GetPath(id);
  engine::AssetBundle* opened = OpenBundle(path);
  if (!opened) {
    Log::Error("[CONTENT] bundle " + id + " is null: the cached file is not a content bundle");
    if (onSpawn) onSpawn(nullptr);
    co_return;
  }
  // The bundle can be unloaded while the routine is suspended, so it is tested through a Ref after
  // each wait and the plain pointer is not used again.
  engine::Ref<engine::AssetBundle> bundle(opened);
  co_await engine::Resources::UnloadUnusedAssets();
  if (bundle) co_await bundle->LoadAllAssetsAsync();
  engine::GameObject* copy = nullptr;
  if (bundle && generation_ == generation) {
    if (bundle->mainAsset()) copy = bundle->InstantiateMain(contentRoot.get());
    if (!copy) Log::Error("[CONTENT] bundle " + id + " holds no object to place");
  }
  // Closed before the generation is checked, so an outdated routine gives back its use as well.
  // The unload keeps the objects made from the bundle, so the copy remains.
  CloseBundle(path);
  if (generation_ != generation) {
    if (copy) engine::Object::Destroy(copy);
    co_return;
  }
  if (!bundle && !copy) Log::Error("[CONTENT] bundle " + id + " was unloaded before its object was made");
  if (!copy) {
    if (onSpawn) onSpawn(nullptr);
    co_return;
  }
  RegisterObject(copy, onSpawn);
}

// The scene counterpart of InstantiateRoutine: it loads the bundle's scene beside those already
// open, and every failure within the current generation reaches onFail.
engine::Routine ContentManager::SceneRoutine(std::string id, uint64_t generation, OnScene onSpawn, OnFailure onFail) {
  const std::string path = Base::Cache::CacheManager::GetPath(id);
  engine::AssetBundle* opened = OpenBundle(path);
  if (!opened) {
    Log::Error("[CONTENT] bundle " + id + " is null: the cached file is not a content bundle");
    if (onFail) onFail();
    co_return;
  }
  // Not awaited, so the routine does not suspend between opening the bundle and reading its scene
  // paths, and the plain pointer is enough.
  engine::Resources::UnloadUnusedAssets();
  const std::vector<std::string> scenes = opened->GetAllScenePaths();
  // A wrong count is logged but only an empty list fails: with two scenes the first is loaded and
  // the other ignored.
  if (scenes.size() != 1) Log::Errorf("[CONTENT] Bundle contains unexpected amount of scenes: {}", scenes.size());
  if (scenes.empty()) {
    CloseBundle(path);
    if (onFail) onFail();
    co_return;
  }
  auto loading = engine::SceneManager::LoadSceneAsync(scenes.front(), engine::LoadSceneMode::Additive);
  co_await loading;
  engine::Scene* scene = loading.ok() ? loading.value() : nullptr;
  co_await engine::NextFrame{};
  // The scene may have been unloaded during the extra frame, so it is looked up again before use.
  if (scene && !engine::SceneManager::IsLoaded(scene)) scene = nullptr;
  CloseBundle(path);
  if (generation_ != generation) {
    // This scene was never stored in currentScene_, so DestroyEverything could not have unloaded
    // it; the routine has to do so itself.
    if (scene) engine::SceneManager::UnloadSceneAsync(scene);
    co_return;
  }
  if (!scene) {
    Log::Error("[CONTENT] scene of " + id + " couldn't be loaded");
    if (onFail) onFail();
    co_return;
  }
  engine::SceneManager::SetActiveScene(scene);
  RegisterScene(scene, onSpawn);
}

// The car is listed before onFinish runs, so the callback can already find it with GetCarInfo.
void ContentManager::RegisterObject(engine::GameObject* object, const OnObject& onFinish) {
  if (auto* car = object->GetComponent<Client::Car>()) currentInstances.emplace_back(car);
  if (engine::Transform* root = contentRoot.get()) object->transform()->SetParent(root, true);
  if (onFinish) onFinish(object);
}

void ContentManager::RegisterScene(engine::Scene* scene, const OnScene& onFinish) {
  currentScene_ = scene;
  if (onFinish) onFinish(scene);
}

// ---- teardown ----------------------------------------------------------------------------------------

void ContentManager::Cancel() {
  // Cancelled requests call nobody back: nothing may wait for them any more.
  downloads_.clear();
  // The list is moved out first, so a cancel call that leads back into this manager cannot change
  // the list being walked.
  auto pending = std::move(cancelList_);
  cancelList_.clear();
  for (auto& cancel : pending)
    if (cancel) cancel();
}

// Ends all running spawns and removes what was placed. onFinish is called once: during this call
// when no scene is loaded, otherwise after the scene's unload, even if the manager is gone by
// then.
void ContentManager::DestroyEverything(std::function<void()> onFinish) {
  Cancel();
  // A routine begun in generation 3 finds 4 when it resumes, and then discards its result without
  // calling back.
  ++generation_;
  // A car lent to augmented reality stands outside the content root; it goes with the rest.
  if (lent_) {
    if (engine::GameObject* car = lentCar_.get()) engine::Object::Destroy(car);
    lentCar_.Reset();
    lent_ = false;
  }
  currentInstances.clear();
  environmentContent_.Reset();
  engine::Scene* scene = CurrentScene();
  // The handle is forgotten as the unload starts, so a later teardown does not unload it again.
  currentScene_ = nullptr;
  if (!scene) {
    DestroyContent();
    if (onFinish) onFinish();
    return;
  }
  engine::Ref<ContentManager> self(this);
  engine::SceneManager::UnloadSceneAsync(scene).Then([self, onFinish](const engine::Async<bool>&) {
    if (self) self->DestroyContent();
    if (onFinish) onFinish();
  });
}

void ContentManager::DestroyContent() {
  engine::Transform* root = contentRoot.get();
  if (!root) return;
  // Counts down so the remaining indices stay valid even if a child leaves the list at once. The
  // root itself is kept for the next content.
  for (int i = root->childCount() - 1; i >= 0; --i)
    if (engine::Transform* child = root->GetChild(i)) engine::Object::Destroy(child->gameObject());
}

void ContentManager::SetContent(bool visible) {
  if (engine::GameObject* env = environmentContent_.get()) env->SetActive(visible);
  if (engine::Transform* root = contentRoot.get()) root->gameObject()->SetActive(visible);
  if (auto* impostors = Base::InstanceManifest::GetInstance<ImpostorManager>()) impostors->SetState(visible);
}

// Either half of the pair can be null on its own. Destroyed cars still in the list are skipped,
// and of several live cars with this id the first registered is returned.
std::pair<Client::Car*, Impostor*> ContentManager::GetCarInfo(const std::string& assetID) const {
  Client::Car* car = nullptr;
  for (const auto& c : currentInstances)
    if (Client::Car* live = c.get(); live && live->ID() == assetID) {
      car = live;
      break;
    }
  Impostor* impostor = nullptr;
  if (auto* impostors = Base::InstanceManifest::GetInstance<ImpostorManager>())
    impostor = impostors->GetImpostor(assetID);
  return {car, impostor};
}

// ---- augmented reality ---------------------------------------------------------------------------------

void ContentManager::AR_MountCar(engine::GameObject* car) {
  if (!car) return;
  engine::Transform* t = car->transform();
  lentCar_.Reset(car);
  lent_ = true;
  lentPosition_ = t->position();
  lentRotation_ = t->rotation();
  lentScale_ = t->localScale();
  t->SetParent(arRoot.get(), true);
  t->SetLocalRotation(engine::Quaternion::identity());
  t->SetLocalPosition(engine::Vector3::zero());
  t->SetLocalScale(engine::Vector3::one());
}

void ContentManager::AR_ReturnCar(engine::GameObject* car) {
  // Only the lent car comes back, and only once: a stale pose never lands on another car.
  if (!lent_ || !car || lentCar_.get() != car) return;
  engine::Transform* t = car->transform();
  // The parent is restored before the pose, since the saved scale is relative to the content root.
  // A car lent from (2, 0, 5) stands at (2, 0, 5) again, wherever arRoot has moved.
  t->SetParent(contentRoot.get(), true);
  t->SetPosition(lentPosition_);
  t->SetRotation(lentRotation_);
  t->SetLocalScale(lentScale_);
  lentCar_.Reset();
  lent_ = false;
}
