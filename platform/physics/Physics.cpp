/*
 * Answers ray casts by walking the enrolled colliders: Physics::Raycast and RaycastAll skip
 * unusable ones, test the world box, then let the collider's own Raycast decide. Boxes and meshes
 * take the ray into local space without normalizing its direction, so the distances found there
 * still hold for the world ray; spheres are tested in world space. Meshes are searched through a
 * MeshBvh, shared between colliders by a cache. Poses, hierarchies and that cache are refreshed on
 * demand inside const methods and without locks, so queries must not run at the same time on
 * several threads.
 */
#include "platform/physics/Physics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "platform/core/GameObject.h"
#include "platform/render/Renderer.h"

namespace engine {

namespace {

// One process-wide table, built on first use. An empty string marks a layer without a name.
std::array<std::string, 32>& LayerNames() {
  static std::array<std::string, 32> names = [] {
    std::array<std::string, 32> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
  }();
  return names;
}

// Slab test of a ray against a box; t in units of dir. False when the box is missed or lies
// entirely behind the origin.
bool RayBox(const Vector3& o, const Vector3& d, const Vector3& mn, const Vector3& mx, float maxT, float& tEnter,
            float& tExit, int& enterAxis) {
  // Starting t1 at maxT makes boxes beyond the range fail like missed ones. t0 may stay negative,
  // which is how BoxCollider::Raycast recognizes an origin inside the box.
  float t0 = -std::numeric_limits<float>::infinity(), t1 = maxT;
  enterAxis = -1;
  for (int a = 0; a < 3; ++a) {
    // A ray parallel to this pair of planes never crosses them, so it can only hit if its origin
    // already lies between them. Skipping the axis also avoids dividing by nearly zero.
    if (std::fabs(d[a]) < 1e-12f) {
      if (o[a] < mn[a] || o[a] > mx[a]) return false;
      continue;
    }
    float inv = 1.0f / d[a];
    // With o = -3, d = 2 and a box from -1 to 1, inv is 0.5 and the slab is entered at t = 1 and
    // left at t = 2. A negative d gives them in reverse, hence the swap.
    float n = (mn[a] - o[a]) * inv, f = (mx[a] - o[a]) * inv;
    if (n > f) std::swap(n, f);
    // The ray is inside the box only once it has entered all slabs, so the latest entry counts,
    // and its axis tells which face was struck.
    if (n > t0) {
      t0 = n;
      enterAxis = a;
    }
    t1 = std::min(t1, f);
    if (t0 > t1) return false;
  }
  if (t1 < 0) return false;
  tEnter = t0;
  tExit = t1;
  return true;
}

// A local normal taken to world space by the inverse transpose.
Vector3 NormalToWorld(const Matrix4x4& worldToLocal, const Vector3& n) {
  // m is indexed column first, so each line is the dot product of a column of worldToLocal with n,
  // which amounts to multiplying by the transpose. Using localToWorld instead would tilt normals
  // under non-uniform scale.
  Vector3 w{worldToLocal.m[0][0] * n.x + worldToLocal.m[0][1] * n.y + worldToLocal.m[0][2] * n.z,
            worldToLocal.m[1][0] * n.x + worldToLocal.m[1][1] * n.y + worldToLocal.m[1][2] * n.z,
            worldToLocal.m[2][0] * n.x + worldToLocal.m[2][1] * n.y + worldToLocal.m[2][2] * n.z};
  return w.normalized();
}

// The range check comes before the shift because shifting by a negative count or by 32 and more is
// undefined. A layer of 2 passes only when the mask contains bit value 4.
bool Usable(const Collider* c, int layerMask) {
  if (!c->isActiveAndEnabled()) return false;
  const GameObject* go = c->gameObject();
  return go && go->layer >= 0 && go->layer < 32 && (layerMask & (1 << go->layer)) != 0;
}

}  // namespace

Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }

// ---- layers --------------------------------------------------------------------------------

int LayerMask::NameToLayer(const std::string& name) {
  const auto& names = LayerNames();
  // An empty name is refused, as it would otherwise match the first unnamed slot. When two layers
  // share a name, the lower number wins.
  for (int i = 0; i < 32; ++i)
    if (!name.empty() && names[static_cast<size_t>(i)] == name) return i;
  return -1;
}

std::string LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer >= 32) return {};
  return LayerNames()[static_cast<size_t>(layer)];
}

