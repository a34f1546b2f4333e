/*
 * Turns engine meshes, textures and materials into Filament objects and keeps them in maps keyed
 * by the asset's address. A lookup marks its entry as used in the current frame, returns it if
 * owner and version still match, and otherwise rebuilds what changed. MaterialFor reaches textures
 * through ApplyMaterial and TextureFor, and a stamp over those textures tells it when to bind
 * again. Replaced objects mostly wait in pending lists, because renderables may still refer to
 * them; DropUnused destroys them and has to run after the renderables were rebuilt. A moving
 * generation number shows users of an entry that its Filament object was replaced.
 */
#include "platform/backend/desktop/GpuObjects.h"

#include <algorithm>
#include <cmath>

#include <filament/IndexBuffer.h>
#include <filament/Material.h>
#include <filament/MaterialInstance.h>
#include <filament/RenderTarget.h>
#include <filament/Texture.h>
#include <filament/TextureSampler.h>
#include <filament/VertexBuffer.h>
#include <filament/View.h>
#include <geometry/SurfaceOrientation.h>

#include "platform/backend/desktop/Handedness.h"
#include "platform/backend/desktop/SurfaceLayers.h"
#include "platform/render/Material.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Texture.h"

// The GPU resource caches: meshes, textures and materials uploaded once and refreshed when the
// engine's versions move, and freed once nothing holds them.

