// Paint configurations of car models: the authoring check, painting the slots, copying and
// loading the records, the car behaviour, and the check run on bundle files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "catalogue/Car.h"
#include "catalogue/CarConfiguration.h"
#include "catalogue/CatalogueComponents.h"
#include "platform/bundle/AssetBundle.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Player.h"
#include "tests/support/DemoContent.h"

namespace {

using namespace engine;
using Client::Car;
using Client::CarConfiguration;
using Client::CarMaterial;
using Client::CarMaterialType;
using Client::RendererReference;
using Client::Models::TC_ColorHuman;

// Each call makes a new material, so two with the same name are still different to a comparison by
// pointer. The name matters because validation messages and tests identify a material by it.
std::shared_ptr<Material> Paint(const std::string& name) {
  auto m = std::make_shared<Material>(Shaders::kCarPaint);
  m->name = name;
  return m;
}

// The type defaults to a valid one, so a test gets the missing type fault only when it passes none
// explicitly.
CarMaterial Job(std::string name, std::shared_ptr<Material> material, std::vector<TC_ColorHuman> colours,
                CarMaterialType type = CarMaterialType::Metalic) {
  CarMaterial m;
  m.HumanName = std::move(name);
  m.Material = std::move(material);
  m.Type = type;
  m.Colors = std::move(colours);
  return m;
}

// The end is excluded: Range(0, 20) and Range(20, 47) meet without overlap and together name all
// 47 colours once.
std::vector<TC_ColorHuman> Range(int from, int to) {
  std::vector<TC_ColorHuman> out;
  for (int v = from; v < to; ++v) out.push_back(static_cast<TC_ColorHuman>(v));
  return out;
}

class CarConfigurations : public ::testing::Test {
 protected:
  void SetUp() override { Player::Reset(); }
  void TearDown() override { Player::Reset(); }
};

// The matte job lists no colours and still passes, so an empty list is no fault as long as the
// other jobs cover every colour exactly once.
TEST_F(CarConfigurations, CompleteConfigurationReportsOnlyDone) {
  CarConfiguration config;
  config.Materials = {Job("Bílá", Paint("white"), Range(0, 20)), Job("Šedá", Paint("grey"), Range(20, 47)),
                      Job("Matná", Paint("matte"), {}, CarMaterialType::Matte)};
  LogCapture cap;
  EXPECT_TRUE(config.ValidateData());
  EXPECT_EQ(cap.Texts(), std::vector<std::string>{"---- done ----"});
}

TEST_F(CarConfigurations, ValidationListsEveryFaultInOrder) {
  auto shared = Paint("shared");
  std::vector<TC_ColorHuman> rest = Range(0, 47);
  // The first erase uses the colour's value as its index, which holds only while the list is still
  // the full range. After it the later entries have shifted, so the second colour is searched for
  // by value.
  rest.erase(rest.begin() + static_cast<int>(TC_ColorHuman::bílá));
  rest.erase(std::find(rest.begin(), rest.end(), TC_ColorHuman::černá));
  CarConfiguration config;
  config.Materials = {
      Job("A", shared, rest),
      Job("B", shared, {TC_ColorHuman::bílá}),
      Job("", nullptr, {TC_ColorHuman::bílá}, CarMaterialType::none),
      Job("D", nullptr, {}),
  };
  LogCapture cap;
  EXPECT_FALSE(config.ValidateData());
  // Faults are grouped by kind, not by job: colours first, then materials, types and names. A
  // duplicate is printed once for each claim, so the colour shared by the second and third jobs
  // appears twice. The null material is reported once as null but twice as a duplicate, and the
  // closing line comes even after faults.
  const std::vector<std::string> expected = {
      "<b>Error:</b> duplicity:",
      "bílá",
      "bílá",
      "<b>Error:</b> missing colors:",
      "černá",
      "Error: material is null",
      "Duplicit material: shared",
      "Duplicit material: shared",
      "Duplicit material: null",
      "Duplicit material: null",
      "Error: no type set!",
      "Error: no name",
      "---- done ----",
  };
  EXPECT_EQ(cap.Texts(), expected);
  EXPECT_TRUE(cap.Has(LogLevel::Error, "Error: no name"));
}

TEST_F(CarConfigurations, SingleColourListsTheOtherFortySix) {
  CarConfiguration config;
  config.Materials = {Job("Černá", Paint("black"), {TC_ColorHuman::černá})};
  LogCapture cap;
  EXPECT_FALSE(config.ValidateData());
  auto texts = cap.Texts();
  // One heading, the 46 colours no job claims, and the closing line. The colours follow the order
  // of their values, which lets the checks below pick them by position.
  ASSERT_EQ(texts.size(), 1u + 46u + 1u);
  EXPECT_EQ(texts.front(), "<b>Error:</b> missing colors:");
  EXPECT_EQ(texts[1], "béžová");
  EXPECT_EQ(texts[20], "světle_červená_metalíza");
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "černá"), 0);
  EXPECT_EQ(texts.back(), "---- done ----");
}

