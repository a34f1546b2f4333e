#include "platform/backend/desktop/GpuObjects.h"

#include <algorithm>

#include <filament/LightManager.h>
#include <filament/Material.h>
#include <filament/MaterialInstance.h>
#include <filament/RenderableManager.h>
#include <filament/Scene.h>
#include <filament/TransformManager.h>
#include <utils/EntityManager.h>

#include "platform/backend/desktop/Handedness.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneEpoch.h"
#include "platform/core/Transform.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"

// Scene synchronisation: the engine's mesh renderers and lights mirrored as Filament renderables
// and lights, made once and updated when their versions move.

namespace engine::desktop {

namespace fl = filament;
namespace fm = filament::math;

// ---- renderables --------------------------------------------------------------------------------

void SceneRenderer::SyncRenderables() {
  // Nothing that renderables mirror has changed since the last frame (the scene, or the texture
  // settings their materials are bound with): there is nothing to look at.
  const uint64_t quality = static_cast<uint64_t>(QualitySettings::masterTextureLimit) * 7919 +
                           static_cast<uint64_t>(QualitySettings::anisotropicFiltering) * 104729;
  if (syncedEpoch_ == engine::SceneEpoch::value && syncedQuality_ == quality) return;
  fl::Engine* e = gpu_.engine();
  auto& tm = e->getTransformManager();
  auto& em = utils::EntityManager::get();

  for (MeshRenderer* mr : MeshRenderer::All()) {
    if (!mr || !mr->isActiveAndEnabled()) continue;
    auto* filter = mr->GetComponent<MeshFilter>();
    if (!filter) continue;
    GpuMesh* gm = MeshFor(filter->sharedMesh());
    if (!gm) continue;
    const auto& mats = mr->hasInstanceMaterials() ? mr->materials() : mr->sharedMaterials();
    // Reused from renderer to renderer: unchanged frames allocate nothing.
    std::vector<std::pair<GpuMaterial*, uint64_t>>& bound = scratchBound_;
    bound.clear();
    for (size_t i = 0; i < gm->parts.size(); ++i) {
      GpuMaterial* g = mats.empty() ? nullptr : MaterialFor(mats[std::min(i, mats.size() - 1)]);
      bound.emplace_back(g, g ? g->generation : 0);
    }
    const uint64_t id = mr->GetInstanceID();
    auto& slot = renderables_[id];
    const bool fresh = !slot;
    if (fresh) slot = std::make_unique<Renderable>();
    Renderable& r = *slot;
    r.lastSeen = frame_;
    const bool rebuild = fresh || r.mesh != filter->sharedMesh().get() || r.meshGeneration != gm->generation ||
                         r.materials != bound || r.rendererVersion != mr->version();
    if (rebuild) {
      if (!fresh) {
        r.DestroyParts(*e, *gpu_.scene());
      } else {
        r.entity = em.create();
        tm.create(r.entity);
      }
      // Light passes through glass: where the rest of the renderer casts a shadow, its glass parts
      // are drawn by a renderable of their own that casts none (the sun lights a car's inside
      // through its windows).
      const bool casts = mr->shadowCastingMode != ShadowCastingMode::Off;
      std::vector<size_t>& solid = scratchSolid_;
      std::vector<size_t>& clear = scratchClear_;
      solid.clear();
      clear.clear();
      for (size_t i = 0; i < gm->parts.size(); ++i)
        (bound[i].first && bound[i].first->passesLight ? clear : solid).push_back(i);
      if (!casts || solid.empty() || clear.empty()) {
        solid.insert(solid.end(), clear.begin(), clear.end());
        clear.clear();
      }
      auto build = [&](const std::vector<size_t>& parts, utils::Entity entity) {
        bool anySolid = false;
        for (size_t i : parts) anySolid = anySolid || !(bound[i].first && bound[i].first->passesLight);
        fl::RenderableManager::Builder b(parts.size());
        b.boundingBox(gm->box).castShadows(casts && anySolid).receiveShadows(mr->receiveShadows).culling(true);
        for (size_t k = 0; k < parts.size(); ++k) {
          const size_t i = parts[k];
          const SubMesh& part = gm->parts[i];
          b.geometry(k, fl::RenderableManager::PrimitiveType::TRIANGLES, gm->vb, gm->ib, part.indexStart,
                     part.indexCount);
          fl::MaterialInstance* mi =
              bound[i].first ? bound[i].first->instance : gpu_.material("lit")->getDefaultInstance();
          b.material(k, mi);
          // Transparent parts draw after opaque ones, in the engine's render-queue order.
          if (bound[i].first && bound[i].first->transparent) b.blendOrder(k, static_cast<uint16_t>(i));
        }
        b.build(*e, entity);
        gpu_.scene()->addEntity(entity);
      };
      build(solid, r.entity);
      if (!clear.empty()) {
        if (r.clearEntity.isNull()) {
          r.clearEntity = em.create();
          tm.create(r.clearEntity);
        }
        build(clear, r.clearEntity);
      } else if (!r.clearEntity.isNull()) {
        e->destroy(r.clearEntity);
        em.destroy(r.clearEntity);
        r.clearEntity = {};
      }
      r.mesh = filter->sharedMesh().get();
      r.meshGeneration = gm->generation;
      r.materials = bound;
      r.rendererVersion = mr->version();
      r.transformVersion = 0;
    }
    const uint64_t tv = mr->transform()->version();
    if (tv != r.transformVersion) {
      const auto world = ToFilamentMatrix(mr->transform()->localToWorldMatrix());
      tm.setTransform(tm.getInstance(r.entity), world);
      if (!r.clearEntity.isNull()) tm.setTransform(tm.getInstance(r.clearEntity), world);
      r.transformVersion = tv;
      r.bounds = mr->bounds();
      boundsDirty_ = true;
      ++stats_.transformUpdates;
    }
  }
  // Renderers that are gone, disabled or inactive leave the scene.
  for (auto it = renderables_.begin(); it != renderables_.end();) {
    if (it->second->lastSeen != frame_) {
      it->second->Destroy(*e, *gpu_.scene());
      it = renderables_.erase(it);
      boundsDirty_ = true;
    } else {
      ++it;
    }
  }
  if (boundsDirty_) {
    haveBounds_ = false;
    for (auto& [id, r] : renderables_) {
      if (!haveBounds_) {
        sceneBounds_ = r->bounds;
        haveBounds_ = true;
      } else {
        sceneBounds_.Encapsulate(r->bounds);
      }
    }
    boundsDirty_ = false;
  }
  // Looking may itself have made instance materials: what was seen includes that.
  syncedEpoch_ = engine::SceneEpoch::value;
  syncedQuality_ = quality;
}

// ---- lights -------------------------------------------------------------------------------------

float SceneRenderer::Falloff(const Light& light, const Vector3& position) const {
  if (light.range > 0) return std::max(0.01f, light.range);
  // No limit: the light reaches every part of the scene. Filament's influence ends smoothly at the
  // falloff, so it lies at twice the distance to the scene's farthest corner, where the fade is
  // still small (under an eighth).
  if (!haveBounds_) return kUnboundedFalloff;
  const Vector3 mn = sceneBounds_.min(), mx = sceneBounds_.max();
  float farthest = 0;
  for (int i = 0; i < 8; ++i) {
    const Vector3 corner{(i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z};
    farthest = std::max(farthest, (corner - position).magnitude());
  }
  return std::clamp(farthest * 2.0f, 1.0f, kUnboundedFalloff);
}

void SceneRenderer::SyncLights() {
  fl::Engine* e = gpu_.engine();
  auto& lm = e->getLightManager();
  auto& em = utils::EntityManager::get();
  // The main light: the brightest directional light that asks for shadows.
  const Light* main = nullptr;
  for (const Light* l : Light::All()) {
    if (!l || !l->isActiveAndEnabled() || l->type != LightType::Directional || l->shadows == LightShadows::None)
      continue;
    if (!main || l->intensity > main->intensity) main = l;
  }
  for (Light* l : Light::All()) {
    if (!l || !l->isActiveAndEnabled()) continue;
    // Without lamps (a cheap quality tier) they leave the Filament scene: nothing is shaded for them.
    if (!QualitySettings::localLights && l->type != LightType::Directional) continue;
    auto& slot = lights_[l->GetInstanceID()];
    const bool shadows = ShadowsOn() && l == main;
    if (slot && slot->type != l->type) {
      gpu_.scene()->remove(slot->entity);
      e->destroy(slot->entity);
      em.destroy(slot->entity);
      slot.reset();
    }
    if (!slot) {
      slot = std::make_unique<GpuLight>();
      shadowState_.light = 0;  // a new Filament light starts with default shadow options
      slot->entity = em.create();
      slot->type = l->type;
      auto type = l->type == LightType::Directional ? fl::LightManager::Type::DIRECTIONAL
                  : l->type == LightType::Spot      ? fl::LightManager::Type::FOCUSED_SPOT
                                                    : fl::LightManager::Type::POINT;
      fl::LightManager::Builder(type).castShadows(shadows).build(*e, slot->entity);
      slot->shadows = shadows;
      gpu_.scene()->addEntity(slot->entity);
    }
    slot->lastSeen = frame_;
    auto li = lm.getInstance(slot->entity);
    if (slot->shadows != shadows) {
      lm.setShadowCaster(li, shadows);
      slot->shadows = shadows;
    }
    lm.setColor(li, fl::LinearColor{l->color.r, l->color.g, l->color.b});
    Transform* t = l->transform();
    lm.setPosition(li, ToFilamentPoint(t->position()));
    lm.setDirection(li, ToFilamentDirection(t->forward()));
    if (l->type == LightType::Directional) {
      lm.setIntensity(li, l->intensity);
    } else {
      // The cone first: Filament keeps a focused spot's power when its cone changes, so an
      // intensity set before a new cone would come out scaled by the cones' ratio.
      if (l->type == LightType::Spot) {
        float outer = std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * Mathf::Deg2Rad;
        float inner = std::clamp(l->innerSpotAngle * 0.5f * Mathf::Deg2Rad, 0.0f, outer);
        lm.setSpotLightCone(li, inner, outer);
      }
      lm.setIntensityCandela(li, l->intensity);
      lm.setFalloff(li, Falloff(*l, t->position()));
    }
  }
  for (auto it = lights_.begin(); it != lights_.end();) {
    if (it->second->lastSeen != frame_) {
      gpu_.scene()->remove(it->second->entity);
      e->destroy(it->second->entity);
      em.destroy(it->second->entity);
      it = lights_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine::desktop
