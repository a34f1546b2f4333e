#pragma once
// Mesh filters hold the mesh an object draws; mesh renderers hold its materials, one per sub-mesh.
// A renderer's sharedMaterials are the (possibly shared) assets; reading materials() once replaces
// them with copies owned by this renderer, so edits through it touch only this object.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registered.h"
#include "platform/core/SceneEpoch.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace engine {

class MeshFilter : public Component {
  ENGINE_COMPONENT(MeshFilter)
 public:
  const std::shared_ptr<Mesh>& sharedMesh() const { return sharedMesh_; }
  void SetSharedMesh(std::shared_ptr<Mesh> m);
  // This object's own copy of the mesh (made on first use).
  std::shared_ptr<Mesh> mesh();
  void SetMesh(std::shared_ptr<Mesh> m) {
    SetSharedMesh(std::move(m));
    ownMesh_ = true;
  }
  uint64_t version() const { return version_; }

  void VisitFields(Fields& f) override;

 private:
  std::shared_ptr<Mesh> sharedMesh_;
  bool ownMesh_ = false;
  uint64_t version_ = 1;
};

enum class ShadowCastingMode { Off = 0, On = 1, TwoSided = 2, ShadowsOnly = 3 };

class MeshRenderer : public Component, public Registered<MeshRenderer> {
  ENGINE_COMPONENT(MeshRenderer)
 public:
  MeshRenderer();
  ~MeshRenderer() override;

  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return sharedMaterials_; }
  void SetSharedMaterials(std::vector<std::shared_ptr<Material>> m);
  std::shared_ptr<Material> sharedMaterial() const { return sharedMaterials_.empty() ? nullptr : sharedMaterials_[0]; }
  void SetSharedMaterial(std::shared_ptr<Material> m);

  // Instance materials: copies made once per renderer, then returned as they are.
  const std::vector<std::shared_ptr<Material>>& materials();
  std::shared_ptr<Material> material();
  void SetMaterials(std::vector<std::shared_ptr<Material>> m);
  void SetMaterial(std::shared_ptr<Material> m);
  bool hasInstanceMaterials() const { return instanced_; }

  ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
  bool receiveShadows = true;

  // World-space box around the mesh (empty at the object's position without a mesh).
  Bounds bounds() const;
  // Moves when the material list, a material slot or the enabled state changes (not material
  // contents: each material has its own version).
  uint64_t version() const { return version_; }

  // Every renderer that exists (the renderer filters those active and enabled).
  static const std::vector<MeshRenderer*>& All();

  void OnEnable() override {
    ++version_;
    SceneEpoch::Bump();
  }
  void OnDisable() override {
    ++version_;
    SceneEpoch::Bump();
  }
  void VisitFields(Fields& f) override;

 private:
  std::vector<std::shared_ptr<Material>> sharedMaterials_;
  bool instanced_ = false;
  uint64_t version_ = 1;
};

}  // namespace engine
