/*
 * Checks how selectables turn angles into camera positions, switch their children on and off and
 * keep their fields through copying and loading, and how an entrance marker gives a starting view.
 * The orbit formula tested first supplies the numbers expected of the entry points later on. The
 * components stand alone here, without a showroom scene, and only the entry-point test steps the
 * player, because start-up work is what it checks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "interaction/CameraSettings.h"
#include "interaction/Interactable.h"
#include "interaction/OrientationReference.h"
#include "platform/core/GameObject.h"
#include "platform/core/Player.h"

using namespace engine;
using namespace Kit::Interactions;
using Kit::StandardCamera::CalculateCameraPos;
using Kit::StandardCamera::CameraSettings;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

class Interaction : public ::testing::Test {
 protected:
  void SetUp() override { Player::Reset(); }
  void TearDown() override { Player::Reset(); }
};

// The slack of 1e-4 is needed because sine and cosine in float miss their exact values: the cosine
// of kPi / 2 comes out near -4e-8, not 0.
void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
  EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST_F(Interaction, OrbitFormulaScalesTheDirectionByTheOvalAndTheDistance) {
  struct Case {
    float h, v, d, ox, oy;
    Vector3 direction;
  } cases[] = {
      {0, kPi / 2, 5, 1, 1, {0, 0, 1}},        // level, straight ahead
      {kPi / 2, kPi / 2, 2, 1, 1, {1, 0, 0}},  // level, to the right
      {0, 0, 3, 1, 1, {0, 1, 0}},              // straight above
      {kPi / 2, kPi / 2, 4, 2, 3, {2, 0, 0}},  // oval along x
      {0, kPi / 2, 4, 2, 3, {0, 0, 3}},        // oval along z: the direction is not normalised
  };
  for (const Case& c : cases) {
    // Angles are in radians, the vertical one counted from straight up and the horizontal one from
    // +z towards +x. The last case has the direction (0, 0, 3), so at distance 4 its offset is (0,
    // 0, 12).
    auto pos = CalculateCameraPos(c.h, c.v, c.d, c.ox, c.oy);
    ExpectNear(pos.direction, c.direction);
    ExpectNear(pos.offset, c.direction * c.d);
  }
}

TEST_F(Interaction, SelectableRecordsCarryTheirDefaultsAndCloneIsIndependent) {
  SelectableCameraSettings s;
  EXPECT_EQ(s.defaultDistance, 5);
  EXPECT_EQ(s.scrollLimits.x, 2);
  EXPECT_EQ(s.scrollLimits.y, 10);
  EXPECT_EQ(s.yLock.x, 1);
  EXPECT_EQ(s.yLock.y, 2);
  EXPECT_EQ(s.ovalX, 1);
  EXPECT_EQ(s.ovalY, 1);
  SelectableCameraSettings c = s.Clone();
  c.yLock = {0.5f, 1.5f};
  EXPECT_EQ(s.yLock.x, 1);
  EXPECT_TRUE(CameraSettings{}.ReceiveInputs);
}

TEST_F(Interaction, ToggleChildsReachesGrandchildrenOnlyWhenRecursiveAndAlwaysEnablesThem) {
  auto* parent = GameObject::Create("parent")->AddComponent<Selectable>();
  auto* child = GameObject::Create("child")->AddComponent<Selectable>();
  auto* grandchild = GameObject::Create("grandchild")->AddComponent<Interactable>();
  auto* great = GameObject::Create("great")->AddComponent<Interactable>();
  parent->selectableChilds = {child};
  child->selectableChilds = {grandchild, nullptr};  // an empty slot is skipped
  grandchild->selectableChilds = {great};
  // Both flags start false, so a later true can only come from the calls under test.
  grandchild->isInteractable = false;
  great->isInteractable = false;

  parent->DisableChilds(true);
  EXPECT_FALSE(child->isInteractable);
  EXPECT_TRUE(grandchild->isInteractable);  // the recursion enables, whatever the state
  EXPECT_FALSE(great->isInteractable);      // and stops one level down

  // Switched off again, so that a non-recursive call which still reached the grandchild would show
  // up.
  grandchild->isInteractable = false;
  parent->EnableChilds(false);
  EXPECT_TRUE(child->isInteractable);
  EXPECT_FALSE(grandchild->isInteractable);
}

TEST_F(Interaction, SelectableStartsWithComputedEntryPointsAndDisabledChildren) {
  auto* go = GameObject::Create("car");
  auto* s = go->AddComponent<Selectable>();
  auto* child = GameObject::Create("door")->AddComponent<Interactable>();
  s->selectableChilds = {child};
  s->camSettings.defaultDistance = 4;
  s->camSettings.ovalY = 2;
  // The (9, 9, 9) is a stale position that start-up must overwrite. With distance 4 and ovalY 2
  // the first point becomes (0, 0, 1 * 2 * 4) = (0, 0, 8). The second lies along x, where the oval
  // is still 1, and becomes (4, 0, 0).
  s->entryPoints = {{0, kPi / 2, {9, 9, 9}}, {kPi / 2, kPi / 2, {}}};
  Player::Step();
  ExpectNear(s->entryPoints[0].position, {0, 0, 8});
  ExpectNear(s->entryPoints[1].position, {4, 0, 0});
  EXPECT_FALSE(child->isInteractable);

  s->Select();
  EXPECT_TRUE(child->isInteractable);
  s->Deselect();
  EXPECT_FALSE(child->isInteractable);
}

TEST_F(Interaction, CopiesRemapReferencesAndKeepThePresetApart) {
  auto* root = GameObject::Create("car");
  auto* exit = GameObject::Create("exit", root);
  auto* door = GameObject::Create("door", root)->AddComponent<Interactable>();
  auto* outside = GameObject::Create("outside")->AddComponent<Interactable>();
  auto* s = root->AddComponent<Selectable>();
  // One child is inside the copied hierarchy and one outside it: the first reference must move to
  // the copied door, while the second keeps pointing at the same object.
  s->selectableChilds = {door, outside};
  s->exitPoints = {exit->transform()};
  s->cameraPreset.reset(std::make_shared<CameraSettings>());
  s->cameraPreset->cameraHeight = 0.7f;
  s->cameraPreset->ReceiveInputs = false;
  s->camSettings.center = {0, 1, 0};
  s->entryPoints = {{0.5f, 1.2f, {}}};

  GameObject* copy = Object::Instantiate(root);
  auto* cs = copy->GetComponent<Selectable>();
  ASSERT_NE(cs, nullptr);
  ASSERT_EQ(cs->selectableChilds.size(), 2u);
  EXPECT_EQ(cs->selectableChilds[0].get(), copy->transform()->Find("door")->gameObject()->GetComponent<Interactable>());
  EXPECT_EQ(cs->selectableChilds[1].get(), outside);
  ASSERT_EQ(cs->exitPoints.size(), 1u);
  EXPECT_EQ(cs->exitPoints[0].get(), copy->transform()->Find("exit"));
  ASSERT_TRUE(cs->cameraPreset);
  // A different pointer with equal values shows a deep copy, so tuning the preset of one car does
  // not alter the other.
  EXPECT_NE(cs->cameraPreset.get(), s->cameraPreset.get());
  EXPECT_FLOAT_EQ(cs->cameraPreset->cameraHeight, 0.7f);
  EXPECT_FALSE(cs->cameraPreset->ReceiveInputs);
  ExpectNear(cs->camSettings.center, {0, 1, 0});
  EXPECT_FLOAT_EQ(cs->entryPoints.at(0).vertical, 1.2f);

  // An unset preset stays unset in the copy.
  s->cameraPreset.reset();
  EXPECT_FALSE(Object::Instantiate(root)->GetComponent<Selectable>()->cameraPreset);
}

TEST_F(Interaction, PresetLoadsFromARecordWithoutTheUnsetMark) {
  FieldValue v = FieldValue::Record();
  // Only two fields are given. The record's presence is enough to create the preset, and a field
  // it lacks, such as ReceiveInputs, keeps its default.
  FieldValue preset = FieldValue::Record();
  preset.Set("cameraHeight", FieldValue::Number(1.5));
  preset.Set("xSensitivity", FieldValue::Number(4));
  v.Set("cameraPreset", preset);
  auto* s = GameObject::Create("s")->AddComponent<Selectable>();
  Fields loader = Fields::Loader(v);
  s->VisitFields(loader);
  ASSERT_TRUE(s->cameraPreset);
  EXPECT_FLOAT_EQ(s->cameraPreset->cameraHeight, 1.5f);
  EXPECT_FLOAT_EQ(s->cameraPreset->xSensitivity, 4);
  EXPECT_TRUE(s->cameraPreset->ReceiveInputs);
}

TEST_F(Interaction, OrientationOfAnEntranceMarkerFollowsItsFacing) {
  auto* marker = GameObject::Create("view")->AddComponent<OrientationReference>();
  marker->heigth = 1.6f;
  EXPECT_FLOAT_EQ(marker->vertical, kPi / 2);
  // The expected angle has the size kPi * (1 + f.z) / 2, f being the marker's forward, and is
  // negative when f.x is positive. At a yaw of 45 degrees f.z is 0.7071, which gives about -2.68,
  // where the true angle would be -2.36.
  struct Case {
    float yawDegrees;
    float horizontal;
  } cases[] = {
      {0, kPi},  // forward: f.x is not positive
      {90, -kPi / 2}, {-90, kPi / 2},
      {180, 0},       {45, -kPi * (1 + std::sqrt(2.0f) / 2) / 2},  // linear in the cosine, not -3π/4
  };
  for (const Case& c : cases) {
    marker->transform()->SetEulerAngles({0, c.yawDegrees, 0});
    float h = 0, v = 0, height = 0;
    marker->GetOrientation(h, v, height);
    EXPECT_NEAR(h, c.horizontal, 1e-4) << c.yawDegrees;
    EXPECT_FLOAT_EQ(v, kPi / 2);
    EXPECT_FLOAT_EQ(height, 1.6f);
  }
  // A marker tilted down still uses only its horizontal facing.
  marker->transform()->SetEulerAngles({30, 90, 0});
  float h = 0, v = 0, height = 0;
  marker->GetOrientation(h, v, height);
  EXPECT_NEAR(h, -kPi / 2, 1e-4);
  // Facing straight up it has no heading: the default view along world forward.
  marker->transform()->SetEulerAngles({-90, 30, 0});
  // Before this call h still holds -kPi / 2 from the one above, so kPi afterwards proves that the
  // method wrote it.
  marker->GetOrientation(h, v, height);
  EXPECT_FLOAT_EQ(h, kPi);
}

}  // namespace
