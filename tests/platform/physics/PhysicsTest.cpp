// Ray casts: the nearest hit among shapes, layer masks, inactive objects and disabled colliders,
// mesh faces through a transform, and the triangle hierarchy against a plain loop.
#include <gtest/gtest.h>

#include <random>

#include "platform/core/GameObject.h"
#include "platform/core/Player.h"
#include "platform/physics/Physics.h"

namespace {

using namespace engine;

class Raycasts : public ::testing::Test {
 protected:
  void SetUp() override { Player::Reset(); }
  void TearDown() override { Player::Reset(); }

  static BoxCollider* Box(Vector3 at, Vector3 size, int layer = 0) {
    GameObject* go = GameObject::Create("box");
    go->transform()->SetPosition(at);
    go->layer = layer;
    auto* c = go->AddComponent<BoxCollider>();
    c->SetSize(size);
    return c;
  }
  static SphereCollider* Sphere(Vector3 at, float radius, int layer = 0) {
    GameObject* go = GameObject::Create("sphere");
    go->transform()->SetPosition(at);
    go->layer = layer;
    auto* c = go->AddComponent<SphereCollider>();
    c->SetRadius(radius);
    return c;
  }
};

void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_LT(Vector3::Distance(a, b), 1e-4f) << ToString(a) << " vs " << ToString(b);
}

TEST_F(Raycasts, NearestHitAmongShapesWithPointNormalAndDistance) {
  BoxCollider* far = Box({0, 0, 10}, {2, 2, 2});
  SphereCollider* near = Sphere({0, 0, 5}, 1);
  Box({5, 0, 3}, {1, 1, 1});  // beside the ray
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit));
  EXPECT_EQ(hit.collider, near);
  EXPECT_NEAR(hit.distance, 4, 1e-4f);
  ExpectNear(hit.point, {0, 0, 4});
  ExpectNear(hit.normal, {0, 0, -1});
  EXPECT_EQ(hit.transform(), near->transform());

  // Within a shorter reach nothing is hit; all hits come nearest first.
  EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), 3.9f));
  auto all = Physics::RaycastAll(Ray({0, 0, 0}, {0, 0, 1}));
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].collider, near);
  EXPECT_EQ(all[1].collider, far);
  EXPECT_NEAR(all[1].distance, 9, 1e-4f);

  // A turned and scaled box: the normal is the face's in world space.
  BoxCollider* turned = Box({0, 0, -6}, {1, 1, 1});
  turned->transform()->SetRotation(Quaternion::Euler(0, 45, 0));
  turned->transform()->SetLocalScale({2, 2, 2});
  ASSERT_TRUE(Physics::Raycast(Ray({-10, 0, -6 - 10}, Vector3(1, 0, 1)), hit));
  EXPECT_EQ(hit.collider, turned);
  ExpectNear(hit.normal, Vector3(-1, 0, -1).normalized());
  EXPECT_NEAR(Vector3::Distance(hit.point, {0, 0, -6}), 1.0f, 1e-3f);
}

TEST_F(Raycasts, LayerMaskInactiveObjectsAndDisabledCollidersAreNotHit) {
  SphereCollider* masked = Sphere({0, 0, 2}, 0.5f, 8);
  SphereCollider* hidden = Sphere({0, 0, 4}, 0.5f);
  SphereCollider* disabled = Sphere({0, 0, 6}, 0.5f);
  SphereCollider* ignored = Sphere({0, 0, 7}, 0.5f, LayerMask::kIgnoreRaycast);
  SphereCollider* target = Sphere({0, 0, 8}, 0.5f);
  GameObject* parent = GameObject::Create("parent");
  hidden->transform()->SetParent(parent->transform());
  parent->SetActive(false);
  disabled->SetEnabled(false);
  const Ray ray({0, 0, 0}, {0, 0, 1});
  RaycastHit hit;

  ASSERT_TRUE(Physics::Raycast(ray, hit, Physics::kInfinity, Physics::kDefaultRaycastLayers & ~(1 << 8)));
  EXPECT_EQ(hit.collider, target);
  ASSERT_TRUE(Physics::Raycast(ray, hit));  // the default mask includes layer 8, not "Ignore Raycast"
  EXPECT_EQ(hit.collider, masked);
  ASSERT_TRUE(Physics::Raycast(ray, hit, Physics::kInfinity, Physics::kAllLayers & ~(1 << 8)));
  EXPECT_EQ(hit.collider, ignored);
  EXPECT_FALSE(Physics::Raycast(ray, Physics::kInfinity, 1 << 3));
  EXPECT_EQ(LayerMask::GetMask({"Default", "Water", "nope"}), (1 << 0) | (1 << 4));

  // Turned back on, they are hit again.
  parent->SetActive(true);
  disabled->SetEnabled(true);
  ASSERT_TRUE(Physics::Raycast(ray, hit, Physics::kInfinity, 1 << 0));
  EXPECT_EQ(hit.collider, hidden);
  Object::DestroyImmediate(hidden->gameObject());
  ASSERT_TRUE(Physics::Raycast(ray, hit, Physics::kInfinity, 1 << 0));
  EXPECT_EQ(hit.collider, disabled);
}

