// Showroom manifests: records, defaults, sanitising, polymorphic components and refusals.
#include <gtest/gtest.h>

#include <string>

#include "catalogue/Manifest.h"
#include "platform/core/Log.h"

namespace {

using namespace Client::Models::Objects;
using engine::json::Status;

// Reads showroom manifests into records and checks which values arrive, which defaults fill the
// gaps and which texts are refused. This sample holds three objects, each barer than the one
// before: full, partly filled and nearly empty. The $type of a component decides which record is
// made for it, and FindComponent later picks a component by that record type. Reading keeps blank
// texts as they are; replacing them is left to a separate Sanitize call, which the last test also
// tries on records made in code.
constexpr const char* kManifest = R"({
  "$type": "Client.Models.Objects.ShowroomManifest, Vellmora.Client",
  "Type": 2,
  "Envrionment": "env_vip_hall",
  "Objects": {
    "$type": "System.Collections.Generic.List`1[[Client.Models.Objects.ShowroomObject, Vellmora.Client]], mscorlib",
    "$values": [
      {
        "ID": "skoda_octavia",
        "Orientation": {"Position": {"x": 1, "y": 0, "z": -2.5}, "Rotation": {"y": 90}},
        "Metadata": {"ObjectType": 1},
        "Components": [
          {"$type": "Client.Models.Objects.CarComponent, Vellmora.Client", "DownloadImidiate": true,
           "CurtainAssetID": "curtain_a", "HumanName": "Škoda Octavia"},
          {"$type": "Client.Models.Objects.LabelComponent, Vellmora.Client", "Title": " ", "Text": "x"},
          {"$type": "Client.Models.Objects.CarComponent, Vellmora.Client", "HumanName": "second", "carYPos": 3.5}
        ]
      },
      {
        "ID": "bmw_x5",
        "Orientation": {"$type": "Client.Models.Objects.OrientationComponent, Vellmora.Client", "Scale": {"x": 2}},
        "Components": {
          "$type": "System.Collections.Generic.List`1[[Client.Models.Objects.ObjectComponent, Vellmora.Client]], mscorlib",
          "$values": [{"$type": "Client.Models.Objects.MetadataComponent, Vellmora.Client", "ObjectType": 1}]
        }
      },
      {"ID": "audi_a6", "Orientation": {}}
    ]
  }
})";

void ExpectVector(const JSONVector3& v, float x, float y, float z) {
  // These checks do not stop the test, so a wrong vector reports each coordinate that differs.
  EXPECT_FLOAT_EQ(v.x, x);
  EXPECT_FLOAT_EQ(v.y, y);
  EXPECT_FLOAT_EQ(v.z, z);
}

TEST(ShowroomManifest, ReadsObjectsComponentsAndDefaults) {
  ShowroomManifest m;
  ASSERT_EQ(ReadShowroomManifest(kManifest, m), Status::Ok);
  // Enumerations are stored as numbers, so the 2 in the text becomes VIP; a name in its place is
  // refused, as a later test shows.
  EXPECT_EQ(m.Type, ShowroomType::VIP);
  EXPECT_EQ(m.Envrionment, "env_vip_hall");
  ASSERT_EQ(m.Objects.size(), 3u);

  const ShowroomObject& car = m.Objects[0];
  EXPECT_EQ(car.ID, "skoda_octavia");
  ExpectVector(car.Orientation.Position, 1, 0, -2.5f);
  ExpectVector(car.Orientation.Rotation, 0, 90, 0);
  // Scale is absent from the text and defaults to 1 on each axis, whereas a missing position or
  // rotation is 0. With a default of 0 the object would shrink to nothing.
  ExpectVector(car.Orientation.Scale, 1, 1, 1);
  EXPECT_EQ(car.Metadata.objectType, ObjectType::Car);
  ASSERT_EQ(car.Components.size(), 3u);
  // The first car component counts; the second is ignored.
  auto cc = car.FindComponent<CarComponent>();
  ASSERT_TRUE(cc);
  EXPECT_EQ(cc->HumanName, "Škoda Octavia");
  EXPECT_TRUE(cc->DownloadImidiate);
  EXPECT_FALSE(cc->IsVipOnly);
  EXPECT_EQ(cc->CurtainAssetID, "curtain_a");
  EXPECT_EQ(cc->CurtainTextureID, "");
  // The default height, since the first car component gives none. The second gives 3.5, so this
  // value also shows which of the two was found.
  EXPECT_FLOAT_EQ(cc->carYPos, 2.0f);
  auto label = car.FindComponent<LabelComponent>();
  ASSERT_TRUE(label);
  EXPECT_EQ(label->Title, " ");  // reading does not sanitise
  label->Sanitize();
  EXPECT_EQ(label->Title, "none");
  EXPECT_EQ(label->Text, "x");
  // The object does have a placement, but as its own member; FindComponent searches only the
  // Components list.
  EXPECT_FALSE(car.FindComponent<OrientationComponent>());

  const ShowroomObject& partial = m.Objects[1];
  // Defaults apply to each coordinate: the text sets only x to 2, so y and z keep 1.
  ExpectVector(partial.Orientation.Scale, 2, 1, 1);
  ExpectVector(partial.Orientation.Position, 0, 0, 0);
  // The object's Metadata member and a MetadataComponent in its list are separate. The list entry
  // has ObjectType 1, but the member was not given and stays none.
  EXPECT_EQ(partial.Metadata.objectType, ObjectType::none);
  EXPECT_FALSE(partial.FindComponent<CarComponent>());
  ASSERT_TRUE(partial.FindComponent<MetadataComponent>());

  const ShowroomObject& empty = m.Objects[2];
  ExpectVector(empty.Orientation.Position, 0, 0, 0);
  ExpectVector(empty.Orientation.Rotation, 0, 0, 0);
  ExpectVector(empty.Orientation.Scale, 1, 1, 1);
  EXPECT_TRUE(empty.Components.empty());
}