namespace engine::desktop {

namespace fl = filament;
namespace fm = filament::math;

namespace {

// Filament reads the bytes after the call returns, so the vector is moved to the heap and deleted
// by the callback once the upload has consumed it.
template <typename T>
fl::backend::BufferDescriptor OwnedBuffer(std::vector<T>&& data) {
  auto* heap = new std::vector<T>(std::move(data));
  return fl::backend::BufferDescriptor(
      heap->data(), heap->size() * sizeof(T),
      [](void*, size_t, void* user) { delete static_cast<std::vector<T>*>(user); }, heap);
}

// Box-filters RGBA8 pixels to half size until `drop` levels are gone (never below 1x1).
void DropLevels(std::vector<uint8_t>& px, int& w, int& h, int drop) {
  // A 5x3 image with a drop of 1 becomes 2x1, and with a drop of 2 or more 1x1, where the loop
  // stops early.
  for (int i = 0; i < drop && (w > 1 || h > 1); ++i) {
    int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
    std::vector<uint8_t> out(static_cast<size_t>(nw) * nh * 4);
    for (int y = 0; y < nh; ++y) {
      for (int x = 0; x < nw; ++x) {
        for (int c = 0; c < 4; ++c) {
          int sum = 0, n = 0;
          for (int dy = 0; dy < 2; ++dy) {
            for (int dx = 0; dx < 2; ++dx) {
              // The clamp matters once one side is down to 1: the second row or column then
              // repeats the first, and the average still covers four samples. With an odd larger
              // size the last row or column is not sampled, so a width of 5 reads columns 0 to 3.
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

// Counts the full chain down to 1x1. The longer side decides: 300x20 goes through widths 300, 150,
// 75, 37, 18, 9, 4, 2 and 1, which makes 9 levels.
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

// ---- meshes -------------------------------------------------------------------------------------

SceneRenderer::GpuMesh* SceneRenderer::MeshFor(const std::shared_ptr<Mesh>& mesh) {
  // Meshes with nothing to draw return null before a cache entry is made for them.
  if (!mesh || mesh->vertexCount() == 0 || mesh->indices().empty()) return nullptr;
  // The key is a bare address, which a new mesh may reuse after an old one was freed. The hit test
  // below therefore also compares the owner, not just the version.
  auto& slot = meshes_[mesh.get()];
  if (!slot) slot = std::make_unique<GpuMesh>();
  GpuMesh& gm = *slot;
  // Marked before the early return, so that a plain hit also keeps the entry from being dropped.
  gm.lastUsed = frame_;
  if (gm.vb && gm.version == mesh->version() && SameOwner(gm.source, mesh)) return &gm;

  fl::Engine* e = gpu_.engine();
  const size_t n = static_cast<size_t>(mesh->vertexCount());
  std::shared_ptr<Mesh> normalSource = mesh;
  // A missing or wrongly sized normal array is replaced by computed normals. They are made on a
  // copy, so that drawing a mesh does not alter it.
  if (mesh->normals().size() != n) {
    normalSource = mesh->Copy();
    normalSource->RecalculateNormals();
  }
  std::vector<fm::float3> positions(n), normals(n);
  for (size_t i = 0; i < n; ++i) {
    positions[i] = ToFilamentPoint(mesh->vertices()[i]);
    normals[i] = ToFilamentDirection(normalSource->normals()[i]);
  }
  // Coordinates stay at zero when their count does not match the vertices. Otherwise v is flipped:
  // 0.25 from the bottom becomes 0.75 from the top.
  std::vector<fm::float2> uvs(n, fm::float2{0, 0});
  if (mesh->uv().size() == n) {
    // The engine's texture coordinates start at the image's bottom row; uploads start at the top.
    for (size_t i = 0; i < n; ++i) uvs[i] = {mesh->uv()[i].x, 1.0f - mesh->uv()[i].y};
  }
  // The second set and the colours are always there for the lit materials: the first set and white
  // stand in where a mesh has none.
  std::vector<fm::float2> uvs2 = uvs;
  if (mesh->uv2().size() == n)
    for (size_t i = 0; i < n; ++i) uvs2[i] = {mesh->uv2()[i].x, 1.0f - mesh->uv2()[i].y};
  std::vector<fm::float4> colors(n, fm::float4{1, 1, 1, 1});
  if (mesh->colors().size() == n)
    for (size_t i = 0; i < n; ++i) colors[i] = ToFloat4(mesh->colors()[i]);
  std::vector<uint32_t> indices = mesh->indices();
  // An index past the last vertex is pulled back to it, so with 4 vertices an index of 9 becomes 3
  // and the GPU never reads outside the buffers.
  for (uint32_t& idx : indices) idx = std::min<uint32_t>(idx, static_cast<uint32_t>(n - 1));
  // Converting to Filament's space mirrors the mesh, which reverses the turn of each triangle.
  // Without this step back-face culling would remove the outer sides.
  FlipWinding(indices);

  std::vector<fm::short4> quats(n);
  {
    // Filament takes normal, tangent and bitangent packed into one quaternion per vertex. It is
    // built from the mesh's own tangents if they are complete, else from the texture coordinates
    // and triangles, else from the normals alone.
    filament::geometry::SurfaceOrientation::Builder b;
    b.vertexCount(n).normals(normals.data());
    std::vector<fm::float4> tangents;
    std::vector<fm::float2> shaderUvs(n);
    if (mesh->tangents().size() == n) {
      tangents.resize(n);
      for (size_t i = 0; i < n; ++i) {
        const Vector4& t = mesh->tangents()[i];
        // Mirroring flips the frame's handedness, and with it the bitangent sign.
        tangents[i] = {t.x, t.y, -t.z, -t.w};
      }
      b.tangents(tangents.data());
    } else if (mesh->uv().size() == n) {
      // Tangents follow the coordinates as the shader reads them (the upload's rows are flipped
      // back there): with the uploaded ones the bitangent would point down the image and normal
      // maps would light the wrong side.
      for (size_t i = 0; i < n; ++i) shaderUvs[i] = {mesh->uv()[i].x, mesh->uv()[i].y};
      // The triangles are the clamped and rewound indices, read three at a time, so this must come
      // after both steps above and before the indices are moved into their upload.
      b.uvs(shaderUvs.data())
          .positions(positions.data())
          .triangleCount(indices.size() / 3)
          .triangles(reinterpret_cast<const fm::uint3*>(indices.data()));
    }
    filament::geometry::SurfaceOrientation* so = b.build();
    so->getQuats(quats.data(), n, sizeof(fm::short4));
    delete so;
  }

  // The old buffers are queued, not destroyed, since renderables may still point at them until
  // they are rebuilt this frame.
  if (gm.vb) pendingDestroy_.push_back({gm.vb, gm.ib});
  // The slot numbers given to the attributes must match the setBufferAt calls below: 0 positions,
  // 1 tangent frames, 2 and 3 coordinates, 4 colours.
  gm.vb = fl::VertexBuffer::Builder()
              .vertexCount(static_cast<uint32_t>(n))
              .bufferCount(5)
              .attribute(fl::VertexAttribute::POSITION, 0, fl::VertexBuffer::AttributeType::FLOAT3)
              .attribute(fl::VertexAttribute::TANGENTS, 1, fl::VertexBuffer::AttributeType::SHORT4)
              .normalized(fl::VertexAttribute::TANGENTS)
              .attribute(fl::VertexAttribute::UV0, 2, fl::VertexBuffer::AttributeType::FLOAT2)
              .attribute(fl::VertexAttribute::UV1, 3, fl::VertexBuffer::AttributeType::FLOAT2)
              .attribute(fl::VertexAttribute::COLOR, 4, fl::VertexBuffer::AttributeType::FLOAT4)
              .build(*e);
  gm.ib = fl::IndexBuffer::Builder()
              .indexCount(static_cast<uint32_t>(indices.size()))
              .bufferType(fl::IndexBuffer::IndexType::UINT)
              .build(*e);
  // Extents are half sizes, and mirroring does not change them, so only the centre is converted. A
  // converted centre of z = -2 with an extent of 1 spans -3 to -1.
  Bounds b = mesh->bounds();
  fm::float3 c = ToFilamentPoint(b.center);
  gm.box = fl::Box().set(c - fm::float3{b.extents.x, b.extents.y, b.extents.z},
                         c + fm::float3{b.extents.x, b.extents.y, b.extents.z});
  // These moves empty the local vectors. Nothing below may read them, which is why the part count
  // is taken from the mesh's own indices.
  gm.vb->setBufferAt(*e, 0, OwnedBuffer(std::move(positions)));
  gm.vb->setBufferAt(*e, 1, OwnedBuffer(std::move(quats)));
  gm.vb->setBufferAt(*e, 2, OwnedBuffer(std::move(uvs)));
  gm.vb->setBufferAt(*e, 3, OwnedBuffer(std::move(uvs2)));
  gm.vb->setBufferAt(*e, 4, OwnedBuffer(std::move(colors)));
  gm.ib->setBuffer(*e, OwnedBuffer(std::move(indices)));
  gm.parts = mesh->subMeshes();
  // A mesh without submeshes is drawn as one part that covers all its indices.
  if (gm.parts.empty()) gm.parts.push_back({0, static_cast<uint32_t>(mesh->indices().size())});
  gm.source = mesh;
  gm.version = mesh->version();
  // Tells users of this entry that the buffers they took earlier were replaced.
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
  // The separate map is used only for an sRGB image asked for as plain values. Other images have
  // one form whichever way they are asked for, so they share the main map.
  auto& slot = (!srgb && asImage && asImage->sRGB ? linearTextures_ : textures_)[texture.get()];
  if (!slot) slot = std::make_unique<GpuTexture>();
  GpuTexture& gt = *slot;
  gt.lastUsed = frame_;
  fl::Engine* e = gpu_.engine();
  const bool same = gt.texture && SameOwner(gt.source, texture);

  if (auto* rt = dynamic_cast<RenderTexture*>(texture.get())) {
    // A render texture is filled by rendering and not by uploads, so only its owner and size
    // decide whether it can be kept; no version is compared.
    if (same && gt.width == rt->width() && gt.height == rt->height()) return gt.texture;
    if (gt.texture) {
      // These objects are destroyed at once instead of through a pending list, so the GPU must be
      // done with them. The target goes before the two textures attached to it.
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
    // The depth image serves only as an attachment during rendering, so unlike the colour texture
    // it is not made sampleable.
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
  // Needs four bytes for each pixel, so a 64x64 image must hold at least 16,384. Anything less
  // returns null, and bindTexture then uses its fallback instead of reading past the array.
  if (!t2d || t2d->width() <= 0 || t2d->height() <= 0 ||
      t2d->pixels().size() < static_cast<size_t>(t2d->width()) * t2d->height() * 4) {
    return nullptr;
  }
  // The quality limit says how many top levels to leave out, kept between 0 and 8. Images without
  // mipmaps, such as interface pictures may be, stay at full size.
  const int limit = t2d->mipmaps() ? std::clamp(QualitySettings::masterTextureLimit, 0, 8) : 0;
  const bool wantSrgb = srgb && t2d->sRGB;
  if (same && gt.version == t2d->version() && gt.limit == limit && gt.srgb == wantSrgb) return gt.texture;

  std::vector<uint8_t> px = t2d->pixels();
  int w = t2d->width(), h = t2d->height();
  // The shrinking works on a copy of the pixels. With a limit of 2, a 1024x512 image is uploaded
  // as 256x128 and gets 9 levels.
  DropLevels(px, w, h, limit);
  int levels = t2d->mipmaps() ? MipCount(w, h) : 1;
  // New pixels of the same shape and format go into the existing texture, so bindings stay valid
  // and the generation stands still. A change of size, levels or colour format needs a new
  // texture, because Filament fixes these when it builds one.
  if (!same || gt.width != w || gt.height != h || gt.levels != levels || gt.srgb != wantSrgb) {
    // Material instances may still have the old texture bound, so it is destroyed later, in
    // DropUnused.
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
                           [](void*, size_t, void* user) { delete static_cast<std::vector<uint8_t>*>(user); }, heap));
  // Only level 0 was uploaded. The smaller levels are derived from it, so this must follow
  // setImage and be repeated after each upload.
  if (levels > 1) gt.texture->generateMipmaps(*e);
  gt.source = texture;
  gt.version = t2d->version();
  gt.width = w;
  gt.height = h;
  gt.levels = levels;
  gt.limit = limit;
  gt.srgb = wantSrgb;
  // Reached only when pixels were sent, so cache hits do not count, and neither do render
  // textures, which return earlier.
  ++stats_.textureUploads;
  return gt.texture;
}

// ---- materials ----------------------------------------------------------------------------------

namespace {

fl::TextureSampler SamplerFor(const engine::Texture& t) {
  using S = fl::TextureSampler;
  S::WrapMode wrap = t.wrapMode == TextureWrapMode::Clamp    ? S::WrapMode::CLAMP_TO_EDGE
                     : t.wrapMode == TextureWrapMode::Mirror ? S::WrapMode::MIRRORED_REPEAT
                                                             : S::WrapMode::REPEAT;
  S sampler = t.filterMode == FilterMode::Point ? S(S::MinFilter::NEAREST, S::MagFilter::NEAREST, wrap)
                                                : S(S::MinFilter::LINEAR_MIPMAP_LINEAR, S::MagFilter::LINEAR, wrap);
  float aniso = 1.0f;
  // The quality setting decides how far the texture's own level counts. A level of 2 gives 1 under
  // Disable, 2 under Enable and 8 under ForceEnable; a level of 16 stays 16 under ForceEnable.
  switch (QualitySettings::anisotropicFiltering) {
    case AnisotropicFiltering::Disable: aniso = 1.0f; break;
    case AnisotropicFiltering::Enable: aniso = static_cast<float>(std::max(1, t.anisoLevel)); break;
    case AnisotropicFiltering::ForceEnable: aniso = static_cast<float>(std::max(8, t.anisoLevel)); break;
  }
  sampler.setAnisotropy(aniso);
  return sampler;
}

fl::TextureSampler::WrapMode WrapOf(TextureWrapMode w) {
  using S = fl::TextureSampler;
  return w == TextureWrapMode::Clamp    ? S::WrapMode::CLAMP_TO_EDGE
         : w == TextureWrapMode::Mirror ? S::WrapMode::MIRRORED_REPEAT
                                        : S::WrapMode::REPEAT;
}

// A material slot's own sampling: both wrap modes and the filters as the slot gives them.
fl::TextureSampler SamplerFor(const engine::Texture& t, const MaterialProperty* slot) {
  // A slot that gives no sampling of its own falls back to the texture's settings.
  if (!slot || !slot->hasSampling) return SamplerFor(t);
  using S = fl::TextureSampler;
  const TextureSampling& s = slot->sampling;
  const auto* t2d = dynamic_cast<const Texture2D*>(&t);
  const bool levels = t2d && t2d->mipmaps();
  // Starts with a filter that ignores mipmaps. The two cases below replace it only if the image
  // has levels and the slot asks for blending or picking between them.
  S::MinFilter min = s.minNearest ? S::MinFilter::NEAREST : S::MinFilter::LINEAR;
  if (levels && s.mip == TextureSampling::Mip::Nearest)
    min = s.minNearest ? S::MinFilter::NEAREST_MIPMAP_NEAREST : S::MinFilter::LINEAR_MIPMAP_NEAREST;
  if (levels && s.mip == TextureSampling::Mip::Linear)
    min = s.minNearest ? S::MinFilter::NEAREST_MIPMAP_LINEAR : S::MinFilter::LINEAR_MIPMAP_LINEAR;
  S sampler(min, s.magNearest ? S::MagFilter::NEAREST : S::MagFilter::LINEAR, WrapOf(s.wrapU), WrapOf(s.wrapV),
            S::WrapMode::CLAMP_TO_EDGE);
  // Slots carry no anisotropy here, so it is taken from the sampler that the texture and the
  // quality settings would give.
  sampler.setAnisotropy(SamplerFor(t).getAnisotropy());
  return sampler;
}

// A slot's texture coordinates as a matrix: scaled, turned, then moved.
fm::mat3f UvTransform(Vector2 scale, Vector2 offset, float rotation) {
  // With a scale of (2, 1), no rotation and an offset of (0.5, 0), a u of 0.25 becomes 2 * 0.25 +
  // 0.5 = 1. Rotation is in radians, as std::cos takes it.
  const float c = std::cos(rotation), s = std::sin(rotation);
  // Columns: scaled and turned axes, then the offset.
  return fm::mat3f{fm::float3{c * scale.x, s * scale.x, 0}, fm::float3{-s * scale.y, c * scale.y, 0},
                   fm::float3{offset.x, offset.y, 1}};
}

}  // namespace

// Writes the material's properties into gm.instance, which must already exist and come from the
// Filament material named in gm.filamentMaterial. Parameters are set according to that kind, since
// setting one that the compiled material does not declare is an error in Filament. Missing
// properties get defaults, so values left from an earlier call are overwritten.
void SceneRenderer::ApplyMaterial(GpuMaterial& gm, const Material& m) {
  fl::MaterialInstance* mi = gm.instance;
  const std::string& kind = gm.filamentMaterial;
  const bool lit = IsSurfaceMaterial(kind);
  // Uploads the texture if needed and binds it, or binds the fallback when the slot is empty or
  // its image unusable, so the sampler parameter is never left unset. It returns the engine's
  // texture even when the fallback was bound.
  auto bindTexture = [&](const char* param, const char* prop, bool srgb, fl::Texture* fallback) {
    std::shared_ptr<engine::Texture> t = m.GetTexture(prop);
    fl::Texture* ft = TextureFor(t, srgb);
    if (ft) {
      mi->setParameter(param, ft, SamplerFor(*t, m.GetProperty(prop)));
    } else {
      mi->setParameter(param, fallback, fl::TextureSampler(fl::TextureSampler::MagFilter::LINEAR));
    }
    return t;
  };
  // The lit material moves each map's coordinates on its own.
  auto slotUv = [&](const char* param, const char* prop) {
    // Sets the slot's matrix, or the identity if the slot is absent, and returns which coordinate
    // set it reads as a float: 1 for the second set, 0 otherwise.
    const MaterialProperty* p = m.GetProperty(prop);
    mi->setParameter(param, p ? UvTransform(p->scale, p->offset, p->rotation) : UvTransform({1, 1}, {}, 0));
    return p && p->uvSet == 1 ? 1.0f : 0.0f;
  };
  Color base = m.HasProperty(MaterialProps::kColor) ? m.GetColor(MaterialProps::kColor) : Color::white();
  mi->setParameter("baseColor", fl::RgbaType::LINEAR, ToFloat4(base));
  std::shared_ptr<engine::Texture> mainTex =
      bindTexture("baseColorMap", MaterialProps::kMainTex, true, gpu_.whiteTexture());
  Vector2 scale = m.GetTextureScale(MaterialProps::kMainTex), offset = m.GetTextureOffset(MaterialProps::kMainTex);
  // Turns v into 1 - v after scale and offset: offset 0 and scale 1 become 1 and -1, so 0.25 is
  // read at 0.75.
  if (mainTex && dynamic_cast<RenderTexture*>(mainTex.get())) {
    // Rendered images start at their bottom row.
    offset.y = 1.0f - offset.y;
    scale.y = -scale.y;
  }
  if (lit) {
    const MaterialProperty* p = m.GetProperty(MaterialProps::kMainTex);
    mi->setParameter("baseColorUv", UvTransform(scale, offset, p ? p->rotation : 0.0f));
    // One number per map, in the order base colour, metallic-roughness, normal, occlusion. The
    // slotUv calls also set each map's matrix on the way.
    const float uvSets[4] = {
        p && p->uvSet == 1 ? 1.0f : 0.0f, slotUv("metallicRoughnessUv", MaterialProps::kMetallicRoughnessMap),
        slotUv("normalUv", MaterialProps::kNormalMap), slotUv("occlusionUv", MaterialProps::kOcclusionMap)};
    mi->setParameter("uvSets", fm::float4{uvSets[0], uvSets[1], uvSets[2], uvSets[3]});
    mi->setParameter("emissiveUvSet", slotUv("emissiveUv", MaterialProps::kEmissionMap));
    bindTexture("metallicRoughnessMap", MaterialProps::kMetallicRoughnessMap, false, gpu_.whiteTexture());
    bindTexture("occlusionMap", MaterialProps::kOcclusionMap, false, gpu_.whiteTexture());
    bindTexture("emissiveMap", MaterialProps::kEmissionMap, true, gpu_.whiteTexture());
    const float strength =
        m.HasProperty(MaterialProps::kOcclusionStrength) ? m.GetFloat(MaterialProps::kOcclusionStrength) : 1.0f;
    mi->setParameter("occlusionStrength", std::clamp(strength, 0.0f, 1.0f));
    // Only masked materials drop fragments: below their cut-off.
    const float cutoff = m.alphaMode() == AlphaMode::Mask
                             ? (m.HasProperty(MaterialProps::kCutoff) ? m.GetFloat(MaterialProps::kCutoff) : 0.5f)
                             : -1.0f;
    mi->setParameter("alphaCutoff", cutoff);
  } else {
    // The simpler materials take just a scale and an offset; the slot's rotation is not passed to
    // them.
    mi->setParameter("uvScale", fm::float2{scale.x, scale.y});
    mi->setParameter("uvOffset", fm::float2{offset.x, offset.y});
  }
  // Our glass shader and transmissive surfaces let the light through; other blended surfaces
  // (fading decals, exporters' leaves) keep their shadows.
  gm.passesLight = kind != "unlit" && (m.shader() == Shaders::kGlass || kind == "transmission" || kind == "volume");
  if (kind == "unlit") {
    gm.transparent = true;
  } else {
    float metallic = m.HasProperty(MaterialProps::kMetallic) ? m.GetFloat(MaterialProps::kMetallic) : 0.0f;
    float roughness = m.HasProperty(MaterialProps::kRoughness) ? m.GetFloat(MaterialProps::kRoughness) : 0.5f;
    mi->setParameter("metallic", std::clamp(metallic, 0.0f, 1.0f));
    mi->setParameter("roughness", std::clamp(roughness, 0.0f, 1.0f));
    Color em =
        m.HasProperty(MaterialProps::kEmissionColor) ? m.GetColor(MaterialProps::kEmissionColor) : Color::black();
    mi->setParameter("emissive", fm::float3{em.r, em.g, em.b});
    gm.transparent = kind == "glass";
    // Glass that lies on an opaque surface (a window's lower edge on the body) stays behind it
    // instead of fighting it for the same depth in stripes.
    if (kind == "glass") mi->setPolygonOffset(1.0f, 1.0f);
  }
  if (lit || kind == "carpaint") {
    bindTexture("normalMap", MaterialProps::kNormalMap, false, gpu_.flatNormalTexture());
    float ns = m.HasProperty(MaterialProps::kNormalScale) ? m.GetFloat(MaterialProps::kNormalScale) : 1.0f;
    mi->setParameter("normalScale", ns);
    // Car paint has a full clear coat unless the material sets one; the other kinds have none by
    // default.
    float cc = m.HasProperty(MaterialProps::kClearCoat) ? m.GetFloat(MaterialProps::kClearCoat)
                                                        : (kind == "carpaint" ? 1.0f : 0.0f);
    float ccr =
        m.HasProperty(MaterialProps::kClearCoatRoughness) ? m.GetFloat(MaterialProps::kClearCoatRoughness) : 0.05f;
    mi->setParameter("clearCoat", std::clamp(cc, 0.0f, 1.0f));
    mi->setParameter("clearCoatRoughness", std::clamp(ccr, 0.0f, 1.0f));
    Color overlay =
        m.HasProperty(MaterialProps::kOverlayColor) ? m.GetColor(MaterialProps::kOverlayColor) : Color::clear();
    mi->setParameter("overlayColor", ToFloat4(overlay));
  }
  if (lit) {
    // The layers bind through the same two helpers as the base maps, so their textures are cached
    // and get fallbacks in the same way. The last flag picks the flat normal for normal maps,
    // where white would tilt the surface.
    ApplySurfaceLayers(
        *mi, kind, m,
        [&](const char* param, const char* prop, bool srgb, bool normal) {
          bindTexture(param, prop, srgb, normal ? gpu_.flatNormalTexture() : gpu_.whiteTexture());
        },
        slotUv);
  }
  // A cull value of 0 means no culling, so it counts as double-sided even if the material's own
  // flag is off.
  const bool doubleSided =
      m.doubleSided() || (m.HasProperty(MaterialProps::kCull) && m.GetInt(MaterialProps::kCull) == 0);
  // Double-sided lit surfaces also turn their normals to face the viewer on the back side.
  if (lit) mi->setDoubleSided(doubleSided);
  mi->setCullingMode(doubleSided || kind == "unlit" ? fl::MaterialInstance::CullingMode::NONE
                                                    : fl::MaterialInstance::CullingMode::BACK);
  // Without the property the instance keeps the depth-write setting it has.
  if (m.HasProperty(MaterialProps::kZWrite)) mi->setDepthWrite(m.GetInt(MaterialProps::kZWrite) != 0);
}

// Sums up the state of the bound textures and the quality settings that affect sampling, so that a
// new image version, a rebuilt texture or a changed setting yields another number. The order of
// the slots does not enter the sum; two textures trading places are noticed through the material's
// version instead.
uint64_t SceneRenderer::TextureStamp(const Material& material) const {
  uint64_t stamp = 0;
  for (const MaterialProperty& p : material.properties()) {
    if (p.type != MaterialProperty::Type::Texture || !p.texture) continue;
    stamp += p.texture->version() * 31 + reinterpret_cast<uintptr_t>(p.texture.get());
    auto it = textures_.find(p.texture.get());
    // The generation catches a texture that was rebuilt while its version stood still, for example
    // after a render texture was resized.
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

  // Only a new owner or another kind needs a new instance. Otherwise the parameters are rewritten
  // in place, and renderables can keep the pointer they hold.
  if (!same || gm.filamentMaterial != kind) {
    fl::Material* fmat = gpu_.material(kind);
    // Null when this kind was not loaded by Gpu. The version is not recorded in that case, so the
    // next call tries again.
    if (!fmat) return nullptr;
    if (gm.instance) pendingInstances_.push_back(gm.instance);
    gm.instance = fmat->createInstance();
    gm.filamentMaterial = kind;
    ++gm.generation;
  }
  // Remembered before ApplyMaterial overwrites it, to detect the change afterwards.
  const bool passedLight = gm.passesLight;
  ApplyMaterial(gm, *material);
  // Renderables group their parts by it: a change rebuilds them.
  if (gm.passesLight != passedLight) ++gm.generation;
  // Binding may have uploaded textures (new generations): record the stamp after binding.
  gm.textureStamp = TextureStamp(*material);
  gm.source = material;
  gm.version = material->version();
  ++stats_.materialUpdates;
  return &gm;
}

// Runs in two stages: objects replaced since the last call go each time, while the search for
// abandoned assets runs on each 120th frame. It must follow the rebuilding of the renderables, as
// Filament objects still in use may not be destroyed.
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
      // A view that still uses the outdated grading is switched to the current one first, so that
      // it is not left pointing at a destroyed object.
      if (v->view->getColorGrading() == g) v->view->setColorGrading(ColorGradingFor(QualitySettings::colorGrading));
    }
    e->destroy(g);
  }
  pendingGradings_.clear();
  if (frame_ % 120 != 0) return;
  // Every two seconds or so: assets nobody holds any more are freed.
  for (auto it = materials_.begin(); it != materials_.end();) {
    // An entry goes when its asset is dead and more than two frames have passed since its last
    // use: at frame 120 a last use in 117 is dropped, one in 118 stays until the next search.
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
  // Instances were destroyed above, before the textures they may have bound. Both texture maps
  // follow the same rule as the other caches.
  for (auto* map : {&textures_, &linearTextures_}) {
    for (auto it = map->begin(); it != map->end();) {
      if (it->second->source.expired() && it->second->lastUsed + 2 < frame_) {
        // The render target goes before the depth and colour textures attached to it. Plain images
        // have neither target nor depth, so these tests skip them.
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

}  // namespace engine::desktop
