#pragma once
// The scene renderer's records of what it made in Filament: the cached GPU copies of meshes,
// textures and materials (with the versions they were made from), and the renderables, lights and
// views that mirror the engine's scene. Shared by the renderer's source files only.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <filament/Box.h>
#include <math/vec4.h>
#include <filament/Engine.h>
#include <filament/RenderableManager.h>
#include <filament/Scene.h>
#include <utils/Entity.h>
#include <utils/EntityManager.h>

#include "platform/backend/desktop/SceneRenderer.h"
#include "platform/math/Math.h"
#include "platform/render/Light.h"
#include "platform/render/Mesh.h"

namespace filament {
class Camera;
}  // namespace filament

namespace engine::desktop {

inline filament::math::float4 ToFloat4(const Color& c) { return {c.r, c.g, c.b, c.a}; }

// The weak reference points at this very object (without taking a reference on it).
template <typename T>
inline bool SameOwner(const std::weak_ptr<T>& weak, const std::shared_ptr<T>& strong) {
  return !weak.expired() && !weak.owner_before(strong) && !strong.owner_before(weak);
}

namespace fl = filament;

struct SceneRenderer::GpuMesh {
  std::weak_ptr<Mesh> source;
  uint64_t version = 0;
  uint64_t generation = 0;
  fl::VertexBuffer* vb = nullptr;
  fl::IndexBuffer* ib = nullptr;
  std::vector<SubMesh> parts;
  fl::Box box;
  uint64_t lastUsed = 0;
};

struct SceneRenderer::GpuTexture {
  std::weak_ptr<engine::Texture> source;
  uint64_t version = 0;
  uint64_t generation = 0;
  fl::Texture* texture = nullptr;
  fl::Texture* depth = nullptr;
  fl::RenderTarget* target = nullptr;
  int width = 0, height = 0, levels = 0, limit = -1;
  bool srgb = true;
  bool renderTexture = false;
  uint64_t lastUsed = 0;
};

struct SceneRenderer::GpuMaterial {
  std::weak_ptr<Material> source;
  uint64_t version = 0;
  uint64_t generation = 0;
  uint64_t textureStamp = 0;  // sum of the bound textures' generations and versions
  std::string filamentMaterial;
  fl::MaterialInstance* instance = nullptr;
  bool transparent = false;
  bool passesLight = false;  // glass: the sun shines through it, it casts no shadow
  uint64_t lastUsed = 0;
};

struct SceneRenderer::Renderable {
  utils::Entity entity;
  // The parts light passes through (glass), in a renderable of their own that casts no shadow,
  // when the others cast one; null otherwise.
  utils::Entity clearEntity;
  uint64_t rendererVersion = 0;
  uint64_t transformVersion = 0;
  const Mesh* mesh = nullptr;
  uint64_t meshGeneration = 0;
  std::vector<std::pair<GpuMaterial*, uint64_t>> materials;  // with their generations
  uint64_t lastSeen = 0;
  Bounds bounds{};  // world, engine space

  // Takes the renderables out of the scene and frees them (the entities stay for a rebuild).
  void DestroyParts(fl::Engine& e, fl::Scene& scene) {
    for (utils::Entity* part : {&entity, &clearEntity}) {
      if (part->isNull()) continue;
      scene.remove(*part);
      e.getRenderableManager().destroy(*part);
    }
  }
  // ... and the entities with them.
  void Destroy(fl::Engine& e, fl::Scene& scene) {
    for (utils::Entity* part : {&entity, &clearEntity}) {
      if (part->isNull()) continue;
      scene.remove(*part);
      e.destroy(*part);
      utils::EntityManager::get().destroy(*part);
      *part = {};
    }
  }
};

struct SceneRenderer::GpuLight {
  utils::Entity entity;
  LightType type = LightType::Point;
  bool shadows = false;
  uint64_t lastSeen = 0;
};

struct SceneRenderer::CameraView {
  fl::View* view = nullptr;
  utils::Entity entity;
  fl::Camera* camera = nullptr;
  engine::Camera* source = nullptr;
  int sampleCount = -1;
};

}  // namespace engine::desktop