TEST(ShowroomManifest, AbsentMembers) {
  ShowroomManifest m;
  ASSERT_EQ(ReadShowroomManifest(R"({"Type": 1})", m), Status::Ok);
  EXPECT_EQ(m.Type, ShowroomType::Normal);
  EXPECT_EQ(m.Envrionment, "");
  EXPECT_TRUE(m.Objects.empty());

  ASSERT_EQ(ReadShowroomManifest(R"({"Objects": [{"ID": "a"}], "Envrionment": "  "})", m), Status::Ok);
  // A blank environment name is kept as it stands, so code that uses it has to expect blanks as
  // well as an empty string.
  EXPECT_EQ(m.Envrionment, "  ");
  EXPECT_EQ(m.Objects.at(0).Components.size(), 0u);
  ExpectVector(m.Objects[0].Orientation.Scale, 1, 1, 1);
}

TEST(ShowroomManifest, RefusesComponentsItCannotName) {
  // A component is made only when its $type gives a known, concrete component record from the
  // expected module. A known record in the wrong place is refused too, such as a car component
  // given as the orientation. The last text breaks off inside a type name, so it covers malformed
  // JSON.
  const std::pair<const char*, const char*> cases[] = {
      {"component without $type", R"({"Objects": [{"ID": "a", "Components": [{"HumanName": "x"}]}]})"},
      {"record of the stock in place of a component",
       R"({"Objects": [{"Components": [{"$type": "Client.Models.Data.CarData, Vellmora.Client"}]}]})"},
      {"type outside the records", R"({"Objects": [{"Components": [{"$type": "System.Object, mscorlib"}]}]})"},
      {"abstract component",
       R"({"Objects": [{"Components": [{"$type": "Client.Models.Objects.ObjectComponent, Vellmora.Client"}]}]})"},
      {"placement named as a car component",
       R"({"Objects": [{"Orientation": {"$type": "Client.Models.Objects.CarComponent, Vellmora.Client"}}]})"},
      {"component from another module",
       R"({"Objects": [{"Components": [{"$type": "Client.Models.Objects.CarComponent, Other.Module"}]}]})"},
      {"showroom type as text", R"({"Type": "VIP"})"},
      {"truncated", R"({"Objects": [{"ID": "a", "Components": [{"$type": "Client.Models.Objects.CarCo)"},
  };
  for (const auto& [what, json] : cases) {
    SCOPED_TRACE(what);
    engine::LogCapture cap;
    ShowroomManifest m;
    // A marker that a refused read must leave alone.
    m.Envrionment = "untouched";
    EXPECT_EQ(ReadShowroomManifest(json, m), Status::Refused);
    EXPECT_EQ(m.Envrionment, "untouched");
    EXPECT_TRUE(cap.Contains("[JSON] showroom manifest refused: "));
  }
}

TEST(ShowroomManifest, RecordsMadeInCode) {
  OrientationComponent o;
  ExpectVector(o.Scale, 1, 1, 1);
  int updates = 0;
  o.OnUpdate = [&] { ++updates; };
  // The nine numbers are three triples: position, rotation and scale. The call notifies OnUpdate
  // once for the whole change, not once for each triple.
  o.Capture(1, 2, 3, 10, 20, 30, 2, 2, 2);
  EXPECT_EQ(updates, 1);
  ExpectVector(o.Rotation, 10, 20, 30);
  o.ForceUpdate();
  EXPECT_EQ(updates, 2);
  // Sanitize puts the placement back to its defaults: position 1, 2, 3 returns to 0 and scale 2
  // returns to 1.
  o.Sanitize();
  ExpectVector(o.Position, 0, 0, 0);
  ExpectVector(o.Scale, 1, 1, 1);

  // The stored vector converts to the engine's type and back by plain assignment, so callers need
  // no helper.
  engine::Vector3 v = o.Scale;
  EXPECT_EQ(v, engine::Vector3(1, 1, 1));
  o.Position = engine::Vector3(4, 5, 6);
  ExpectVector(o.Position, 4, 5, 6);

  CarComponent c(true, true, "tex", "curtain", "Name", 1.25f);
  EXPECT_TRUE(c.IsVipOnly);
  EXPECT_FLOAT_EQ(c.carYPos, 1.25f);
  // The same 2.0 that a manifest without carYPos yields, so records made in code and records read
  // from text agree.
  EXPECT_FLOAT_EQ(CarComponent().carYPos, 2.0f);
  EXPECT_EQ(MetadataComponent(ObjectType::Car).objectType, ObjectType::Car);

  // Only a text that is empty or wholly white space becomes "none". Text with spaces around it is
  // not trimmed, so " a " stays as it is.
  const std::pair<std::pair<const char*, const char*>, std::pair<const char*, const char*>> labels[] = {
      {{"", "\t \n"}, {"none", "none"}},
      {{" a ", "b"}, {" a ", "b"}},
  };
  for (const auto& [given, sanitised] : labels) {
    LabelComponent l(given.first, given.second);
    l.Sanitize();
    EXPECT_EQ(l.Title, sanitised.first);
    EXPECT_EQ(l.Text, sanitised.second);
  }
}

}  // namespace