// Layers outside 0..31 are ignored. The engine's own names are not protected, and an empty name
// makes the layer impossible to find by name.
void LayerMask::SetLayerName(int layer, const std::string& name) {
  if (layer >= 0 && layer < 32) LayerNames()[static_cast<size_t>(layer)] = name;
}

int LayerMask::GetMask(std::initializer_list<std::string> names) {
  int mask = 0;
  for (const auto& n : names) {
    int l = NameToLayer(n);
    // "Default" and "UI" give 1 | 32 = 33 with the initial names. The check matters because an
    // unknown name yields -1, which must not be used as a shift.
    if (l >= 0) mask |= 1 << l;
  }
  return mask;
}

// ---- colliders -----------------------------------------------------------------------------

Collider::Collider() { Enroll(this); }
Collider::~Collider() = default;

const std::vector<Collider*>& Collider::All() { return Instances(); }

// Recomputes the matrices and world box only when the transform's version, the shape version or
// the shape stamp differs from those of the last call. The returned reference is to the cached
// pose, so a later call can change what it shows.
const Collider::Pose& Collider::CurrentPose() const {
  Transform* t = transform();
  uint64_t tv = t ? t->version() : 0;
  uint64_t stamp = ShapeStamp();
  // Version 0 also stands for having no transform and is the initial cached value, so it never
  // counts as up to date.
  if (tv != poseTransformVersion_ || shapeVersion_ != poseShapeVersion_ || stamp != poseShapeStamp_ || tv == 0) {
    pose_.localToWorld = t ? t->localToWorldMatrix() : Matrix4x4::identity();
    pose_.worldToLocal = pose_.localToWorld.inverse();
    pose_.worldBounds = TransformBounds(pose_.localToWorld, LocalBounds());
    poseTransformVersion_ = tv;
    poseShapeVersion_ = shapeVersion_;
    poseShapeStamp_ = stamp;
  }
  return pose_;
}

Bounds Collider::bounds() const { return CurrentPose().worldBounds; }

bool BoxCollider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
  const Pose& pose = CurrentPose();
  Vector3 o = pose.worldToLocal.MultiplyPoint3x4(ray.origin);
  Vector3 d = pose.worldToLocal.MultiplyVector(ray.direction);
  // Absolute values keep the minimum corner below the maximum one when a size is negative; RayBox
  // relies on that order.
  Vector3 half = Vector3{std::fabs(size_.x), std::fabs(size_.y), std::fabs(size_.z)} * 0.5f;
  float t0, t1;
  int axis;
  // Under a scale of 2, a unit box spans -1..1 in the world. A ray from -5 with direction 1
  // becomes origin -2.5 with direction 0.5 locally, and reaches -0.5 at t = 4, the true world
  // distance.
  if (!RayBox(o, d, center_ - half, center_ + half, maxDistance, t0, t1, axis)) return false;
  if (t0 < 0 || axis < 0) return false;  // starts inside the box
  Vector3 n;
  // A ray moving towards positive values enters through the minimum face, whose outward normal is
  // negative, and the other way round.
  n[axis] = d[axis] > 0 ? -1.0f : 1.0f;
  hit.distance = t0;
  hit.point = ray.GetPoint(t0);
  hit.normal = NormalToWorld(pose.worldToLocal, n);
  hit.collider = const_cast<BoxCollider*>(this);
  hit.triangleIndex = -1;
  return true;
}

bool SphereCollider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
  const Pose& pose = CurrentPose();
  Vector3 c = pose.localToWorld.MultiplyPoint3x4(center_);
  // The sphere stays a sphere under non-uniform scale: the longest matrix column sets the radius.
  // Scales of 1, 3 and 2 turn a radius of 0.5 into 1.5.
  float scale = 0;
  for (int k = 0; k < 3; ++k) {
    Vector3 col{pose.localToWorld.m[k][0], pose.localToWorld.m[k][1], pose.localToWorld.m[k][2]};
    scale = std::max(scale, col.magnitude());
  }
  float r = std::fabs(radius_) * scale;
  Vector3 oc = ray.origin - c;
  // The quadratic is solved with a leading coefficient of 1, which presumes a ray direction of
  // unit length. For a unit sphere at the origin and a ray from z = -5 along +z, b = -5, cc = 24
  // and disc = 1, so t = 4.
  float b = Vector3::Dot(oc, ray.direction);
  float cc = Vector3::Dot(oc, oc) - r * r;
  if (cc <= 0) return false;  // starts inside the sphere
  float disc = b * b - cc;
  if (disc < 0) return false;
  // The smaller root is the entry point. As the origin is outside, a negative value means the
  // whole sphere lies behind it.
  float t = -b - std::sqrt(disc);
  if (t < 0 || t > maxDistance) return false;
  hit.distance = t;
  hit.point = ray.GetPoint(t);
  hit.normal = (hit.point - c).normalized();
  hit.collider = const_cast<SphereCollider*>(this);
  hit.triangleIndex = -1;
  return true;
}

