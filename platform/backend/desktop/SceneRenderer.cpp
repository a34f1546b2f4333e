#include "platform/core/SceneEpoch.h"
#include "platform/backend/desktop/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <filament/Box.h>
#include <filament/Camera.h>
#include <filament/ColorGrading.h>
#include <filament/IndexBuffer.h>
#include <filament/LightManager.h>
#include <filament/Material.h>
#include <filament/MaterialInstance.h>
#include <filament/RenderTarget.h>
#include <filament/RenderableManager.h>
#include <filament/Renderer.h>
#include <filament/Scene.h>
#include <filament/Skybox.h>
#include <filament/Texture.h>
#include <filament/TextureSampler.h>
#include <filament/TransformManager.h>
#include <filament/VertexBuffer.h>
#include <filament/View.h>
#include <filament/Viewport.h>
#include <geometry/SurfaceOrientation.h>
#include <math/quat.h>
#include <utils/EntityManager.h>

#include "platform/backend/desktop/Handedness.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"

namespace engine::desktop {

namespace fl = filament;
namespace fm = filament::math;

namespace {

template <typename T>
fl::backend::BufferDescriptor OwnedBuffer(std::vector<T>&& data) {
  auto* heap = new std::vector<T>(std::move(data));
  return fl::backend::BufferDescriptor(
      heap->data(), heap->size() * sizeof(T),
      [](void*, size_t, void* user) { delete static_cast<std::vector<T>*>(user); }, heap);
}

fm::float4 ToFloat4(const Color& c) { return {c.r, c.g, c.b, c.a}; }

// Box-filters RGBA8 pixels to half size until `drop` levels are gone (never below 1x1).
void DropLevels(std::vector<uint8_t>& px, int& w, int& h, int drop) {
  for (int i = 0; i < drop && (w > 1 || h > 1); ++i) {
    int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
    std::vector<uint8_t> out(static_cast<size_t>(nw) * nh * 4);
    for (int y = 0; y < nh; ++y) {
      for (int x = 0; x < nw; ++x) {
        for (int c = 0; c < 4; ++c) {
          int sum = 0, n = 0;
          for (int dy = 0; dy < 2; ++dy) {
            for (int dx = 0; dx < 2; ++dx) {
              int sx = std::min(w - 1, x * 2 + dx), sy = std::min(h - 1, y * 2 + dy);
              sum += px[(static_cast<size_t>(sy) * w + sx) * 4 + c];
              ++n;
            }
          }
          out[(static_cast<size_t>(y) * nw + x) * 4 + c] = static_cast<uint8_t>(sum / n);
        }
      }
    }
    px.swap(out);
    w = nw;
    h = nh;
  }
}

// The weak reference points at this very object (without taking a reference on it).
template <typename T>
bool SameOwner(const std::weak_ptr<T>& weak, const std::shared_ptr<T>& strong) {
  return !weak.expired() && !weak.owner_before(strong) && !strong.owner_before(weak);
}

int MipCount(int w, int h) {
  int levels = 1;
  while ((w > 1 || h > 1)) {
    w = std::max(1, w / 2);
    h = std::max(1, h / 2);
    ++levels;
  }
  return levels;
}

}  // namespace

// ---- cached GPU objects -------------------------------------------------------------------------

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
  uint64_t lastUsed = 0;
};