TEST_F(CarConfigurations, PaintGoesIntoEverySlotAndBadSlotsAreSkipped) {
  auto* car = GameObject::Create("car");
  auto* body = GameObject::Create("body", car)->AddComponent<MeshRenderer>();
  auto* mirrors = GameObject::Create("mirrors", car)->AddComponent<MeshRenderer>();
  auto* gone = GameObject::Create("gone", car)->AddComponent<MeshRenderer>();
  auto glass = Paint("glass"), chrome = Paint("chrome"), old = Paint("old");
  body->SetSharedMaterials({old, glass});
  mirrors->SetSharedMaterials({chrome, old});
  auto* config = car->AddComponent<CarConfiguration>();
  // Each entry pairs a material slot with a renderer. The first two are valid; the others are a
  // slot past the end, a negative slot and a renderer that is destroyed below.
  config->References.Renderers = {{0, body}, {1, mirrors}, {5, body}, {-1, mirrors}, {0, gone}};
  // Destroying the object after it was listed turns the last entry into a dead reference, which
  // painting has to detect before touching the renderer.
  Object::DestroyImmediate(gone->gameObject());

  auto red = Paint("red");
  LogCapture cap;
  config->ApplyMaterial(red);
  // Whole lists are compared, which also shows that glass and chrome in the neighbouring slots are
  // untouched. The three warnings show that one bad entry does not end the loop over the rest.
  EXPECT_EQ(body->sharedMaterials(), (std::vector<std::shared_ptr<Material>>{red, glass}));
  EXPECT_EQ(mirrors->sharedMaterials(), (std::vector<std::shared_ptr<Material>>{chrome, red}));
  EXPECT_TRUE(cap.Has(LogLevel::Warning, "[CFG] paint slot 5 is outside the 2 materials of body"));
  EXPECT_TRUE(cap.Has(LogLevel::Warning, "[CFG] paint slot -1 is outside the 2 materials of mirrors"));
  EXPECT_TRUE(cap.Has(LogLevel::Warning, "[CFG] paint slot 0 has no renderer"));
}

// Instantiate must redirect references that point inside the copied object to their counterparts
// in the copy; otherwise painting the copy would colour the original. Materials are shared by
// pointer instead, and plain records such as colours and slot names are copied by value.
TEST_F(CarConfigurations, CopiesPointAtTheCopiedRenderersAndKeepTheRecords) {
  auto* original = GameObject::Create("car");
  auto* body = GameObject::Create("body", original)->AddComponent<MeshRenderer>();
  body->SetSharedMaterials({Paint("old")});
  auto* car = original->AddComponent<Car>();
  auto* config = original->AddComponent<CarConfiguration>();
  car->CarConfiguration = config;
  auto white = Paint("white");
  config->Materials = {Job("Bílá", white, {TC_ColorHuman::bílá, TC_ColorHuman::zlatá_metalíza})};
  config->Materials[0].UIColor = Color(1, 0.5f, 0.25f, 1);
  config->References.Renderers = {{0, body}};
  config->References.SuspentionReference = body->transform();
  config->References.WheelSlotReference = "Wheels";

  GameObject* copy = Object::Instantiate(original);
  auto* copiedCar = copy->GetComponent<Car>();
  auto* copied = copy->GetComponent<CarConfiguration>();
  ASSERT_TRUE(copiedCar && copied);
  EXPECT_EQ(copiedCar->CarConfiguration.get(), copied);
  // The body is the only child of the original, so child 0 of the copy is its counterpart.
  auto* copiedBody = copy->transform()->GetChild(0)->GetComponent<MeshRenderer>();
  ASSERT_EQ(copied->References.Renderers.size(), 1u);
  EXPECT_EQ(copied->References.Renderers[0].Renderer.get(), copiedBody);
  EXPECT_EQ(copied->References.SuspentionReference.get(), copiedBody->transform());
  EXPECT_EQ(copied->References.WheelSlotReference, "Wheels");
  ASSERT_EQ(copied->Materials.size(), 1u);
  EXPECT_EQ(copied->Materials[0].Material, white);
  EXPECT_EQ(copied->Materials[0].Colors, config->Materials[0].Colors);
  EXPECT_EQ(copied->Materials[0].UIColor, Color(1, 0.5f, 0.25f, 1));
  EXPECT_EQ(copied->Materials[0].Type, CarMaterialType::Metalic);

  // Painting the copy leaves the original alone.
  copied->ApplyMaterial(white);
  // Painting replaces the pointer in the copy's own material list and does not alter the shared
  // material, so the original keeps its old one.
  EXPECT_EQ(copiedBody->sharedMaterials()[0], white);
  EXPECT_EQ(body->sharedMaterials()[0]->name, "old");
}