// ---- mesh colliders ------------------------------------------------------------------------

MeshBvh::MeshBvh(const Mesh& mesh) {
  const auto& v = mesh.vertices();
  const auto& idx = mesh.indices();
  std::vector<Tri> source;
  source.reserve(idx.size() / 3);
  // The bound leaves out an incomplete triangle at the end of the index list.
  for (size_t i = 0; i + 2 < idx.size(); i += 3) {
    uint32_t a = idx[i], b = idx[i + 1], c = idx[i + 2];
    if (a >= v.size() || b >= v.size() || c >= v.size()) continue;
    // The triangle keeps its number in the mesh's index list, so hits report the right one even
    // though invalid triangles are dropped and Build reorders the rest.
    source.push_back({v[a], v[b] - v[a], v[c] - v[a], static_cast<uint32_t>(i / 3)});
  }
  // Without valid triangles nodes_ stays empty, which Raycast checks before it touches the root.
  if (source.empty()) return;
  std::vector<Vector3> centroids(source.size());
  std::vector<uint32_t> order(source.size());
  for (size_t i = 0; i < source.size(); ++i) {
    const Tri& t = source[i];
    centroids[i] = t.a + (t.e1 + t.e2) / 3.0f;
    order[i] = static_cast<uint32_t>(i);
  }
  nodes_.reserve(source.size() / 2 + 1);
  tris_.reserve(source.size());
  Build(order, centroids, 0, static_cast<uint32_t>(order.size()), source);
  bounds_ = Bounds::FromMinMax(nodes_[0].min, nodes_[0].max);
}

