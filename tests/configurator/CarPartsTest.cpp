/*
 * Exercises the components that change how a car looks in the configurator: ride height, wheel
 * size, window tint, paint type and the choice between sets of parts. Each test builds a small
 * tree of game objects, fills the component's fields by hand and then calls its methods directly.
 * Where a component picks a starting state of its own, the test runs Player::Step first and checks
 * what that step left behind. The fixture resets the player before and after each test, so no
 * objects carry over.
 */
#include <gtest/gtest.h>

#include "configurator/CarParts.h"
#include "configurator/MaterialConfigurator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Player.h"

using namespace engine;

namespace {

class Configurator : public ::testing::Test {
 protected:
  void SetUp() override { Player::Reset(); }
  void TearDown() override { Player::Reset(); }
};

std::shared_ptr<Material> NewMaterial(const std::string& name, Color c = {0.5f, 0.5f, 0.5f, 1}) {
  auto m = std::make_shared<Material>();
  m->name = name;
  // Only _Color is set, so any other colour property found on such a material later was written by
  // the component under test.
  m->SetColor("_Color", c);
  return m;
}

TEST_F(Configurator, RideHeightIsClampedIntoItsRangeAndStartsAtTheTop) {
  auto* root = GameObject::Create("car");
  auto* body = GameObject::Create("body", root);
  // Non-zero positions on both objects let the checks for x = 0 show that the whole position is
  // replaced, not just its height.
  body->transform()->SetLocalPosition({1, 1, 1});
  root->transform()->SetLocalPosition({7, 7, 7});
  auto* c = root->AddComponent<ASP_Configurable>();
  c->minOffset = -0.06f;
  c->maxOffset = 0.04f;
  c->offsetTransform = body->transform();
  c->basePos = {0, 0.12f, 0};
  // The fields are filled in after AddComponent, so the start-up work has to wait for this step.
  // It puts carOffset on the body's height and basePos on the root.
  Player::Step();
  EXPECT_FLOAT_EQ(c->carOffset, 0.04f);
  EXPECT_FLOAT_EQ(body->transform()->localPosition().y, 0.04f);
  EXPECT_FLOAT_EQ(body->transform()->localPosition().x, 0);
  EXPECT_FLOAT_EQ(root->transform()->localPosition().y, 0.12f);
  EXPECT_FLOAT_EQ(root->transform()->localPosition().x, 0);

  struct Case {
    float value, offset;
  } cases[] = {{0, -0.06f}, {1, 0.04f}, {0.5f, -0.01f}, {-3, -0.06f}, {9, 0.04f}};
  // SetElevation maps 0 to 1 onto the offset range: 0.5 gives -0.06 + 0.5 * 0.10 = -0.01. Inputs
  // outside 0 to 1 end at the nearer bound, so -3 gives -0.06 and 9 gives 0.04.
  for (const Case& k : cases) {
    c->SetElevation(k.value);
    EXPECT_NEAR(c->carOffset, k.offset, 1e-6) << k.value;
    EXPECT_NEAR(body->transform()->localPosition().y, k.offset, 1e-6) << k.value;
  }
  c->carOffset = 5;  // out of range: clamped when applied
  c->SetCarOffset();
  EXPECT_FLOAT_EQ(c->carOffset, 0.04f);
}

TEST_F(Configurator, WheelScalerScalesAndPositionsItsObjects) {
  auto* go = GameObject::Create("wheels");
  auto* w = go->AddComponent<WheelScaler>();
  auto* a = GameObject::Create("a", go)->transform();
  auto* b = GameObject::Create("b", go)->transform();
  // Three different coordinates make it visible below that SetPosition changes y alone.
  a->SetLocalPosition({1, 2, 3});
  w->objectsToScale = {a, b};
  w->objectsToPosition = {a};
  LogCapture cap;
  w->SetSize(1.2f);
  EXPECT_TRUE(cap.Has("wheel scaler: 1.2"));
  EXPECT_FLOAT_EQ(b->localScale().z, 1.2f);
  EXPECT_FLOAT_EQ(w->tempScale, 1.2f);
  // SetScale must not become the remembered size: had it put 2 into tempScale, ChangeSize would
  // leave the objects at 2 instead of 1.2.
  w->SetScale(2);
  w->ChangeSize();  // back to the last size set
  EXPECT_FLOAT_EQ(a->localScale().x, 1.2f);
  w->SetPosition(0.3f);
  EXPECT_FLOAT_EQ(a->localPosition().x, 1);
  EXPECT_FLOAT_EQ(a->localPosition().y, 0.3f);
  EXPECT_FLOAT_EQ(a->localPosition().z, 3);
}

TEST_F(Configurator, WindowTintSetsTheAlphaOfTheListedSlotsOnly) {
  auto* go = GameObject::Create("car");
  auto* r = go->AddComponent<MeshRenderer>();
  auto body = NewMaterial("body", {0.1f, 0.2f, 0.3f, 1});
  auto glass = NewMaterial("glass", {0.4f, 0.5f, 0.6f, 1});
  r->SetSharedMaterials({body, glass});
  auto* tint = go->AddComponent<ZatmaveniOken>();
  tint->meshRenderer = r;
  tint->min = 0.2f;
  tint->max = 0.8f;
  tint->matIndexes = {1, 7, -1};  // slots beyond the renderer's materials are ignored
  tint->OnValueChanged(0.5f);
  EXPECT_FLOAT_EQ(tint->_value, 0.5f);
  ASSERT_EQ(r->sharedMaterials().size(), 2u);
  // The materials are read from the renderer again after the call. Slot 1 now answers 0.5 while
  // glass still answers 1, so the slot must hold a different material object from the one put in.
  Color g = r->sharedMaterials()[1]->GetColor("_Color");
  EXPECT_FLOAT_EQ(g.a, 0.5f);
  EXPECT_FLOAT_EQ(g.r, 0.4f);
  EXPECT_FLOAT_EQ(r->sharedMaterials()[0]->GetColor("_Color").a, 1);
  EXPECT_FLOAT_EQ(glass->GetColor("_Color").a, 1);  // the shared asset is not touched
  // A value above max stops at max, so 4 gives an alpha of 0.8.
  tint->OnValueChanged(4);
  EXPECT_FLOAT_EQ(r->sharedMaterials()[1]->GetColor("_Color").a, 0.8f);
}

TEST_F(Configurator, PaintTypesKeepTheColourAcrossChromeAndSetItOnTheirProperty) {
  auto* go = GameObject::Create("car");
  auto* r = go->AddComponent<MeshRenderer>();
  auto satin = NewMaterial("satin"), gloss = NewMaterial("gloss"), chrome = NewMaterial("chrome");
  auto* mc = go->AddComponent<MaterialConfigurator>();
  mc->meshRenderer = r;
  // The order matters: satin is listed first, so it is the type the first step makes current.
  mc->materialTypes = {{MatType::satin, satin}, {MatType::lesk, gloss}, {MatType::chrom, chrome}};

  const Color red{1, 0, 0, 1};
  mc->SetColor(red);  // nothing current yet: only stored
  EXPECT_EQ(mc->_color, red);
  EXPECT_FALSE(satin->HasProperty("_OverlayColor"));

  Player::Step();  // the first paint type becomes current
  EXPECT_EQ(mc->current.matType, MatType::satin);
  EXPECT_EQ(r->sharedMaterial(), satin);
  EXPECT_EQ(satin->GetColor("_OverlayColor"), red);

  // The list has three entries, so 3 cannot be a zero-based position in it; the number stands for
  // the type itself.
  mc->SetMaterialType(3);
  EXPECT_EQ(r->sharedMaterial(), chrome);
  EXPECT_EQ(chrome->GetColor("_Color"), Color(0.5f, 0.5f, 0.5f, 1));
  const Color blue{0, 0, 1, 1};
  // Chrome keeps its own grey, but the blue must still be stored: the next two switches expect it,
  // satin in _OverlayColor and lesk in _Color.
  mc->SetColor(blue);
  EXPECT_EQ(chrome->GetColor("_Color"), Color(0.5f, 0.5f, 0.5f, 1));
  mc->SetMaterialType(MatType::satin);
  EXPECT_EQ(satin->GetColor("_OverlayColor"), blue);
  mc->SetMaterialType(MatType::lesk);
  EXPECT_EQ(gloss->GetColor("_Color"), blue);

  mc->SetMaterialType(MatType::mat);  // not offered: ignored
  EXPECT_EQ(mc->current.matType, MatType::lesk);
  EXPECT_EQ(r->sharedMaterial(), gloss);
  // Writing the field alone is not the tested route; SetMatType is called to apply it to the
  // renderer.
  mc->matType = MatType::chrom;
  mc->SetMatType();
  EXPECT_EQ(r->sharedMaterial(), chrome);
}

TEST_F(Configurator, GroupShowsExactlyOneSet) {
  auto* car = GameObject::Create("car");
  auto* g = car->AddComponent<ConfigurableGroup>();
  std::vector<GameObject*> objs;
  for (int i = 0; i < 3; ++i) {
    objs.push_back(GameObject::Create("set" + std::to_string(i), car));
    g->sets.push_back(objs.back()->AddComponent<ConfigurableSet>());
  }
  // Gives one digit per set in creation order, so "001" means only the third is active. Comparing
  // the whole string catches an extra visible set as well as a missing one.
  auto shown = [&] {
    std::string s;
    for (auto* o : objs) s += o->activeSelf() ? '1' : '0';
    return s;
  };
  Player::Step();
  EXPECT_EQ(shown(), "100");
  EXPECT_EQ(g->current.get(), g->sets[0].get());
  g->SetNewSet(2);
  EXPECT_EQ(shown(), "001");
  EXPECT_EQ(g->GetIndex(), 2);
  // With three sets the valid indexes are 0 to 2, so 3 and -1 lie just outside on either side.
  // Both must leave the shown set and the index alone.
  g->SetNewSet(3);
  g->SetNewSet(-1);
  EXPECT_EQ(shown(), "001");
  EXPECT_EQ(g->GetIndex(), 2);
  g->SetNewSet(2);  // the one already shown stays visible
  EXPECT_EQ(shown(), "001");

  // A group without sets starts with none current and takes no index.
  auto* empty = GameObject::Create("bare", car)->AddComponent<ConfigurableGroup>();
  // This group was created after the first step, so it needs one of its own to start.
  Player::Step();
  EXPECT_EQ(empty->current.get(), nullptr);
  empty->SetNewSet(0);
  EXPECT_EQ(empty->current.get(), nullptr);
}

}  // namespace
