#pragma once
// Colliders on objects and ray casts against them. Layers (GameObject::layer, 0..31) filter what a
// cast can hit through a bit mask; inactive objects and disabled colliders are never hit.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registered.h"
#include "platform/math/Math.h"
#include "platform/render/Mesh.h"

namespace engine {

class Collider;

struct RaycastHit {
  Vector3 point;
  Vector3 normal;
  float distance = 0;
  Collider* collider = nullptr;
  int triangleIndex = -1;  // mesh colliders: the triangle hit
  Transform* transform() const;
};

// Layer names and masks.
struct LayerMask {
  static constexpr int kDefault = 0;
  static constexpr int kIgnoreRaycast = 2;
  // The layer with that name, -1 when none has it.
  static int NameToLayer(const std::string& name);
  static std::string LayerToName(int layer);
  // Names an application layer (8..31 are free; the engine names 0, 1, 2, 4 and 5).
  static void SetLayerName(int layer, const std::string& name);
  // A mask of the named layers; unknown names add nothing.
  static int GetMask(std::initializer_list<std::string> names);
};

class Collider : public Component, public Registered<Collider> {
 public:
  Collider();
  ~Collider() override;

  bool isTrigger = false;
  // World-space box around the collider.
  Bounds bounds() const;
  // The nearest hit of a world ray within maxDistance, ignoring activity and layers.
  virtual bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const = 0;

  static const std::vector<Collider*>& All();

 protected:
  // Local-space box of the collider's shape.
  virtual Bounds LocalBounds() const = 0;
  // Call when the shape changes.
  void ShapeChanged() { ++shapeVersion_; }
  // Changes whenever data the shape depends on changes (a mesh's version).
  virtual uint64_t ShapeStamp() const { return 0; }

  struct Pose {
    Matrix4x4 localToWorld;
    Matrix4x4 worldToLocal;
    Bounds worldBounds;
  };
  const Pose& CurrentPose() const;

 private:
  uint64_t shapeVersion_ = 1;
  mutable uint64_t poseTransformVersion_ = 0;
  mutable uint64_t poseShapeVersion_ = 0;
  mutable uint64_t poseShapeStamp_ = 0;
  mutable Pose pose_;
};

class BoxCollider : public Collider {
  ENGINE_COMPONENT(BoxCollider)
 public:
  const Vector3& center() const { return center_; }
  const Vector3& size() const { return size_; }
  void SetCenter(Vector3 c) {
    center_ = c;
    ShapeChanged();
  }
  void SetSize(Vector3 s) {
    size_ = s;
    ShapeChanged();
  }
  bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
  void VisitFields(Fields& f) override {
    f("center", center_)("size", size_)("isTrigger", isTrigger);
    ShapeChanged();
  }

 protected:
  Bounds LocalBounds() const override { return {center_, size_ * 0.5f}; }

 private:
  Vector3 center_;
  Vector3 size_ = Vector3::one();
};

class SphereCollider : public Collider {
  ENGINE_COMPONENT(SphereCollider)
 public:
  const Vector3& center() const { return center_; }
  float radius() const { return radius_; }
  void SetCenter(Vector3 c) {
    center_ = c;
    ShapeChanged();
  }
  void SetRadius(float r) {
    radius_ = r;
    ShapeChanged();
  }
  bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
  void VisitFields(Fields& f) override {
    f("center", center_)("radius", radius_)("isTrigger", isTrigger);
    ShapeChanged();
  }

 protected:
  Bounds LocalBounds() const override { return {center_, Vector3::one() * radius_}; }

 private:
  Vector3 center_;
  float radius_ = 0.5f;
};

// A bounding-volume hierarchy over a mesh's triangles (in the mesh's own space).
class MeshBvh {
 public:
  explicit MeshBvh(const Mesh& mesh);
  // Which triangle sides a cast hits: front faces wind clockwise as seen by the ray.
  enum class Faces { Front, Back, Both };
  // Nearest triangle hit by a local ray within maxDistance; the normal is the face's (e1 x e2).
  bool Raycast(const Vector3& origin, const Vector3& dir, float maxDistance, Faces faces, float& distance,
               int& triangle, Vector3& normal) const;
  size_t triangleCount() const { return tris_.size(); }
  const Bounds& bounds() const { return bounds_; }

 private:
  struct Node {
    Vector3 min, max;
    uint32_t first;  // leaf: first triangle; inner: right child (left child follows the node)
    uint32_t count;  // leaf: triangle count; inner: 0
  };
  struct Tri {
    Vector3 a, e1, e2;
    uint32_t index;
  };
  uint32_t Build(std::vector<uint32_t>& order, const std::vector<Vector3>& centroids, uint32_t begin, uint32_t end,
                 const std::vector<Tri>& source);
  std::vector<Node> nodes_;
  std::vector<Tri> tris_;
  Bounds bounds_;
};

class MeshCollider : public Collider {
  ENGINE_COMPONENT(MeshCollider)
 public:
  const std::shared_ptr<Mesh>& sharedMesh() const { return sharedMesh_; }
  void SetSharedMesh(std::shared_ptr<Mesh> m) {
    sharedMesh_ = std::move(m);
    ShapeChanged();
  }
  bool convex = false;
  bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
  void VisitFields(Fields& f) override {
    f("mesh", sharedMesh_)("convex", convex)("isTrigger", isTrigger);
    ShapeChanged();
  }
  // The mesh cast against: the collider's own, else the object's mesh filter's.
  std::shared_ptr<Mesh> effectiveMesh() const;
  // The hierarchy over the current mesh (shared by every collider using the same mesh version).
  std::shared_ptr<const MeshBvh> bvh() const;

 protected:
  Bounds LocalBounds() const override;
  uint64_t ShapeStamp() const override;

 private:
  std::shared_ptr<Mesh> sharedMesh_;
  mutable std::shared_ptr<const MeshBvh> bvh_;
  mutable const Mesh* bvhMesh_ = nullptr;
  mutable uint64_t bvhVersion_ = 0;
};

struct Physics {
  static constexpr int kDefaultRaycastLayers = ~(1 << LayerMask::kIgnoreRaycast);
  static constexpr int kAllLayers = -1;
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();
  // Whether ray casts hit the back faces of mesh triangles.
  static inline bool queriesHitBackfaces = false;

  // The nearest hit within maxDistance on a layer of layerMask.
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                      int layerMask = kDefaultRaycastLayers);
  static bool Raycast(const Ray& ray, float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers) {
    RaycastHit ignored;
    return Raycast(ray, ignored, maxDistance, layerMask);
  }
  // Every collider hit (its nearest point each), nearest first.
  static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                            int layerMask = kDefaultRaycastLayers);
};

}  // namespace engine