// Adds the subtree for order[begin, end) and returns its root's index. The range must not be
// empty. Leaves copy their triangles into tris_ as they are made, so each leaf's triangles lie
// side by side.
uint32_t MeshBvh::Build(std::vector<uint32_t>& order, const std::vector<Vector3>& centroids, uint32_t begin,
                        uint32_t end, const std::vector<Tri>& source) {
  // The node is kept as an index, since the recursive calls grow nodes_ and could leave a
  // reference dangling.
  const uint32_t self = static_cast<uint32_t>(nodes_.size());
  nodes_.push_back({});
  Vector3 mn{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  Vector3 mx = -mn, cmn = mn, cmx = mx;
  for (uint32_t i = begin; i < end; ++i) {
    const Tri& t = source[order[i]];
    for (const Vector3& p : {t.a, t.a + t.e1, t.a + t.e2}) {
      mn = Vector3::Min(mn, p);
      mx = Vector3::Max(mx, p);
    }
    cmn = Vector3::Min(cmn, centroids[order[i]]);
    cmx = Vector3::Max(cmx, centroids[order[i]]);
  }
  nodes_[self].min = mn;
  nodes_[self].max = mx;
  const uint32_t count = end - begin;
  // The split follows the spread of the centroids rather than the box, so that one large triangle
  // does not decide the axis.
  Vector3 extent = cmx - cmn;
  int axis = extent.x >= extent.y && extent.x >= extent.z ? 0 : (extent.y >= extent.z ? 1 : 2);
  // When the centroids coincide no axis can separate them, so such a leaf may hold more than four
  // triangles.
  if (count <= 4 || extent[axis] <= 1e-9f) {
    nodes_[self].first = static_cast<uint32_t>(tris_.size());
    nodes_[self].count = count;
    for (uint32_t i = begin; i < end; ++i) tris_.push_back(source[order[i]]);
    return self;
  }
  uint32_t mid = begin + count / 2;
  // Only a partition around the median is needed, not a full sort. Five triangles split into two
  // and three, so neither half is ever empty.
  std::nth_element(order.begin() + begin, order.begin() + mid, order.begin() + end,
                   [&](uint32_t a, uint32_t b) { return centroids[a][axis] < centroids[b][axis]; });
  // The left half must be built first: its root then lands at self + 1, where Raycast looks for
  // it, and only the right child's index needs storing.
  Build(order, centroids, begin, mid, source);
  uint32_t right = Build(order, centroids, mid, end, source);
  nodes_[self].first = right;
  nodes_[self].count = 0;
  return self;
}

// Walks the tree with an explicit stack and shrinks best with each closer hit, so boxes beyond it
// are skipped. The output arguments are written only on a hit.
bool MeshBvh::Raycast(const Vector3& o, const Vector3& d, float maxDistance, Faces faces, float& distance,
                      int& triangle, Vector3& normal) const {
  if (nodes_.empty()) return false;
  float best = maxDistance;
  const Tri* bestTri = nullptr;
  uint32_t stack[64];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const Node& node = nodes_[stack[--top]];
    float t0, t1;
    int axis;
    if (!RayBox(o, d, node.min, node.max, best, t0, t1, axis)) continue;
    if (node.count > 0) {
      for (uint32_t i = node.first; i < node.first + node.count; ++i) {
        const Tri& t = tris_[i];
        // The Möller-Trumbore test: u and w are the hit's weights along e1 and e2, and the point
        // is inside the triangle when both are at least 0 and their sum is at most 1.
        Vector3 p = Vector3::Cross(d, t.e2);
        float det = Vector3::Dot(t.e1, p);
        // det = -dir . (e1 x e2): positive when the face's front (clockwise side) faces the ray.
        if (std::fabs(det) < 1e-12f) continue;
        if ((faces == Faces::Front && det < 0) || (faces == Faces::Back && det > 0)) continue;
        float inv = 1.0f / det;
        Vector3 s = o - t.a;
        float u = Vector3::Dot(s, p) * inv;
        if (u < 0 || u > 1) continue;
        Vector3 q = Vector3::Cross(s, t.e1);
        float w = Vector3::Dot(d, q) * inv;
        if (w < 0 || u + w > 1) continue;
        float dist = Vector3::Dot(t.e2, q) * inv;
        // The comparison is strict, so the first of two equally distant triangles is kept and one
        // at exactly maxDistance does not count.
        if (dist >= 0 && dist < best) {
          best = dist;
          bestTri = &t;
        }
      }
      continue;
    }
    const uint32_t self = static_cast<uint32_t>(&node - nodes_.data());
    uint32_t left = self + 1, right = node.first;
    // Each level leaves at most one sibling waiting, and halving a 32-bit count gives about 30
    // levels, so the trees made by Build stay well below this limit.
    if (top + 2 > 64) continue;
    // Visit the nearer child first (pushed last).
    float lt0, lt1, rt0, rt1;
    int la, ra;
    bool hl = RayBox(o, d, nodes_[left].min, nodes_[left].max, best, lt0, lt1, la);
    bool hr = RayBox(o, d, nodes_[right].min, nodes_[right].max, best, rt0, rt1, ra);
    if (hl && hr) {
      // Searching the nearer child first tends to lower best early, which lets the farther one be
      // rejected by its box when it is popped.
      if (lt0 <= rt0) {
        stack[top++] = right;
        stack[top++] = left;
      } else {
        stack[top++] = left;
        stack[top++] = right;
      }
    } else if (hl) {
      stack[top++] = left;
    } else if (hr) {
      stack[top++] = right;
    }
  }
  if (!bestTri) return false;
  distance = best;
  triangle = static_cast<int>(bestTri->index);
  normal = Vector3::Cross(bestTri->e1, bestTri->e2).normalized();
  return true;
}

namespace {
// Holds weak pointers only, so the cache keeps neither meshes nor hierarchies alive; the colliders
// own the hierarchy through bvh_.
struct BvhCacheEntry {
  std::weak_ptr<const Mesh> mesh;
  uint64_t version = 0;
  std::weak_ptr<const MeshBvh> bvh;
};
std::map<const Mesh*, BvhCacheEntry>& BvhCache() {
  static std::map<const Mesh*, BvhCacheEntry> cache;
  return cache;
}
}  // namespace

std::shared_ptr<Mesh> MeshCollider::effectiveMesh() const {
  if (sharedMesh_) return sharedMesh_;
  if (auto* filter = GetComponent<MeshFilter>()) return filter->sharedMesh();
  return nullptr;
}