struct SceneRenderer::Renderable {
  utils::Entity entity;
  uint64_t rendererVersion = 0;
  uint64_t transformVersion = 0;
  const Mesh* mesh = nullptr;
  uint64_t meshGeneration = 0;
  std::vector<std::pair<GpuMaterial*, uint64_t>> materials;  // with their generations
  uint64_t lastSeen = 0;
  Bounds bounds{};  // world, engine space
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

// ---- life ---------------------------------------------------------------------------------------

namespace {
SceneRenderer* gActive = nullptr;
}

SceneRenderer::SceneRenderer(Gpu& gpu) : gpu_(gpu) {
  gActive = this;
  FrameReadback::read = [](int x, int y, int w, int h, std::vector<uint8_t>& rgba) {
    return gActive ? gActive->ReadBack(x, y, w, h, rgba) : false;
  };
}

SceneRenderer::~SceneRenderer() {
  if (gActive == this) {
    gActive = nullptr;
    FrameReadback::read = nullptr;
  }
  fl::Engine* e = gpu_.engine();
  e->flushAndWait();
  auto& em = utils::EntityManager::get();
  for (auto& [id, r] : renderables_) {
    gpu_.scene()->remove(r->entity);
    e->destroy(r->entity);
    em.destroy(r->entity);
  }
  for (auto& [id, l] : lights_) {
    gpu_.scene()->remove(l->entity);
    e->destroy(l->entity);
    em.destroy(l->entity);
  }
  for (auto& v : views_) {
    e->destroy(v->view);
    e->destroyCameraComponent(v->entity);
    em.destroy(v->entity);
  }
  for (auto& [p, m] : materials_) e->destroy(m->instance);
  for (auto& [p, m] : meshes_) {
    e->destroy(m->vb);
    e->destroy(m->ib);
  }
  for (auto* map : {&textures_, &linearTextures_}) {
    for (auto& [p, t] : *map) {
      if (t->target) e->destroy(t->target);
      if (t->depth) e->destroy(t->depth);
      if (t->texture) e->destroy(t->texture);
    }
  }
  for (auto* t : pendingTextures_) e->destroy(t);
  if (colorGrading_) e->destroy(colorGrading_);
}

// ---- meshes -------------------------------------------------------------------------------------

SceneRenderer::GpuMesh* SceneRenderer::MeshFor(const std::shared_ptr<Mesh>& mesh) {
  if (!mesh || mesh->vertexCount() == 0 || mesh->indices().empty()) return nullptr;
  auto& slot = meshes_[mesh.get()];
  if (!slot) slot = std::make_unique<GpuMesh>();
  GpuMesh& gm = *slot;
  gm.lastUsed = frame_;
  if (gm.vb && gm.version == mesh->version() && SameOwner(gm.source, mesh)) return &gm;

  fl::Engine* e = gpu_.engine();
  const size_t n = static_cast<size_t>(mesh->vertexCount());
  std::shared_ptr<Mesh> normalSource = mesh;
  if (mesh->normals().size() != n) {
    normalSource = mesh->Copy();
    normalSource->RecalculateNormals();
  }
  std::vector<fm::float3> positions(n), normals(n);
  for (size_t i = 0; i < n; ++i) {
    positions[i] = ToFilamentPoint(mesh->vertices()[i]);
    normals[i] = ToFilamentDirection(normalSource->normals()[i]);
  }
  std::vector<fm::float2> uvs(n, fm::float2{0, 0});
  if (mesh->uv().size() == n) {
    // The engine's texture coordinates start at the image's bottom row; uploads start at the top.
    for (size_t i = 0; i < n; ++i) uvs[i] = {mesh->uv()[i].x, 1.0f - mesh->uv()[i].y};
  }
  std::vector<uint32_t> indices = mesh->indices();
  for (uint32_t& idx : indices) idx = std::min<uint32_t>(idx, static_cast<uint32_t>(n - 1));
  FlipWinding(indices);

  std::vector<fm::short4> quats(n);
  {
    filament::geometry::SurfaceOrientation::Builder b;
    b.vertexCount(n).normals(normals.data());
    std::vector<fm::float4> tangents;
    if (mesh->tangents().size() == n) {
      tangents.resize(n);
      for (size_t i = 0; i < n; ++i) {
        const Vector4& t = mesh->tangents()[i];
        // Mirroring flips the frame's handedness, and with it the bitangent sign.
        tangents[i] = {t.x, t.y, -t.z, -t.w};
      }
      b.tangents(tangents.data());
    } else if (mesh->uv().size() == n) {
      b.uvs(uvs.data()).positions(positions.data()).triangleCount(indices.size() / 3)
          .triangles(reinterpret_cast<const fm::uint3*>(indices.data()));
    }
    filament::geometry::SurfaceOrientation* so = b.build();
    so->getQuats(quats.data(), n, sizeof(fm::short4));
    delete so;
  }

  if (gm.vb) pendingDestroy_.push_back({gm.vb, gm.ib});
  gm.vb = fl::VertexBuffer::Builder()
              .vertexCount(static_cast<uint32_t>(n))
              .bufferCount(3)
              .attribute(fl::VertexAttribute::POSITION, 0, fl::VertexBuffer::AttributeType::FLOAT3)
              .attribute(fl::VertexAttribute::TANGENTS, 1, fl::VertexBuffer::AttributeType::SHORT4)
              .normalized(fl::VertexAttribute::TANGENTS)
              .attribute(fl::VertexAttribute::UV0, 2, fl::VertexBuffer::AttributeType::FLOAT2)
              .build(*e);
  gm.ib = fl::IndexBuffer::Builder()
              .indexCount(static_cast<uint32_t>(indices.size()))
              .bufferType(fl::IndexBuffer::IndexType::UINT)
              .build(*e);
  Bounds b = mesh->bounds();
  fm::float3 c = ToFilamentPoint(b.center);
  gm.box = fl::Box().set(c - fm::float3{b.extents.x, b.extents.y, b.extents.z},
                         c + fm::float3{b.extents.x, b.extents.y, b.extents.z});
  gm.vb->setBufferAt(*e, 0, OwnedBuffer(std::move(positions)));
  gm.vb->setBufferAt(*e, 1, OwnedBuffer(std::move(quats)));
  gm.vb->setBufferAt(*e, 2, OwnedBuffer(std::move(uvs)));
  gm.ib->setBuffer(*e, OwnedBuffer(std::move(indices)));
  gm.parts = mesh->subMeshes();
  if (gm.parts.empty()) gm.parts.push_back({0, static_cast<uint32_t>(mesh->indices().size())});
  gm.source = mesh;
  gm.version = mesh->version();
  ++gm.generation;
  ++stats_.meshUploads;
  return &gm;
}

// ---- textures -----------------------------------------------------------------------------------

fl::Texture* SceneRenderer::TextureFor(const std::shared_ptr<engine::Texture>& texture, bool srgb) {
  if (!texture) return nullptr;
  // sRGB images read as plain values (the interface) keep a copy of their own, so a picture shown
  // both in the scene and in the interface is not uploaded again every frame.
  auto* asImage = dynamic_cast<Texture2D*>(texture.get());
  auto& slot = (!srgb && asImage && asImage->sRGB ? linearTextures_ : textures_)[texture.get()];
  if (!slot) slot = std::make_unique<GpuTexture>();
  GpuTexture& gt = *slot;
  gt.lastUsed = frame_;
  fl::Engine* e = gpu_.engine();
  const bool same = gt.texture && SameOwner(gt.source, texture);

  if (auto* rt = dynamic_cast<RenderTexture*>(texture.get())) {
    if (same && gt.width == rt->width() && gt.height == rt->height()) return gt.texture;
    if (gt.texture) {
      e->flushAndWait();
      if (gt.target) e->destroy(gt.target);
      if (gt.depth) e->destroy(gt.depth);
      e->destroy(gt.texture);
    }
    gt.renderTexture = true;
    gt.width = rt->width();
    gt.height = rt->height();
    gt.texture = fl::Texture::Builder()
                     .width(static_cast<uint32_t>(gt.width))
                     .height(static_cast<uint32_t>(gt.height))
                     .levels(1)
                     .usage(fl::Texture::Usage::COLOR_ATTACHMENT | fl::Texture::Usage::SAMPLEABLE)
                     .format(fl::Texture::InternalFormat::RGBA8)
                     .build(*e);
    gt.depth = fl::Texture::Builder()
                   .width(static_cast<uint32_t>(gt.width))
                   .height(static_cast<uint32_t>(gt.height))
                   .levels(1)
                   .usage(fl::Texture::Usage::DEPTH_ATTACHMENT)
                   .format(fl::Texture::InternalFormat::DEPTH24)
                   .build(*e);
    gt.target = fl::RenderTarget::Builder()
                    .texture(fl::RenderTarget::AttachmentPoint::COLOR, gt.texture)
                    .texture(fl::RenderTarget::AttachmentPoint::DEPTH, gt.depth)
                    .build(*e);
    gt.source = texture;
    ++gt.generation;
    return gt.texture;
  }

  auto* t2d = dynamic_cast<Texture2D*>(texture.get());
  if (!t2d || t2d->width() <= 0 || t2d->height() <= 0 ||
      t2d->pixels().size() < static_cast<size_t>(t2d->width()) * t2d->height() * 4) {
    return nullptr;
  }
  const int limit = t2d->mipmaps() ? std::clamp(QualitySettings::masterTextureLimit, 0, 8) : 0;
  const bool wantSrgb = srgb && t2d->sRGB;
  if (same && gt.version == t2d->version() && gt.limit == limit && gt.srgb == wantSrgb) return gt.texture;

  std::vector<uint8_t> px = t2d->pixels();
  int w = t2d->width(), h = t2d->height();
  DropLevels(px, w, h, limit);
  int levels = t2d->mipmaps() ? MipCount(w, h) : 1;
  if (!same || gt.width != w || gt.height != h || gt.levels != levels || gt.srgb != wantSrgb) {
    if (gt.texture) pendingTextures_.push_back(gt.texture);
    gt.texture = fl::Texture::Builder()
                     .width(static_cast<uint32_t>(w))
                     .height(static_cast<uint32_t>(h))
                     .levels(static_cast<uint8_t>(levels))
                     .usage(levels > 1 ? fl::Texture::Usage::DEFAULT | fl::Texture::Usage::COLOR_ATTACHMENT
                                       : fl::Texture::Usage::DEFAULT)
                     .sampler(fl::Texture::Sampler::SAMPLER_2D)
                     .format(wantSrgb ? fl::Texture::InternalFormat::SRGB8_A8 : fl::Texture::InternalFormat::RGBA8)
                     .build(*e);
    ++gt.generation;
  }
  auto* heap = new std::vector<uint8_t>(std::move(px));
  gt.texture->setImage(*e, 0,
                       fl::Texture::PixelBufferDescriptor(
                           heap->data(), heap->size(), fl::Texture::Format::RGBA, fl::Texture::Type::UBYTE,
                           [](void*, size_t, void* user) { delete static_cast<std::vector<uint8_t>*>(user); },
                           heap));
  if (levels > 1) gt.texture->generateMipmaps(*e);
  gt.source = texture;
  gt.version = t2d->version();
  gt.width = w;
  gt.height = h;
  gt.levels = levels;
  gt.limit = limit;
  gt.srgb = wantSrgb;
  ++stats_.textureUploads;
  return gt.texture;
}

// ---- materials ----------------------------------------------------------------------------------

namespace {

const char* FilamentMaterialName(const Material& m) {
  const std::string& s = m.shader();
  if (s == Shaders::kCarPaint) return "carpaint";
  if (s == Shaders::kGlass) return "glass";
  if (s == Shaders::kUnlit) return "unlit";
  if (m.alphaMode() == AlphaMode::Blend || m.renderQueue() >= RenderQueue::kTransparent) return "glass";
  return "lit";
}

fl::TextureSampler SamplerFor(const engine::Texture& t) {
  using S = fl::TextureSampler;
  S::WrapMode wrap = t.wrapMode == TextureWrapMode::Clamp    ? S::WrapMode::CLAMP_TO_EDGE
                     : t.wrapMode == TextureWrapMode::Mirror ? S::WrapMode::MIRRORED_REPEAT
                                                             : S::WrapMode::REPEAT;
  S sampler = t.filterMode == FilterMode::Point ? S(S::MinFilter::NEAREST, S::MagFilter::NEAREST, wrap)
                                                 : S(S::MinFilter::LINEAR_MIPMAP_LINEAR, S::MagFilter::LINEAR, wrap);
  float aniso = 1.0f;
  switch (QualitySettings::anisotropicFiltering) {
    case AnisotropicFiltering::Disable: aniso = 1.0f; break;
    case AnisotropicFiltering::Enable: aniso = static_cast<float>(std::max(1, t.anisoLevel)); break;
    case AnisotropicFiltering::ForceEnable: aniso = static_cast<float>(std::max(8, t.anisoLevel)); break;
  }
  sampler.setAnisotropy(aniso);
  return sampler;
}

}  // namespace

void SceneRenderer::ApplyMaterial(GpuMaterial& gm, const Material& m) {
  fl::MaterialInstance* mi = gm.instance;
  const std::string& kind = gm.filamentMaterial;
  auto bindTexture = [&](const char* param, const char* prop, bool srgb, fl::Texture* fallback) {
    std::shared_ptr<engine::Texture> t = m.GetTexture(prop);
    fl::Texture* ft = TextureFor(t, srgb);
    if (ft) {
      mi->setParameter(param, ft, SamplerFor(*t));
    } else {
      mi->setParameter(param, fallback, fl::TextureSampler(fl::TextureSampler::MagFilter::LINEAR));
    }
    return t;
  };
  Color base = m.HasProperty(MaterialProps::kColor) ? m.GetColor(MaterialProps::kColor) : Color::white();
  mi->setParameter("baseColor", fl::RgbaType::LINEAR, ToFloat4(base));
  std::shared_ptr<engine::Texture> mainTex = bindTexture("baseColorMap", MaterialProps::kMainTex, true, gpu_.whiteTexture());
  Vector2 scale = m.GetTextureScale(MaterialProps::kMainTex), offset = m.GetTextureOffset(MaterialProps::kMainTex);
  if (mainTex && dynamic_cast<RenderTexture*>(mainTex.get())) {
    // Rendered images start at their bottom row.
    offset.y = 1.0f - offset.y;
    scale.y = -scale.y;
  }
  mi->setParameter("uvScale", fm::float2{scale.x, scale.y});
  mi->setParameter("uvOffset", fm::float2{offset.x, offset.y});
  if (kind == "unlit") {
    gm.transparent = true;
  } else {
    float metallic = m.HasProperty(MaterialProps::kMetallic) ? m.GetFloat(MaterialProps::kMetallic) : 0.0f;
    float roughness = m.HasProperty(MaterialProps::kRoughness) ? m.GetFloat(MaterialProps::kRoughness) : 0.5f;
    mi->setParameter("metallic", std::clamp(metallic, 0.0f, 1.0f));
    mi->setParameter("roughness", std::clamp(roughness, 0.0f, 1.0f));
    Color em = m.HasProperty(MaterialProps::kEmissionColor) ? m.GetColor(MaterialProps::kEmissionColor) : Color::black();
    mi->setParameter("emissive", fm::float3{em.r, em.g, em.b});
    gm.transparent = kind == "glass";
    // Glass that lies on an opaque surface (a window's lower edge on the body) stays behind it
    // instead of fighting it for the same depth in stripes.
    if (kind == "glass") mi->setPolygonOffset(1.0f, 1.0f);
  }
  if (kind == "lit" || kind == "carpaint") {
    bindTexture("normalMap", MaterialProps::kNormalMap, false, gpu_.flatNormalTexture());
    float ns = m.HasProperty(MaterialProps::kNormalScale) ? m.GetFloat(MaterialProps::kNormalScale) : 1.0f;
    mi->setParameter("normalScale", ns);
    float cc = m.HasProperty(MaterialProps::kClearCoat) ? m.GetFloat(MaterialProps::kClearCoat)
                                                        : (kind == "carpaint" ? 1.0f : 0.0f);
    float ccr = m.HasProperty(MaterialProps::kClearCoatRoughness) ? m.GetFloat(MaterialProps::kClearCoatRoughness)
                                                                  : 0.05f;
    mi->setParameter("clearCoat", std::clamp(cc, 0.0f, 1.0f));
    mi->setParameter("clearCoatRoughness", std::clamp(ccr, 0.0f, 1.0f));
    Color overlay = m.HasProperty(MaterialProps::kOverlayColor) ? m.GetColor(MaterialProps::kOverlayColor)
                                                                : Color::clear();
    mi->setParameter("overlayColor", ToFloat4(overlay));
  }
  const bool doubleSided = m.doubleSided() || (m.HasProperty(MaterialProps::kCull) && m.GetInt(MaterialProps::kCull) == 0);
  mi->setCullingMode(doubleSided || kind == "unlit" ? fl::MaterialInstance::CullingMode::NONE
                                                    : fl::MaterialInstance::CullingMode::BACK);
  if (m.HasProperty(MaterialProps::kZWrite)) mi->setDepthWrite(m.GetInt(MaterialProps::kZWrite) != 0);
}

uint64_t SceneRenderer::TextureStamp(const Material& material) const {
  uint64_t stamp = 0;
  for (const MaterialProperty& p : material.properties()) {
    if (p.type != MaterialProperty::Type::Texture || !p.texture) continue;
    stamp += p.texture->version() * 31 + reinterpret_cast<uintptr_t>(p.texture.get());
    auto it = textures_.find(p.texture.get());
    if (it != textures_.end()) stamp += it->second->generation * 131;
  }
  return stamp + static_cast<uint64_t>(QualitySettings::masterTextureLimit) * 7919 +
         static_cast<uint64_t>(QualitySettings::anisotropicFiltering) * 104729;
}

SceneRenderer::GpuMaterial* SceneRenderer::MaterialFor(const std::shared_ptr<Material>& material) {
  if (!material) return nullptr;
  auto& slot = materials_[material.get()];
  if (!slot) slot = std::make_unique<GpuMaterial>();
  GpuMaterial& gm = *slot;
  gm.lastUsed = frame_;
  const bool same = gm.instance && SameOwner(gm.source, material);
  // Textures change on their own: their versions are part of what the instance was made from.
  const uint64_t stamp = TextureStamp(*material);
  // Every change of a material moves its version, its Filament material included.
  if (same && gm.version == material->version() && gm.textureStamp == stamp) return &gm;
  const char* kind = FilamentMaterialName(*material);

  if (!same || gm.filamentMaterial != kind) {
    fl::Material* fmat = gpu_.material(kind);
    if (!fmat) return nullptr;
    if (gm.instance) pendingInstances_.push_back(gm.instance);
    gm.instance = fmat->createInstance();
    gm.filamentMaterial = kind;
    ++gm.generation;
  }
  ApplyMaterial(gm, *material);
  // Binding may have uploaded textures (new generations): record the stamp after binding.
  gm.textureStamp = TextureStamp(*material);
  gm.source = material;
  gm.version = material->version();
  ++stats_.materialUpdates;
  return &gm;
}

// ---- renderables --------------------------------------------------------------------------------

void SceneRenderer::SyncRenderables() {
  // Nothing that renderables mirror has changed since the last frame (the scene, or the texture
  // settings their materials are bound with): there is nothing to look at.
  const uint64_t quality = static_cast<uint64_t>(QualitySettings::masterTextureLimit) * 7919 +
                           static_cast<uint64_t>(QualitySettings::anisotropicFiltering) * 104729;
  if (syncedEpoch_ == engine::SceneEpoch::value && syncedQuality_ == quality) return;
  fl::Engine* e = gpu_.engine();
  auto& rm = e->getRenderableManager();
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
        gpu_.scene()->remove(r.entity);
        rm.destroy(r.entity);
      } else {
        r.entity = em.create();
        tm.create(r.entity);
      }
      fl::RenderableManager::Builder b(gm->parts.size());
      b.boundingBox(gm->box)
          .castShadows(mr->shadowCastingMode != ShadowCastingMode::Off)
          .receiveShadows(mr->receiveShadows)
          .culling(true);
      for (size_t i = 0; i < gm->parts.size(); ++i) {
        const SubMesh& part = gm->parts[i];
        b.geometry(i, fl::RenderableManager::PrimitiveType::TRIANGLES, gm->vb, gm->ib, part.indexStart, part.indexCount);
        fl::MaterialInstance* mi = bound[i].first ? bound[i].first->instance
                                                  : gpu_.material("lit")->getDefaultInstance();
        b.material(i, mi);
        // Transparent parts draw after opaque ones, in the engine's render-queue order.
        if (bound[i].first && bound[i].first->transparent) b.blendOrder(i, static_cast<uint16_t>(i));
      }
      b.build(*e, r.entity);
      gpu_.scene()->addEntity(r.entity);
      r.mesh = filter->sharedMesh().get();
      r.meshGeneration = gm->generation;
      r.materials = bound;
      r.rendererVersion = mr->version();
      r.transformVersion = 0;
    }
    const uint64_t tv = mr->transform()->version();
    if (tv != r.transformVersion) {
      tm.setTransform(tm.getInstance(r.entity), ToFilamentMatrix(mr->transform()->localToWorldMatrix()));
      r.transformVersion = tv;
      r.bounds = mr->bounds();
      boundsDirty_ = true;
      ++stats_.transformUpdates;
    }
  }
  // Renderers that are gone, disabled or inactive leave the scene.
  for (auto it = renderables_.begin(); it != renderables_.end();) {
    if (it->second->lastSeen != frame_) {
      gpu_.scene()->remove(it->second->entity);
      e->destroy(it->second->entity);
      em.destroy(it->second->entity);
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

void SceneRenderer::SyncLights() {
  fl::Engine* e = gpu_.engine();
  auto& lm = e->getLightManager();
  auto& em = utils::EntityManager::get();
  // The main light: the brightest directional light that asks for shadows.
  const Light* main = nullptr;
  for (const Light* l : Light::All()) {
    if (!l || !l->isActiveAndEnabled() || l->type != LightType::Directional || l->shadows == LightShadows::None) continue;
    if (!main || l->intensity > main->intensity) main = l;
  }
  for (Light* l : Light::All()) {
    if (!l || !l->isActiveAndEnabled()) continue;
    auto& slot = lights_[l->GetInstanceID()];
    const bool shadows = options_.shadows && l == main;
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
      lm.setIntensityCandela(li, l->intensity);
      lm.setFalloff(li, std::max(0.01f, l->range));
      if (l->type == LightType::Spot) {
        float outer = std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * Mathf::Deg2Rad;
        float inner = std::clamp(l->innerSpotAngle * 0.5f * Mathf::Deg2Rad, 0.0f, outer);
        lm.setSpotLightCone(li, inner, outer);
      }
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

// ---- views --------------------------------------------------------------------------------------

void SceneRenderer::ApplyViewOptions(fl::View* view, bool renderTarget) {
  fl::Engine* e = gpu_.engine();
  int samples = QualitySettings::antiAliasing;
  samples = samples >= 8 ? 8 : samples >= 4 ? 4 : samples >= 2 ? 2 : 1;
  view->setSampleCount(static_cast<uint8_t>(samples));
  view->setPostProcessingEnabled(options_.postProcessing);
  view->setAntiAliasing(options_.fxaa ? fl::View::AntiAliasing::FXAA : fl::View::AntiAliasing::NONE);
  fl::View::BloomOptions bloom;
  bloom.enabled = options_.bloom;
  view->setBloomOptions(bloom);
  view->setShadowingEnabled(options_.shadows);
  fl::View::DynamicResolutionOptions dr;
  float scale = std::clamp(QualitySettings::resolutionScale * screenScale_, 0.25f, 1.0f);
  dr.enabled = !renderTarget && scale < 0.999f;
  dr.minScale = dr.maxScale = fm::float2{scale, scale};
  dr.homogeneousScaling = true;
  view->setDynamicResolutionOptions(dr);
  if (!colorGrading_ || gradingFor_ != options_.toneMapping) {
    if (colorGrading_) pendingGradings_.push_back(colorGrading_);
    auto tm = options_.toneMapping == RenderOptions::ToneMapping::Linear ? fl::ColorGrading::ToneMapping::LINEAR
              : options_.toneMapping == RenderOptions::ToneMapping::Aces ? fl::ColorGrading::ToneMapping::ACES
                                                                         : fl::ColorGrading::ToneMapping::FILMIC;
    colorGrading_ = fl::ColorGrading::Builder().toneMapping(tm).build(*e);
    gradingFor_ = options_.toneMapping;
  }
  view->setColorGrading(colorGrading_);
}

void SceneRenderer::SyncViews() {
  fl::Engine* e = gpu_.engine();
  auto& em = utils::EntityManager::get();
  drawn_.clear();
  std::vector<engine::Camera*> cams = engine::Camera::allCameras();
  // Cameras drawing into render textures go first: screen cameras may show their images.
  std::stable_partition(cams.begin(), cams.end(), [](engine::Camera* c) { return c->targetTexture != nullptr; });
  bool screenDrawn = false;
  for (size_t i = 0; i < cams.size(); ++i) {
    engine::Camera* cam = cams[i];
    if (views_.size() <= i) {
      auto cv = std::make_unique<CameraView>();
      cv->view = e->createView();
      cv->entity = em.create();
      cv->camera = e->createCamera(cv->entity);
      cv->camera->setExposure(16.0f, 1.0f / 125.0f, 100.0f);
      cv->view->setScene(gpu_.scene());
      cv->view->setCamera(cv->camera);
      views_.push_back(std::move(cv));
    }
    CameraView& cv = *views_[i];
    cv.source = cam;
    int tw = gpu_.width(), th = gpu_.height();
    fl::RenderTarget* target = nullptr;
    if (cam->targetTexture) {
      TextureFor(cam->targetTexture, false);
      auto& gt = textures_[cam->targetTexture.get()];
      target = gt ? gt->target : nullptr;
      tw = cam->targetTexture->width();
      th = cam->targetTexture->height();
    }
    cv.view->setRenderTarget(target);
    const Rect& r = cam->rect;
    int vx = static_cast<int>(std::lround(r.x * tw)), vy = static_cast<int>(std::lround(r.y * th));
    int vw = std::max(1, static_cast<int>(std::lround(r.width * tw)));
    int vh = std::max(1, static_cast<int>(std::lround(r.height * th)));
    cv.view->setViewport(fl::Viewport(vx, vy, static_cast<uint32_t>(vw), static_cast<uint32_t>(vh)));
    // A second camera on the same target draws over the first.
    const bool over = !target && screenDrawn;
    cv.view->setBlendMode(over ? fl::View::BlendMode::TRANSLUCENT : fl::View::BlendMode::OPAQUE);
    if (!target) screenDrawn = true;
    ApplyViewOptions(cv.view, target != nullptr);

    const double aspect = static_cast<double>(vw) / static_cast<double>(vh);
    const double nearPlane = std::max(0.001f, cam->nearClipPlane);
    const double farPlane = std::max(static_cast<double>(cam->farClipPlane), nearPlane + 0.01);
    if (cam->orthographic) {
      double h = cam->orthographicSize, w = h * aspect;
      cv.camera->setProjection(fl::Camera::Projection::ORTHO, -w, w, -h, h, nearPlane, farPlane);
    } else {
      cv.camera->setProjection(std::clamp(static_cast<double>(cam->fieldOfView), 1.0, 179.0), aspect, nearPlane,
                               farPlane, fl::Camera::Fov::VERTICAL);
    }
    Transform* t = cam->transform();
    cv.camera->setModelMatrix(ToFilamentMatrix(Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one())));
    drawn_.push_back(&cv);
  }
}

void SceneRenderer::UpdateShadows() {
  GpuLight* caster = nullptr;
  uint64_t casterId = 0;
  for (auto& [id, l] : lights_) {
    if (l->shadows) {
      caster = l.get();
      casterId = id;
    }
  }
  engine::Camera* cam = nullptr;
  for (CameraView* cv : drawn_) {
    if (!cv->source->targetTexture) {
      cam = cv->source;
      break;
    }
  }
  if (!caster || !cam) return;
  // The shadow map covers what the camera sees of the scene, not the camera's whole range: a map
  // stretched to a far plane of a kilometre leaves each texel metres wide, and lit surfaces shadow
  // themselves in stripes. (Filament 1.9 draws no shadows at all once shadowFar is set, so the
  // reach goes into the quality hints and the cascade splits instead.)
  const float nearPlane = std::max(0.001f, cam->nearClipPlane);
  const float farPlane = std::max(cam->farClipPlane, nearPlane + 0.01f);
  float reach = farPlane;
  if (haveBounds_) {
    Vector3 eye = cam->transform()->position();
    Vector3 mn = sceneBounds_.min(), mx = sceneBounds_.max();
    float farthest = 0;
    for (int i = 0; i < 8; ++i) {
      Vector3 corner{(i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z};
      farthest = std::max(farthest, (corner - eye).magnitude());
    }
    reach = std::clamp(farthest * 1.05f, nearPlane * 2.0f, farPlane);
  }
  const int mapSize = std::clamp(options_.shadowMapSize, 256, 4096);
  const int cascades = std::clamp(options_.shadowCascades, 1, 4);
  ShadowState& st = shadowState_;
  // Orbiting cameras move the reach a little every frame; a new layout only past 10 %.
  if (st.light == casterId && st.mapSize == mapSize && st.cascades == cascades && st.far > 0 &&
      std::abs(reach - st.far) <= st.far * 0.1f) {
    return;
  }
  fl::LightManager::ShadowOptions so;
  uint32_t size = 256;
  while (size * 2 <= static_cast<uint32_t>(mapSize)) size *= 2;
  so.mapSize = size;
  so.shadowCascades = static_cast<uint8_t>(cascades);
  // Splits spread over the scene's reach, given as fractions of the camera's range.
  float splits[3] = {0.25f, 0.5f, 0.75f};
  fl::LightManager::ShadowCascades::computePracticalSplits(splits, so.shadowCascades, nearPlane, reach, 0.5f);
  for (int i = 0; i + 1 < cascades; ++i) {
    float d = nearPlane + splits[i] * (reach - nearPlane);
    so.cascadeSplitPositions[i] = std::clamp((d - nearPlane) / (farPlane - nearPlane), 0.0f, 1.0f);
  }
  so.shadowNearHint = std::min(1.0f, reach * 0.5f);
  so.shadowFarHint = reach;
  // Biases against acne at grazing light: a little along the normal, a little away from the light.
  so.constantBias = 0.002f;
  so.normalBias = 1.5f;
  so.polygonOffsetConstant = 1.0f;
  so.polygonOffsetSlope = 2.5f;
  auto& lm = gpu_.engine()->getLightManager();
  lm.setShadowOptions(lm.getInstance(caster->entity), so);
  st = {casterId, reach, mapSize, cascades};
}

void SceneRenderer::DropUnused() {
  fl::Engine* e = gpu_.engine();
  // Buffers and instances replaced this frame: the renderables using them were rebuilt above.
  for (auto& [vb, ib] : pendingDestroy_) {
    e->destroy(vb);
    e->destroy(ib);
  }
  pendingDestroy_.clear();
  for (auto* mi : pendingInstances_) e->destroy(mi);
  pendingInstances_.clear();
  for (auto* t : pendingTextures_) e->destroy(t);
  pendingTextures_.clear();
  for (auto* g : pendingGradings_) {
    for (auto& v : views_) {
      if (v->view->getColorGrading() == g) v->view->setColorGrading(colorGrading_);
    }
    e->destroy(g);
  }
  pendingGradings_.clear();
  if (frame_ % 120 != 0) return;
  // Every two seconds or so: assets nobody holds any more are freed.
  for (auto it = materials_.begin(); it != materials_.end();) {
    if (it->second->source.expired() && it->second->lastUsed + 2 < frame_) {
      e->destroy(it->second->instance);
      it = materials_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second->source.expired() && it->second->lastUsed + 2 < frame_) {
      if (it->second->vb) e->destroy(it->second->vb);
      if (it->second->ib) e->destroy(it->second->ib);
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto* map : {&textures_, &linearTextures_}) {
    for (auto it = map->begin(); it != map->end();) {
      if (it->second->source.expired() && it->second->lastUsed + 2 < frame_) {
        if (it->second->target) e->destroy(it->second->target);
        if (it->second->depth) e->destroy(it->second->depth);
        if (it->second->texture) e->destroy(it->second->texture);
        it = map->erase(it);
      } else {
        ++it;
      }
    }
  }
}

// ---- frame --------------------------------------------------------------------------------------

void SceneRenderer::Sync() {
  ++frame_;
  SyncRenderables();
  SyncLights();
  SyncViews();
  UpdateShadows();
  DropUnused();
}

bool SceneRenderer::RenderFrame(Image* capture) {
  Sync();
  // The first screen camera decides what is behind the scene: the skybox or its solid colour.
  engine::Camera* first = nullptr;
  for (CameraView* cv : drawn_) {
    if (!cv->source->targetTexture) {
      first = cv->source;
      break;
    }
  }
  fl::Renderer::ClearOptions clear;
  clear.clear = true;
  if (first && first->clearFlags == CameraClearFlags::SolidColor) {
    gpu_.scene()->setSkybox(nullptr);
    clear.clearColor = ToFloat4(first->backgroundColor);
    clear.clearColor.a = 1.0f;
  } else {
    gpu_.scene()->setSkybox(options_.skybox ? gpu_.skybox() : nullptr);
    clear.clearColor = {0, 0, 0, 1};
  }
  gpu_.renderer()->setClearOptions(clear);
  std::vector<fl::View*> views;
  for (CameraView* cv : drawn_) views.push_back(cv->view);
  views.push_back(gpu_.uiView());
  bool ok = gpu_.RenderViews(views, capture);
  for (CameraView* cv : drawn_) {
    Ref<engine::Camera> alive(cv->source);
    if (alive) engine::Camera::InvokePostRender(cv->source);
  }
  return ok;
}

bool SceneRenderer::ReadBack(int x, int y, int w, int h, std::vector<uint8_t>& rgba) {
  if (w <= 0 || h <= 0) return false;
  if (lastCaptureFrame_ != static_cast<int64_t>(frame_)) {
    // Draws the frame's screen cameras again and reads them back.
    std::vector<fl::View*> views;
    for (CameraView* cv : drawn_)
      if (!cv->source->targetTexture) views.push_back(cv->view);
    if (views.empty() || !gpu_.RenderViews(views, &lastCapture_)) return false;
    lastCaptureFrame_ = static_cast<int64_t>(frame_);
  }
  const Image& img = lastCapture_;
  rgba.assign(static_cast<size_t>(w) * h * 4, 0);
  // x, y count from the bottom-left corner; the image's rows run top-down.
  for (int row = 0; row < h; ++row) {
    int sy = img.height - (y + h) + row;
    if (sy < 0 || sy >= img.height) continue;
    for (int col = 0; col < w; ++col) {
      int sx = x + col;
      if (sx < 0 || sx >= img.width) continue;
      std::memcpy(&rgba[(static_cast<size_t>(row) * w + col) * 4], img.at(sx, sy), 4);
    }
  }
  return true;
}

}  // namespace engine::desktop
