/*
 * Checks rotations, parenting, cloning and component searches on the object tree against values
 * worked out by hand. Poses are often set in world space and read back in local space, or the
 * other way round, so a mistake in the conversion shows. The cloning test uses Recorder fields as
 * the data to copy and the journal to count creation steps. Player and journal are shared by all
 * tests, so the fixture resets them first.
 */
#include <gtest/gtest.h>

#include "platform/core/Player.h"
#include "platform/core/Scene.h"
#include "tests/platform/core/Recorder.h"

using namespace engine;
using enginetest::Journal;
using enginetest::Recorder;

namespace {

class ObjectTree : public ::testing::Test {
 protected:
  void SetUp() override {
    Player::Reset();
    Journal().clear();
  }
  void TearDown() override { Player::Reset(); }
};

// Compares each axis within 1e-4, as rotated results carry rounding error. A failure is reported
// at these lines, not at the caller's.
void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
  EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST_F(ObjectTree, EulerAnglesApplyZThenXThenYInALeftHandedSpace) {
  auto* t = GameObject::Create("t")->transform();
  t->SetEulerAngles({0, 90, 0});
  ExpectNear(t->forward(), {1, 0, 0});  // y turns forward to the right
  t->SetEulerAngles({90, 0, 0});
  ExpectNear(t->forward(), {0, -1, 0});  // x pitches forward down
  // The pitch of 90 first turns up (0,1,0) into forward (0,0,1); the yaw of 90 then turns that
  // into right (1,0,0).
  t->SetEulerAngles({90, 90, 0});
  ExpectNear(t->up(), {1, 0, 0});
  // z first, then x, then y: the combined rotation equals Ry * Rx * Rz.
  Quaternion q = Quaternion::Euler(30, 40, 50);
  Quaternion composed = Quaternion::AngleAxis(40, Vector3::up()) * Quaternion::AngleAxis(30, Vector3::right()) *
                        Quaternion::AngleAxis(50, Vector3::forward());
  // A quaternion and its negative describe the same rotation, so the dot product may be 1 or -1;
  // hence the absolute value.
  EXPECT_NEAR(std::fabs(Quaternion::Dot(q, composed)), 1.0f, 1e-5);
  Vector3 e = q.eulerAngles();
  EXPECT_NEAR(e.x, 30, 1e-3);
  EXPECT_NEAR(e.y, 40, 1e-3);
  EXPECT_NEAR(e.z, 50, 1e-3);
}

TEST_F(ObjectTree, ReparentingKeepsTheWorldPoseUnlessAskedNotTo) {
  auto* a = GameObject::Create("a")->transform();
  a->SetPosition({10, 0, 0});
  a->SetEulerAngles({0, 90, 0});
  a->SetLocalScale({2, 2, 2});
  auto* c = GameObject::Create("c")->transform();
  c->SetPosition({10, 0, 5});
  c->SetParent(a);
  ExpectNear(c->position(), {10, 0, 5});
  // The world offset (0,0,5), turned back by the parent's 90 degrees, is (-5,0,0); dividing by its
  // scale of 2 gives (-2.5,0,0).
  ExpectNear(c->localPosition(), {-2.5f, 0, 0});
  ExpectNear(c->lossyScale(), {1, 1, 1});
  EXPECT_EQ(a->childCount(), 1);
  // With false the local position stays as it is, and without a parent it becomes the world
  // position.
  c->SetParent(nullptr, false);
  ExpectNear(c->position(), {-2.5f, 0, 0});
  // A child under its own descendant is refused.
  auto* d = GameObject::Create("d", a->gameObject())->transform();
  a->SetParent(d);
  EXPECT_EQ(a->parent(), nullptr);
}

TEST_F(ObjectTree, WorldSettersAndPointTransformsAgree) {
  auto* p = GameObject::Create("p")->transform();
  p->SetPosition({1, 2, 3});
  p->SetEulerAngles({0, 0, 90});
  auto* c = GameObject::Create("c", p->gameObject())->transform();
  c->SetPosition({0, 0, 0});
  ExpectNear(c->position(), {0, 0, 0});
  ExpectNear(p->InverseTransformPoint(p->TransformPoint({3, 4, 5})), {3, 4, 5});
  // Aims along world z although the parent is rolled by 90 degrees, so the parent's rotation has
  // to be cancelled out.
  c->LookAt(Vector3{0, 0, 10});
  ExpectNear(c->forward(), {0, 0, 1});
  EXPECT_EQ(p->Find("c"), c);
}

TEST_F(ObjectTree, InstantiateRemapsReferencesInsideTheCopyAndKeepsOutsideOnes) {
  auto* outside = GameObject::Create("outside");
  auto* root = GameObject::Create("car");
  auto* wheel = GameObject::Create("wheel", root);
  auto* rootRec = root->AddComponent<Recorder>();
  auto* wheelRec = wheel->AddComponent<Recorder>();
  // Set after Awake has already written "r.Awake" for the original, so each "root.Awake" counted
  // at the end comes from one of the two copies.
  rootRec->tag = "root";
  rootRec->speed = 7;
  rootRec->other = outside;
  rootRec->peer = wheelRec;
  // One target lies inside the copied tree and one outside: the first must lead into the copy, the
  // second must stay unchanged.
  rootRec->points = {wheel->transform(), outside->transform()};
  wheel->transform()->SetLocalPosition({1, 0, 2});

  GameObject* copy = Object::Instantiate(root);
  GameObject* copy2 = Object::Instantiate(root);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name, "car(Clone)");
  auto* copyRec = copy->GetComponent<Recorder>();
  auto* copyWheel = copy->transform()->Find("wheel");
  ASSERT_TRUE(copyRec && copyWheel);
  EXPECT_EQ(copyRec->tag, "root");
  EXPECT_EQ(copyRec->speed, 7);
  EXPECT_EQ(copyRec->other.get(), outside);
  EXPECT_EQ(copyRec->peer.get(), copyWheel->gameObject()->GetComponent<Recorder>());
  ASSERT_EQ(copyRec->points.size(), 2u);
  EXPECT_EQ(copyRec->points[0].get(), copyWheel);
  EXPECT_EQ(copyRec->points[1].get(), outside->transform());
  ExpectNear(copyWheel->localPosition(), {1, 0, 2});
  EXPECT_NE(copy2->GetComponent<Recorder>()->peer.get(), copyRec->peer.get());
  // Each copy's creation steps ran once, when the copy was complete (with the copied field values).
  EXPECT_EQ(std::count(Journal().begin(), Journal().end(), "root.Awake"), 2);
}