TEST_F(CarConfigurations, CarIsSelectableAndNamedByItsManifestObject) {
  auto* car = GameObject::Create("car")->AddComponent<Car>();
  car->ObjectData.ID = "skoda_octavia";
  EXPECT_EQ(car->ID(), "skoda_octavia");
  // Looking up the base type finds the car itself, so code that only knows Selectable can work
  // with cars.
  EXPECT_EQ(car->gameObject()->GetComponent<Kit::Interactions::Selectable>(), car);
}

// A minimal object bundle: one node carrying the given components, no meshes.
std::filesystem::path WriteBundle(const std::string& name, const nlohmann::json& components) {
  // The components sit in the extras of the single node. The one material has index 0, which is
  // what a component's material reference of 0 resolves to.
  nlohmann::json gltf = {
      {"asset", {{"version", "2.0"}, {"extras", {{"bundle", {{"kind", "object"}, {"name", name}, {"version", 1}}}}}}},
      {"scene", 0},
      {"scenes", {{{"nodes", {0}}}}},
      {"nodes", {{{"name", name}, {"extras", {{"components", components}}}}}},
      {"materials", {{{"name", "paint"}}}},
  };
  // GLB chunks must be a multiple of four bytes long, and a JSON chunk is padded with spaces. The
  // padding has to come before the lengths are written, because they count it.
  std::string text = gltf.dump();
  while (text.size() % 4) text.push_back(' ');
  // The bytes are copied in the machine's own order, which matches GLB's little-endian numbers on
  // a little-endian machine.
  auto u32 = [](std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
  std::string glb = "glTF";
  u32(glb, 2);
  // The total is the 12-byte file header, the 8-byte chunk header and the padded text. The next
  // number is the length of the text alone.
  u32(glb, static_cast<uint32_t>(12 + 8 + text.size()));
  u32(glb, static_cast<uint32_t>(text.size()));
  glb += "JSON";
  glb += text;
  // The process id keeps test runs going on at the same time apart, and the name keeps the bundles
  // of one run apart.
  auto path = std::filesystem::temp_directory_path() /
              ("vellmora-validate-" + std::to_string(::getpid()) + "-" + name + ".glb");
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before the path is returned.
  std::ofstream(path, std::ios::binary) << glb;
  return path;
}

TEST_F(CarConfigurations, GeneratedCarModelsAreValid) {
  int checked = 0;
  for (const auto& path : testsupport::DemoBundles()) {
    // Searching backwards from position 0 can match only at the start, so this keeps names that
    // begin with the prefix.
    if (path.filename().string().rfind("car_", 0) != 0) continue;
    SCOPED_TRACE(path.filename().string());
    LogCapture cap;
    EXPECT_EQ(Client::ValidateCarBundle(path.string()), 0);
    EXPECT_TRUE(cap.Has("---- done ----"));
    EXPECT_FALSE(cap.Contains("unknown component type"));
    ++checked;
  }
  // Without this, a run that found no car bundles would pass without checking anything.
  EXPECT_GT(checked, 0);
}

// The check returns 0 for a valid configuration, 1 for one with faults, and 2 when there is no
// configuration to check, whether the component is absent or the file is no bundle.
TEST_F(CarConfigurations, BundleCheckExitCodes) {
  {
    SCOPED_TRACE("a configuration with faults");
    // Both jobs claim colour 2 and material index 0, and the second has type 0, which means none.
    // The check therefore reports the colour twice, the material twice and the missing type.
    nlohmann::json config = {
        {"type", "CarConfiguration"},
        {"Materials",
         {{{"HumanName", "Bílá"}, {"Material", {{"material", 0}}}, {"Type", 2}, {"Colors", {2}}},
          {{"HumanName", "Bílá"}, {"Material", {{"material", 0}}}, {"Type", 0}, {"Colors", {2}}}}}};
    LogCapture cap;
    EXPECT_EQ(Client::ValidateCarBundle(WriteBundle("faulty", nlohmann::json::array({config})).string()), 1);
    EXPECT_EQ(cap.Count("bílá"), 2u);
    EXPECT_EQ(cap.Count("Duplicit material: paint"), 2u);
    EXPECT_TRUE(cap.Has("Error: no type set!"));
    EXPECT_TRUE(cap.Has("---- done ----"));
  }
  {
    SCOPED_TRACE("an object without a configuration");
    LogCapture cap;
    // An explicit empty array is passed, because empty braces would make a JSON null instead.
    auto path = WriteBundle("bare", nlohmann::json::array());
    EXPECT_EQ(Client::ValidateCarBundle(path.string()), 2);
    EXPECT_TRUE(cap.Has(LogLevel::Error, "[CFG] " + path.string() + " has no CarConfiguration"));
  }
  {
    SCOPED_TRACE("not a bundle");
    auto path = std::filesystem::temp_directory_path() / ("vellmora-validate-" + std::to_string(::getpid()) + ".txt");
    std::ofstream(path) << "{}";
    LogCapture cap;
    EXPECT_EQ(Client::ValidateCarBundle(path.string()), 2);
    EXPECT_TRUE(cap.Contains("is not a content bundle"));
  }
}

}  // namespace
