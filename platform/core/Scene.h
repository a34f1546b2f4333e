#pragma once
// Scenes and the scene manager. A scene is a named set of root objects. Scenes are made by builders
// registered by name (the application's scenes, or scenes of content bundles) and loaded as the
// only scene or additively; loading and unloading take effect at the start of the next frame.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Async.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"

namespace engine {

class Scene {
 public:
  explicit Scene(std::string name);
  ~Scene();
  const std::string& name() const { return name_; }
  int handle() const { return handle_; }
  bool isLoaded() const { return loaded_; }
  std::vector<GameObject*> GetRootGameObjects() const;
  int rootCount() const { return static_cast<int>(roots_.size()); }

 private:
  friend class GameObject;
  friend class Transform;
  friend class SceneManager;
  friend struct LifecycleAccess;
  friend struct DestroyAccess;
  friend struct TransformAccess;
  friend struct SceneAccess;
  std::string name_;
  int handle_;
  bool loaded_ = false;
  std::vector<std::unique_ptr<GameObject>> roots_;
};

enum class LoadSceneMode { Single = 0, Additive = 1 };

class SceneManager {
 public:
  using Builder = std::function<void(Scene&)>;
  // Registers (or replaces) the builder of a scene name.
  static void RegisterBuilder(const std::string& name, Builder builder);
  static void UnregisterBuilder(const std::string& name);
  static bool HasBuilder(const std::string& name);

  // Queues a load; the scene is built at the start of the next frame. Single unloads every other
  // scene first. The result completes with the new scene (failure when no builder has that name).
  static Async<Scene*> LoadSceneAsync(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  static void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single) {
    LoadSceneAsync(name, mode);
  }
  // Builds a scene at once (start-up, tests): creation steps run before this returns.
  static Scene* LoadSceneNow(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  // Queues the unload of a loaded scene; completes when its objects are destroyed.
  static Async<bool> UnloadSceneAsync(Scene* scene);
  static Async<bool> UnloadSceneAsync(const std::string& name);

  static Scene* GetActiveScene();
  static bool SetActiveScene(Scene* scene);
  static int sceneCount();
  static Scene* GetSceneAt(int index);
  static Scene* GetSceneByName(const std::string& name);
  static std::vector<Scene*> GetAllScenes();
  static bool IsLoaded(const Scene* scene);

  // Every component of type T on objects of the loaded scenes.
  template <typename T>
  static std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    for (Scene* s : GetAllScenes())
      for (GameObject* root : s->GetRootGameObjects()) {
        auto found = root->GetComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), found.begin(), found.end());
      }
    return out;
  }
  template <typename T>
  static T* FindObjectOfType(bool includeInactive = false) {
    auto all = FindObjectsOfType<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
  }

  static inline Event<Scene*, LoadSceneMode> sceneLoaded;
  static inline Event<const std::string&> sceneUnloaded;

  // Runs queued loads and unloads (the player calls this once per frame).
  static void ProcessQueue();
  // The scene new root objects go to while a builder runs (else the active scene).
  static Scene* TargetSceneForNewObjects();
  // Destroys every scene and forgets builders (tests, shutdown).
  static void Reset(bool keepBuilders = true);
};

}  // namespace engine