std::shared_ptr<Mesh> Quad() {
  // A unit square in the xy plane, its front (clockwise seen from -z) facing -z.
  auto m = std::make_shared<Mesh>("quad");
  m->SetVertices({{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}});
  m->SetTriangles({0, 1, 2, 0, 2, 3});
  return m;
}

TEST_F(Raycasts, MeshFaceNormalThroughTheTransformAndBackFaces) {
  GameObject* go = GameObject::Create("wall");
  go->transform()->SetPosition({0, 1, 5});
  go->transform()->SetRotation(Quaternion::Euler(90, 0, 0));  // front (-z) turned to face up
  go->transform()->SetLocalScale({4, 4, 1});
  auto* c = go->AddComponent<MeshCollider>();
  c->SetSharedMesh(Quad());
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray({1.5f, 10, 5.5f}, {0, -1, 0}), hit));
  EXPECT_EQ(hit.collider, c);
  ExpectNear(hit.normal, {0, 1, 0});
  ExpectNear(hit.point, {1.5f, 1, 5.5f});
  EXPECT_GE(hit.triangleIndex, 0);
  // Outside the scaled square, and from behind, nothing.
  EXPECT_FALSE(Physics::Raycast(Ray({2.5f, 10, 5}, {0, -1, 0})));
  EXPECT_FALSE(Physics::Raycast(Ray({1.5f, -10, 5.5f}, {0, 1, 0})));
  Physics::queriesHitBackfaces = true;
  ASSERT_TRUE(Physics::Raycast(Ray({1.5f, -10, 5.5f}, {0, 1, 0}), hit));
  ExpectNear(hit.normal, {0, -1, 0});  // the side the ray came from
  Physics::queriesHitBackfaces = false;

  // A mirroring scale keeps the front on the side it is drawn on.
  go->transform()->SetLocalScale({-4, 4, 1});
  ASSERT_TRUE(Physics::Raycast(Ray({1.5f, 10, 5.5f}, {0, -1, 0}), hit));
  ExpectNear(hit.normal, {0, 1, 0});

  // The collider follows a change of mesh.
  auto moved = Quad();
  std::vector<Vector3> v = moved->vertices();
  for (auto& p : v) p.z = -0.5f;
  moved->SetVertices(v);
  c->SetSharedMesh(moved);
  go->transform()->SetLocalScale({4, 4, 1});
  ASSERT_TRUE(Physics::Raycast(Ray({0, 10, 5}, {0, -1, 0}), hit));
  EXPECT_NEAR(hit.point.y, 1 + 0.5f, 1e-4f);
}

// The hierarchy must find exactly what a test of every triangle finds.
TEST_F(Raycasts, TriangleHierarchyAgreesWithBruteForce) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(-1, 1);
  auto mesh = std::make_shared<Mesh>("soup");
  std::vector<Vector3> v;
  std::vector<uint32_t> idx;
  for (int t = 0; t < 600; ++t) {
    Vector3 c{u(rng) * 3, u(rng) * 3, u(rng) * 3};
    for (int k = 0; k < 3; ++k) {
      idx.push_back(static_cast<uint32_t>(v.size()));
      v.push_back(c + Vector3{u(rng), u(rng), u(rng)} * 0.4f);
    }
  }
  mesh->SetVertices(v);
  mesh->SetTriangles(idx);
  MeshBvh bvh(*mesh);
  int hits = 0;
  for (int r = 0; r < 400; ++r) {
    Vector3 o{u(rng) * 6, u(rng) * 6, u(rng) * 6};
    Vector3 d = Vector3{u(rng), u(rng), u(rng)}.normalized();
    if (d.sqrMagnitude() < 0.5f) continue;
    float best = 1e30f;
    int bestTri = -1;
    for (size_t i = 0; i < idx.size(); i += 3) {
      Vector3 a = v[idx[i]], e1 = v[idx[i + 1]] - a, e2 = v[idx[i + 2]] - a;
      Vector3 p = Vector3::Cross(d, e2);
      float det = Vector3::Dot(e1, p);
      if (std::fabs(det) < 1e-12f) continue;
      Vector3 s = o - a;
      float bu = Vector3::Dot(s, p) / det;
      Vector3 q = Vector3::Cross(s, e1);
      float bv = Vector3::Dot(d, q) / det;
      float t = Vector3::Dot(e2, q) / det;
      if (bu >= 0 && bv >= 0 && bu + bv <= 1 && t >= 0 && t < best) {
        best = t;
        bestTri = static_cast<int>(i / 3);
      }
    }
    float dist;
    int tri;
    Vector3 n;
    bool found = bvh.Raycast(o, d, 1e30f, MeshBvh::Faces::Both, dist, tri, n);
    ASSERT_EQ(found, bestTri >= 0) << "ray " << r;
    if (found) {
      ++hits;
      EXPECT_NEAR(dist, best, 1e-4f);
    }
  }
  EXPECT_GT(hits, 20);
}

}  // namespace
