/*
 * Holds the registered builders, the live scenes and the queued requests in one shared State, and
 * turns requests into scenes. The async calls only append to a queue and hand back a result;
 * ProcessQueue later runs the unloads, then the loads, and completes those results. Queued and
 * immediate loads share Build, which goes through DestroyScene for a Single load. Scene pointers
 * handed out do not own the scene, so IsLoaded tells whether one is still listed.
 */
#include "platform/core/Scene.h"

#include <algorithm>
#include <map>

#include "platform/core/Log.h"
#include "platform/core/Runtime.h"

namespace engine {

struct SceneAccess {
  static void SetLoaded(Scene* s) { s->loaded_ = true; }
};

namespace {

int nextHandle = 1;

struct PendingLoad {
  std::string name;
  LoadSceneMode mode;
  Async<Scene*> result;
};
struct PendingUnload {
  Scene* scene;
  Async<bool> result;
};

struct State {
  std::map<std::string, SceneManager::Builder> builders;
  std::vector<std::unique_ptr<Scene>> scenes;
  Scene* active = nullptr;
  std::vector<PendingLoad> loads;
  std::vector<PendingUnload> unloads;
};

State& S() {
  static State s;
  return s;
}

void DestroyScene(Scene* scene) {
  auto& st = S();
  // Looked up again once the objects are gone, since an iterator taken earlier would not survive a
  // change to the vector.
  auto find = [&] {
    return std::find_if(st.scenes.begin(), st.scenes.end(), [&](auto& p) { return p.get() == scene; });
  };
  if (find() == st.scenes.end()) return;
  std::string name = scene->name();
  for (GameObject* root : scene->GetRootGameObjects()) Object::DestroyImmediate(root);
  auto it = find();
  // The scene leaves the list but lives until this function returns, so sceneUnloaded listeners
  // run with IsLoaded already false for it.
  std::unique_ptr<Scene> owned = std::move(*it);
  st.scenes.erase(it);
  // The oldest remaining scene takes over: with A active and B, C behind it, destroying A makes B
  // active.
  if (st.active == scene) st.active = st.scenes.empty() ? nullptr : st.scenes.front().get();
  SceneManager::sceneUnloaded.Invoke(name);
}

Scene* Build(const std::string& name, LoadSceneMode mode, std::string& error) {
  auto& st = S();
  // Checked before anything is destroyed, so a Single load of an unknown name leaves the current
  // scenes in place.
  auto b = st.builders.find(name);
  if (b == st.builders.end()) {
    error = "Scene '" + name + "' couldn't be loaded because it has not been added to the build settings";
    return nullptr;
  }
  if (mode == LoadSceneMode::Single) {
    std::vector<Scene*> old;
    for (auto& s : st.scenes) old.push_back(s.get());
    for (Scene* s : old) DestroyScene(s);
  }
  st.scenes.push_back(std::make_unique<Scene>(name));
  Scene* scene = st.scenes.back().get();
  // Restored afterwards, so a builder that loads another scene with LoadSceneNow goes on adding
  // roots to its own.
  Scene* previousTarget = runtime::BuildTarget();
  runtime::SetBuildTarget(scene);
  SceneManager::Builder builder = b->second;  // a builder may register others
  builder(*scene);
  runtime::SetBuildTarget(previousTarget);
  // Until here scene->isLoaded() is false, though SceneManager::IsLoaded, which searches the list,
  // already says true.
  SceneAccess::SetLoaded(scene);
  if (!st.active || mode == LoadSceneMode::Single) st.active = scene;
  return scene;
}

}  // namespace

Scene::Scene(std::string name) : name_(std::move(name)), handle_(nextHandle++) {}
Scene::~Scene() = default;

std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> out;
  out.reserve(roots_.size());
  // Skips roots that are no longer alive, so the result can be shorter than rootCount().
  for (auto& r : roots_)
    if (r->IsAlive()) out.push_back(r.get());
  return out;
}

void SceneManager::RegisterBuilder(const std::string& name, Builder builder) {
  S().builders[name] = std::move(builder);
}
void SceneManager::UnregisterBuilder(const std::string& name) { S().builders.erase(name); }
bool SceneManager::HasBuilder(const std::string& name) { return S().builders.count(name) > 0; }

Async<Scene*> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
  Async<Scene*> result;
  S().loads.push_back({name, mode, result});
  return result;
}