std::shared_ptr<const MeshBvh> MeshCollider::bvh() const {
  std::shared_ptr<Mesh> mesh = effectiveMesh();
  if (!mesh) return nullptr;
  // The usual path: same mesh and same version, so the shared cache is not touched.
  if (bvh_ && bvhMesh_ == mesh.get() && bvhVersion_ == mesh->version()) return bvh_;
  auto& cache = BvhCache();
  // Drop entries of meshes and hierarchies that are gone.
  for (auto it = cache.begin(); it != cache.end();) {
    if (it->second.mesh.expired() || it->second.bvh.expired()) it = cache.erase(it);
    else ++it;
  }
  BvhCacheEntry& entry = cache[mesh.get()];
  std::shared_ptr<const MeshBvh> shared = entry.bvh.lock();
  // A new entry has no hierarchy yet, and an edited mesh has another version; both lead to a
  // rebuild. Other colliders on that mesh keep their old hierarchy until their next call, then
  // pick up this one.
  if (!shared || entry.version != mesh->version() || entry.mesh.lock() != mesh) {
    shared = std::make_shared<MeshBvh>(*mesh);
    entry.mesh = mesh;
    entry.version = mesh->version();
    entry.bvh = shared;
  }
  bvh_ = shared;
  bvhMesh_ = mesh.get();
  bvhVersion_ = mesh->version();
  return bvh_;
}

// Mixes the mesh's version with its address, so that CurrentPose also notices an edited mesh or
// another mesh in the MeshFilter, neither of which goes through ShapeChanged.
uint64_t MeshCollider::ShapeStamp() const {
  std::shared_ptr<Mesh> mesh = effectiveMesh();
  return mesh ? mesh->version() * 1315423911u ^ reinterpret_cast<uintptr_t>(mesh.get()) : 0;
}

Bounds MeshCollider::LocalBounds() const {
  std::shared_ptr<Mesh> mesh = effectiveMesh();
  return mesh ? mesh->bounds() : Bounds{};
}

bool MeshCollider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
  auto tree = bvh();
  if (!tree) return false;
  const Pose& pose = CurrentPose();
  Vector3 o = pose.worldToLocal.MultiplyPoint3x4(ray.origin);
  Vector3 d = pose.worldToLocal.MultiplyVector(ray.direction);
  // Facing is judged in the mesh's own space: a mirroring scale keeps the front on the side the
  // face's normal points to, as it is drawn.
  float dist;
  int tri;
  Vector3 n;
  const MeshBvh::Faces faces = Physics::queriesHitBackfaces ? MeshBvh::Faces::Both : MeshBvh::Faces::Front;
  if (!tree->Raycast(o, d, maxDistance, faces, dist, tri, n)) return false;
  hit.distance = dist;
  hit.point = ray.GetPoint(dist);
  // The face normal on the side the ray came from.
  Vector3 wn = NormalToWorld(pose.worldToLocal, n);
  // The inverse transpose keeps the sign of the normal's dot product with the ray, even under
  // mirroring, so the flip serves back-face hits, which need queriesHitBackfaces.
  if (Vector3::Dot(wn, ray.direction) > 0) wn = -wn;
  hit.normal = wn;
  hit.collider = const_cast<MeshCollider*>(this);
  hit.triangleIndex = tri;
  return true;
}

// ---- queries -------------------------------------------------------------------------------

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask) {
  // Written as a negated comparison so that a NaN distance is refused along with zero and negative
  // ones. On a miss, hit is left as the caller passed it.
  if (ray.direction.sqrMagnitude() < 1e-12f || !(maxDistance > 0)) return false;
  bool found = false;
  float best = maxDistance;
  for (Collider* c : Collider::All()) {
    if (!Usable(c, layerMask)) continue;
    const Bounds b = c->bounds();
    float t0, t1;
    int axis;
    // The world box is a cheap first test. Passing best rather than maxDistance also drops
    // colliders that lie wholly behind the closest hit so far.
    if (!RayBox(ray.origin, ray.direction, b.min(), b.max(), best, t0, t1, axis)) continue;
    RaycastHit h;
    if (c->Raycast(ray, best, h) && h.distance <= best) {
      best = h.distance;
      hit = h;
      found = true;
    }
  }
  return found;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask) {
  std::vector<RaycastHit> out;
  if (ray.direction.sqrMagnitude() < 1e-12f || !(maxDistance > 0)) return out;
  for (Collider* c : Collider::All()) {
    if (!Usable(c, layerMask)) continue;
    const Bounds b = c->bounds();
    float t0, t1;
    int axis;
    // The full maxDistance is used throughout, since a near hit must not hide those behind it.
    if (!RayBox(ray.origin, ray.direction, b.min(), b.max(), maxDistance, t0, t1, axis)) continue;
    RaycastHit h;
    if (c->Raycast(ray, maxDistance, h)) out.push_back(h);
  }
  // The sort is not stable, so hits at equal distances come in no particular order.
  std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return out;
}

}  // namespace engine
