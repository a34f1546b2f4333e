/*
 * Checks how the configurator sorts a car's paint jobs by the colours in stock and how it paints
 * the body. OnCarSelect supplies the car and, optionally, its group; GetMaterials then compares
 * the group's stock colours with the codes of each paint job, and SetPaintjob writes a material
 * into the renderer slot named in the car's references. After OnCarDeselect both must have no
 * effect. The fixture provides one car with a two-slot body and four paint jobs, one of them a
 * repeat.
 */
#include <gtest/gtest.h>

#include "catalogue/Car.h"
#include "configurator/Configurator.h"
#include "core/Hub.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Player.h"

using namespace engine;
using Client::CarMaterial;
using Client::Models::TC_ColorHuman;
using Client::Models::Data::CarData;
using Client::Models::Data::CarGroupData;

namespace {

std::shared_ptr<Material> Paint(const std::string& name) {
  auto m = std::make_shared<Material>();
  m->name = name;
  return m;
}

CarMaterial Job(const std::string& name, std::vector<TC_ColorHuman> colors) {
  CarMaterial m;
  m.HumanName = name;
  // The material gets the job's name too, which is why the log line checked below reads "red
  // (red)".
  m.Material = Paint(name);
  m.Colors = std::move(colors);
  return m;
}

CarData Stocked(const char* id, const char* color) {
  CarData d;
  d.car_id = id;
  d.color_klic = color;
  return d;
}

// Reduces paint jobs to their names, so one comparison covers content, order and repeats.
std::vector<std::string> Names(const std::vector<CarMaterial>& v) {
  std::vector<std::string> out;
  for (const auto& m : v) out.push_back(m.HumanName);
  return out;
}

using Strings = std::vector<std::string>;

class Paintjobs : public ::testing::Test {
 protected:
  void SetUp() override {
    Player::Reset();
    // The registry keeps the first instance of a type, so an entry left by an earlier test would
    // stop the new Configurator from being the one found.
    Base::InstanceManifest::Clear();
    configurator = GameObject::Create("Configurator")->AddComponent<Configurator>();
    GameObject* carGo = GameObject::Create("car");
    car = carGo->AddComponent<Client::Car>();
    cfg = carGo->AddComponent<Client::CarConfiguration>();
    car->CarConfiguration.Reset(cfg);
    body = GameObject::Create("body", carGo)->AddComponent<MeshRenderer>();
    body->SetSharedMaterials({Paint("chassis"), Paint("factory paint")});
    // The 1 is the slot to paint: "factory paint" gets replaced, while "chassis" in slot 0 has to
    // survive.
    cfg->References.Renderers.push_back({1, Ref<MeshRenderer>(body)});
    // white (2), black (12), red metallic (7); "black" is listed twice.
    cfg->Materials = {Job("white", {TC_ColorHuman(2)}), Job("black", {TC_ColorHuman(12)}),
                      Job("red", {TC_ColorHuman(7), TC_ColorHuman(0)}), Job("black", {TC_ColorHuman(12)})};
    // Job makes a new material on every call. Sharing the first one makes the two black entries
    // alike in name, colour and material.
    cfg->Materials[3].Material = cfg->Materials[1].Material;
  }
  void TearDown() override {
    Player::Reset();
    Base::InstanceManifest::Clear();
  }
  Configurator* configurator = nullptr;
  Client::Car* car = nullptr;
  Client::CarConfiguration* cfg = nullptr;
  MeshRenderer* body = nullptr;
};

TEST_F(Paintjobs, StockColoursSplitThePaintJobsIntoAvailableAndOther) {
  EXPECT_EQ(Platform::P::Configurator(), configurator);
  CarGroupData group;
  group.fullName = "Škoda Octavia";
  // Two cars share a colour, yet the result below follows the order and repeats of Materials, not
  // the number of cars in stock.
  group.Car_Data = {Stocked("1", "BB"), Stocked("2", "BB"), Stocked("3", "RBM")};
  configurator->OnCarSelect(car, &group);
  EXPECT_TRUE(configurator->IsConfigurable());
  LogCapture cap;
  std::vector<CarMaterial> available, other;
  configurator->GetMaterials(available, other);
  EXPECT_EQ(Names(available), (Strings{"black", "red", "black"}));  // repeats kept, in order
  EXPECT_EQ(Names(other), (Strings{"white"}));
  EXPECT_TRUE(cap.Has("[CFG] Paintjob (Škoda Octavia): 3 available, 1 other"));

  // Without a group everything is available; a listed twice job appears once in other.
  configurator->OnCarSelect(car, nullptr);
  // The vectors still hold the previous result. GetMaterials has to replace it, or available would
  // have 3 + 4 = 7 entries instead of 4.
  configurator->GetMaterials(available, other);
  EXPECT_EQ(available.size(), 4u);
  EXPECT_TRUE(other.empty());

  CarGroupData none;
  none.fullName = "x";
  none.Car_Data = {Stocked("7", "WB")};  // white only
  configurator->OnCarSelect(car, &none);
  configurator->GetMaterials(available, other);
  EXPECT_EQ(Names(available), (Strings{"white"}));
  // Both black entries fall on this side, but only the first is kept; in the available list above
  // they both stay.
  EXPECT_EQ(Names(other), (Strings{"black", "red"}));
}

TEST_F(Paintjobs, ColourNamesThatAreNotCodesCountAsTheFirstCode) {
  CarGroupData group;
  group.fullName = "g";
  // Neither text is accepted as a colour code. The ids 42 and 43 reappear in the error lines, so a
  // bad stock entry can be traced to its car.
  group.Car_Data = {Stocked("42", "sky blue"), Stocked("43", "bbm")};
  configurator->OnCarSelect(car, &group);
  LogCapture cap;
  std::vector<CarMaterial> available, other;
  configurator->GetMaterials(available, other);
  EXPECT_TRUE(cap.Has(LogLevel::Error, "Unexpected color in Data: sky blue (42)"));
  EXPECT_TRUE(cap.Has(LogLevel::Error, "Unexpected color in Data: bbm (43)"));
  // Only "red" lists code 0.
  EXPECT_EQ(Names(available), (Strings{"red"}));
}

TEST_F(Paintjobs, APaintJobGoesIntoItsSlotAndNothingHappensWithoutACar) {
  configurator->OnCarSelect(car, nullptr);
  LogCapture cap;
  configurator->SetPaintjob(cfg->Materials[2]);
  EXPECT_TRUE(cap.Has("[CFG] Paintjob: red (red) (červená_metalíza, béžová)"));
  ASSERT_EQ(body->sharedMaterials().size(), 2u);
  EXPECT_EQ(body->sharedMaterials()[0]->name, "chassis");
  // The pointers are compared, so the slot must hold the paint job's own material and not a copy.
  EXPECT_EQ(body->sharedMaterials()[1], cfg->Materials[2].Material);

  // A slot outside the renderer's list is skipped; the good slot is still painted.
  cfg->References.Renderers.insert(cfg->References.Renderers.begin(), {5, Ref<MeshRenderer>(body)});
  // The bad slot 5 was inserted ahead of the good one, so a loop that stopped at the first bad
  // entry would fail here.
  configurator->SetPaintjob(cfg->Materials[0]);
  EXPECT_EQ(body->sharedMaterials().size(), 2u);
  EXPECT_EQ(body->sharedMaterials()[1], cfg->Materials[0].Material);

  configurator->OnCarDeselect();
  EXPECT_FALSE(configurator->IsConfigurable());
  std::vector<CarMaterial> available, other;
  configurator->GetMaterials(available, other);
  EXPECT_TRUE(available.empty());
  EXPECT_TRUE(other.empty());
  configurator->SetPaintjob(cfg->Materials[1]);
  // Deselecting does not undo the paint: the body stays white, and the later request for black
  // changes nothing.
  EXPECT_EQ(body->sharedMaterials()[1], cfg->Materials[0].Material);
}

}  // namespace