Scene* SceneManager::LoadSceneNow(const std::string& name, LoadSceneMode mode) {
  std::string error;
  Scene* scene = nullptr;
  {
    AwakeBatch batch;
    scene = Build(name, mode, error);
  }
  if (!scene) {
    Log::Error(error);
    return nullptr;
  }
  sceneLoaded.Invoke(scene, mode);
  return scene;
}

Async<bool> SceneManager::UnloadSceneAsync(Scene* scene) {
  Async<bool> result;
  // Queuing the same scene twice passes here; in ProcessQueue the first request resolves and the
  // second is rejected.
  if (!IsLoaded(scene)) {
    Log::Error("Unloading a scene that is not loaded");
    result.Reject("scene not loaded");
    return result;
  }
  S().unloads.push_back({scene, result});
  return result;
}

Async<bool> SceneManager::UnloadSceneAsync(const std::string& name) { return UnloadSceneAsync(GetSceneByName(name)); }

void SceneManager::ProcessQueue() {
  auto& st = S();
  if (!st.unloads.empty()) {
    // Taken out of the shared state first, so unloads requested by callbacks wait for the next
    // call; loads they request are still picked up below.
    auto unloads = std::move(st.unloads);
    st.unloads.clear();
    for (auto& u : unloads) {
      if (IsLoaded(u.scene)) {
        DestroyScene(u.scene);
        u.result.Resolve(true);
      } else {
        u.result.Reject("scene not loaded");
      }
    }
  }
  if (st.loads.empty()) return;
  auto loads = std::move(st.loads);
  st.loads.clear();
  std::vector<std::pair<Scene*, PendingLoad*>> built;
  {
    // Every queued scene is built before any creation step runs.
    AwakeBatch batch;
    for (auto& l : loads) {
      std::string error;
      Scene* s = Build(l.name, l.mode, error);
      if (!s) {
        Log::Error(error);
        l.result.Reject(error);
      } else {
        built.push_back({s, &l});
      }
    }
  }
  for (auto& [scene, load] : built) {
    // A later Single load destroys scenes built earlier in the batch: queue A, then B as Single,
    // and A is rejected while B resolves.
    if (!IsLoaded(scene)) {
      load->result.Reject("scene unloaded while loading");
      continue;
    }
    sceneLoaded.Invoke(scene, load->mode);
    load->result.Resolve(scene);
  }
}

Scene* SceneManager::GetActiveScene() { return S().active; }

bool SceneManager::SetActiveScene(Scene* scene) {
  if (!IsLoaded(scene)) return false;
  S().active = scene;
  return true;
}

int SceneManager::sceneCount() { return static_cast<int>(S().scenes.size()); }

Scene* SceneManager::GetSceneAt(int index) {
  auto& sc = S().scenes;
  if (index < 0 || index >= static_cast<int>(sc.size())) return nullptr;
  return sc[static_cast<size_t>(index)].get();
}

Scene* SceneManager::GetSceneByName(const std::string& name) {
  for (auto& s : S().scenes)
    if (s->name() == name) return s.get();
  return nullptr;
}

std::vector<Scene*> SceneManager::GetAllScenes() {
  std::vector<Scene*> out;
  for (auto& s : S().scenes) out.push_back(s.get());
  return out;
}

// Compares addresses without dereferencing, so it also accepts a pointer to a scene already
// destroyed.
bool SceneManager::IsLoaded(const Scene* scene) {
  if (!scene) return false;
  for (auto& s : S().scenes)
    if (s.get() == scene) return true;
  return false;
}

Scene* SceneManager::TargetSceneForNewObjects() {
  if (Scene* t = runtime::BuildTarget()) return t;
  auto& st = S();
  if (st.active) return st.active;
  // With no scene at all, one is made without a builder, and sceneLoaded is not raised.
  st.scenes.push_back(std::make_unique<Scene>("Untitled"));
  SceneAccess::SetLoaded(st.scenes.back().get());
  st.active = st.scenes.back().get();
  return st.active;
}

void SceneManager::Reset(bool keepBuilders) {
  auto& st = S();
  std::vector<Scene*> all;
  for (auto& s : st.scenes) all.push_back(s.get());
  for (Scene* s : all) DestroyScene(s);
  st.scenes.clear();
  st.active = nullptr;
  // Cleared after the scenes go, so requests queued by sceneUnloaded listeners are dropped as
  // well.
  st.loads.clear();
  st.unloads.clear();
  if (!keepBuilders) st.builders.clear();
}

}  // namespace engine
