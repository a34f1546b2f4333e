#pragma once
// Content bundles: binary glTF 2.0 files holding one scene (environments) or one object template
// (cars, curtains), with their meshes, materials, textures, lights, colliders and components.
//
// Loading gives a handle that stays valid until Unload: a scene bundle registers its scenes with
// the scene manager under its scene paths (load them with SceneManager::LoadSceneAsync); an object
// bundle holds its template, copied into the scene with Object::Instantiate. A file that is not a
// valid bundle loads as an empty bundle (no scenes, no template) and logs why.
//
// The file's right-handed frame is mirrored in z once, while reading, into the engine's
// left-handed one (positions, rotations, normals, tangents, triangle winding).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Async.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

namespace engine {

class Scene;
struct ParsedBundle;

enum class BundleKind { None = 0, Scene = 1, Object = 2 };

// The outcome of loading every asset of a bundle.
struct AssetBundleRequest {
  Ref<GameObject> asset;                          // the template of an object bundle
  std::vector<std::shared_ptr<Asset>> allAssets;  // meshes, materials, textures
};

class AssetBundle : public Object {
 public:
  ~AssetBundle() override;

  // Loads a bundle file; never null (an empty bundle when the file is missing or invalid).
  static AssetBundle* LoadFromFile(const std::string& path);
  static AssetBundle* LoadFromMemory(const std::vector<uint8_t>& bytes, const std::string& label = "memory");
  // Reads and parses on a worker thread, builds on the main thread; completes with the handle.
  static Async<AssetBundle*> LoadFromFileAsync(const std::string& path);

  // Every bundle loaded and not yet unloaded, in load order.
  static std::vector<AssetBundle*> GetAllLoadedAssetBundles();
  static bool IsLoaded(const AssetBundle* bundle);
  // Unloads every loaded bundle (shutdown, tests).
  static void UnloadAllAssetBundles(bool unloadAllLoadedObjects);

  const std::string& path() const { return path_; }
  // The bundle's own name (asset.extras.bundle.name), else the file name.
  const std::string& bundleName() const { return bundleName_; }
  BundleKind kind() const { return kind_; }
  bool isStreamedSceneAssetBundle() const { return kind_ == BundleKind::Scene; }
  // False for an empty bundle made from an unreadable file.
  bool isValid() const { return valid_; }
  const std::string& error() const { return error_; }

  // Scene bundles: one path per scene (load with SceneManager). Empty for object bundles.
  std::vector<std::string> GetAllScenePaths() const { return scenePaths_; }
  // The path of the scene the file names as its default (the first when it names none).
  std::string defaultScenePath() const;
  // Object bundles: the template (inactive holder, never part of a loaded scene).
  GameObject* mainAsset() const { return templateRoot_.get(); }

  const std::vector<std::shared_ptr<Mesh>>& meshes() const { return meshes_; }
  const std::vector<std::shared_ptr<Material>>& materials() const { return materials_; }
  const std::vector<std::shared_ptr<Texture2D>>& textures() const { return textures_; }
  std::vector<std::shared_ptr<Asset>> LoadAllAssets() const;
  // Completes on the main thread during the next frame with the template and every asset.
  Async<AssetBundleRequest> LoadAllAssetsAsync() const;
  // An asset by name: Mesh, Material or Texture2D.
  template <typename T>
  std::shared_ptr<T> LoadAsset(const std::string& assetName) const {
    for (const auto& a : LoadAllAssets())
      if (a && a->name == assetName)
        if (auto t = std::dynamic_pointer_cast<T>(a)) return t;
    return nullptr;
  }

  // A copy of the template under parent (null for scene bundles and empty ones). Copies made here
  // are destroyed by Unload(true).
  GameObject* InstantiateMain(Transform* parent = nullptr);

  // Releases the bundle. With false, objects already made from it (copies, loaded scenes) stay and
  // keep the assets they use until the next Resources::UnloadUnusedAssets; with true, its template,
  // the copies made through InstantiateMain and the objects of scenes built from it are destroyed
  // too. The handle reads as destroyed afterwards; its scene paths no longer load.
  void Unload(bool unloadAllLoadedObjects);

 private:
  AssetBundle();
  static AssetBundle* Finish(std::unique_ptr<AssetBundle> bundle);
  void BuildFrom(const std::shared_ptr<ParsedBundle>& parsed);
  void BuildScene(Scene& scene, int sceneIndex);

  std::string path_;
  std::string bundleName_;
  BundleKind kind_ = BundleKind::None;
  bool valid_ = false;
  std::string error_;
  std::shared_ptr<ParsedBundle> parsed_;
  std::vector<std::string> scenePaths_;
  std::vector<std::shared_ptr<Mesh>> meshes_;
  std::vector<std::shared_ptr<Material>> materials_;
  std::vector<std::shared_ptr<Texture2D>> textures_;  // per glTF image
  std::shared_ptr<Material> defaultMaterial_;
  std::unique_ptr<Scene> holderScene_;  // keeps the template out of every loaded scene
  Ref<GameObject> holder_;
  Ref<GameObject> templateRoot_;
  std::vector<Ref<GameObject>> copies_;
  std::vector<std::string> builtScenes_;
  bool unloaded_ = false;
};

// Assets kept after their bundle was unloaded, and the sweep that releases those nothing uses.
struct Resources {
  // Releases every mesh, material and texture that nothing references any more (and hands the freed
  // memory back to the system); completes on
  // the main thread during the next frame with the number released.
  static Async<size_t> UnloadUnusedAssets();
  // The same sweep at once (returns the number released).
  static size_t UnloadUnusedAssetsNow();
  // Assets kept from unloaded bundles (diagnostics, tests).
  static size_t RetainedAssetCount();
};

}  // namespace engine