TEST_F(ObjectTree, InstantiateUnderAParentKeepsTheLocalPose) {
  auto* templ = GameObject::Create("t");
  templ->transform()->SetLocalPosition({0, 1, 0});
  auto* parent = GameObject::Create("p");
  parent->transform()->SetPosition({5, 0, 0});
  // The local (0,1,0) is applied under the parent at (5,0,0), giving (5,1,0). SetParent with its
  // default would have kept the world position (0,1,0).
  GameObject* copy = Object::Instantiate(templ, parent->transform());
  ExpectNear(copy->transform()->position(), {5, 1, 0});
  EXPECT_EQ(Object::Instantiate(nullptr), nullptr);
}

TEST_F(ObjectTree, ComponentLookupsInChildrenAndParents) {
  auto* root = GameObject::Create("root");
  auto* mid = GameObject::Create("mid", root);
  auto* leaf = GameObject::Create("leaf", mid);
  auto* r1 = mid->AddComponent<Recorder>();
  auto* r2 = leaf->AddComponent<Recorder>();
  // root has no recorder of its own, so the search goes down and meets mid's before leaf's.
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(), r1);
  EXPECT_EQ(leaf->GetComponentInParent<Recorder>(), r2);
  leaf->SetActive(false);
  EXPECT_EQ(root->GetComponentsInChildren<Recorder>().size(), 1u);
  EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true).size(), 2u);
  EXPECT_FALSE(leaf->activeInHierarchy());
  mid->SetActive(false);
  // leaf's own flag is on again, but the inactive mid above it still keeps it inactive in the
  // hierarchy.
  leaf->SetActive(true);
  EXPECT_FALSE(leaf->activeInHierarchy());
}

}  // namespace
