/*
 * Attaches a mesh and a material list to an object and keeps both shared until a caller asks for
 * its own copy. The flags ownMesh_ and instanced_ remember whether that copy was made, and
 * assigning or loading shared assets clears them. Changes made here move the component's version
 * and bump SceneEpoch together.
 */
#include "platform/render/Renderer.h"
#include "platform/core/SceneEpoch.h"

#include <cmath>

#include "platform/core/GameObject.h"

namespace engine {

void MeshFilter::SetSharedMesh(std::shared_ptr<Mesh> m) {
  sharedMesh_ = std::move(m);
  ownMesh_ = false;
  ++version_;
  SceneEpoch::Bump();
}

// Copies on the first call only; later calls return the same copy. Without a mesh it returns null.
std::shared_ptr<Mesh> MeshFilter::mesh() {
  if (!ownMesh_ && sharedMesh_) {
    sharedMesh_ = sharedMesh_->Copy();
    ++version_;
    SceneEpoch::Bump();
  }
  ownMesh_ = true;
  return sharedMesh_;
}

void MeshFilter::VisitFields(Fields& f) {
  f("sharedMesh", sharedMesh_);
  // Loading may have replaced the mesh with a shared asset, so the next mesh() must copy again.
  // Saving changes nothing.
  if (!f.saving()) {
    ownMesh_ = false;
    ++version_;
    SceneEpoch::Bump();
  }
}

namespace {}  // namespace

MeshRenderer::MeshRenderer() { Enroll(this); }
MeshRenderer::~MeshRenderer() = default;

const std::vector<MeshRenderer*>& MeshRenderer::All() { return Instances(); }

void MeshRenderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> m) {
  sharedMaterials_ = std::move(m);
  instanced_ = false;
  ++version_;
  SceneEpoch::Bump();
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  // An empty list gains one slot; in a longer list the other slots stay as they are.
  if (sharedMaterials_.empty()) sharedMaterials_.resize(1);
  sharedMaterials_[0] = std::move(m);
  instanced_ = false;
  ++version_;
  SceneEpoch::Bump();
}

// Copies replace the slots in place, so sharedMaterials() returns them too from then on. "Wood"
// becomes "Wood (Instance)", null slots stay null, and two slots with one material get separate
// copies.
const std::vector<std::shared_ptr<Material>>& MeshRenderer::materials() {
  if (!instanced_) {
    for (auto& m : sharedMaterials_) {
      if (!m) continue;
      auto copy = m->Copy();
      copy->name = m->name + " (Instance)";
      m = std::move(copy);
    }
    instanced_ = true;
    ++version_;
    SceneEpoch::Bump();
  }
  return sharedMaterials_;
}

std::shared_ptr<Material> MeshRenderer::material() {
  const auto& all = materials();
  return all.empty() ? nullptr : all[0];
}

void MeshRenderer::SetMaterials(std::vector<std::shared_ptr<Material>> m) {
  sharedMaterials_ = std::move(m);
  // The given materials count as owned, so materials() returns them without copying.
  instanced_ = true;
  ++version_;
  SceneEpoch::Bump();
}

void MeshRenderer::SetMaterial(std::shared_ptr<Material> m) { SetSharedMaterial(std::move(m)); }

Bounds MeshRenderer::bounds() const {
  Transform* t = transform();
  Vector3 origin = t ? t->position() : Vector3{};
  MeshFilter* filter = GetComponent<MeshFilter>();
  if (!filter || !filter->sharedMesh() || !t) return {origin, {}};
  // Reads through sharedMesh(), because mesh() would make a copy just to measure it.
  const Bounds local = filter->sharedMesh()->bounds();
  return TransformBounds(t->localToWorldMatrix(), local);
}

void MeshRenderer::VisitFields(Fields& f) {
  f("sharedMaterials", sharedMaterials_)("shadowCastingMode", shadowCastingMode)("receiveShadows", receiveShadows);
  if (!f.saving()) {
    instanced_ = false;
    ++version_;
    SceneEpoch::Bump();
  }
}

}  // namespace engine
