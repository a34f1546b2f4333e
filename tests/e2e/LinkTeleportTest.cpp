// A link to a car that stands only in the second hall: the start control enters that hall, not the
// default one, and the car is selected. F1 leaves it while the car is selected; in the main hall
// the visitor turns to a teleport and walks through it, lands at the entrance view of the EKO hall,
// picks a placeholder there and presses F1 three times in a row: one environment stands and nothing
// is selected.
#include <string>

#include "tests/e2e/HallRun.h"

namespace {

using e2e::LineOf;

class LinkTeleport : public e2e::HallRun {};

TEST_F(LinkTeleport, ALinkIntoTheSecondHallThenATeleportAndABurstOfF1) {
  // The Fabia stands in the main hall too; the directory says only the second hall holds it.
  const auto content = e2e::ContentWithDirectory(root, [](nlohmann::ordered_json& d) {
    for (auto& s : d["Showrooms"]) {
      if (s["ShowroomID"] != "showroom_main") continue;
      auto& assets = s["Assets"];
      for (auto it = assets.begin(); it != assets.end();) it = *it == "car_skoda_fabia" ? assets.erase(it) : it + 1;
    }
  });
  ASSERT_TRUE(StartServer({}, content));
  const std::string id = StockIdOf("Škoda Fabia");
  ASSERT_FALSE(id.empty());
  auto app = Run(e2e::Enter() +
                     "wait log <b>SELECT</b>: car_skoda_fabia\n"
                     "wait 1\n"
                     "log leave with a car selected\n"
                     "key f1\n"
                     "wait log OnMapEnter with\n"
                     "wait 1\n"
                     // From the entrance view a quarter turn right brings the EKO hall's door in view.
                     "log teleport\n"
                     "drag 400 900 590 900 0.4\n"
                     "wait 1.5\n"
                     "tap object Teleport_EKO\n"
                     "wait log OnMapEnter with\n"
                     "wait 0.5\n"
                     "camera\n"
                     "tap object Impostor_car_toyota_corolla\n"
                     "wait log <b>SELECT</b>\n"
                     "wait 0.5\n"
                     "log burst\n"
                     "key f1\nwait 0.1\nkey f1\nwait 0.1\nkey f1\n"
                     "wait log OnMapEnter with\n"
                     "wait 1.5\n"
                     "log script done\n"
                     "quit\n",
                 {"--frame-time", "16.667", "--dump-ui", "vellmoraapp://car?id=" + id}, true);
  ASSERT_TRUE(app->ReadUntil("script done", 70));
  std::string navbar;
  ASSERT_TRUE(app->ReadUntil("Navbar [", 10, &navbar));
  EXPECT_EQ(app->Stop(), 0);
  const auto& lines = app->Lines();

  // The link's hall, not the default, and its car selected there.
  const size_t city = LineOf(lines, "[CONTENT] entering showroom showroom_city");
  const size_t leave = LineOf(lines, "leave with a car selected");
  ASSERT_LT(city, lines.size());
  EXPECT_GT(LineOf(lines, "[CONTENT] entering showroom showroom_main"), leave) << "the default hall was entered";
  EXPECT_LT(LineOf(lines, "<b>SELECT</b>: car_skoda_fabia", city), leave);
  // Left with the car selected: the main hall stands.
  const size_t teleport = LineOf(lines, "teleport", leave);
  EXPECT_LT(LineOf(lines, "OnMapEnter with", leave), teleport);

  // Through the EKO hall's door, to that hall's entrance view "Entrence_0" at (0, 0, -6).
  const size_t eko = LineOf(lines, "[CONTENT] entering showroom showroom_eko", teleport);
  ASSERT_LT(eko, lines.size()) << "the teleport took the visitor to the EKO hall";
  const auto poses = e2e::CameraPoses(lines);
  ASSERT_EQ(poses.size(), 1u);
  EXPECT_NEAR(poses[0].x, 0, 0.3f);
  EXPECT_NEAR(poses[0].z, -6, 0.3f);
  EXPECT_GT(poses[0].fz, 0.9f) << "looking into the hall";

  // The burst: one environment, one entry, and no car selected at the end.
  const size_t burst = LineOf(lines, "burst");
  ASSERT_LT(burst, lines.size());
  EXPECT_LT(LineOf(lines, "<b>SELECT</b>: car_toyota_corolla", eko), burst) << "a car was selected before the burst";
  int environments = 0, enters = 0, selects = 0;
  for (size_t i = burst; i < lines.size(); ++i) {
    environments += lines[i].find("[REF] <b>CONTENT_0</b> registered") != std::string::npos;
    enters += lines[i].find("<b>Run</b> OnMapEnter") != std::string::npos;
    selects += lines[i].find("<b>SELECT</b>") != std::string::npos;
  }
  EXPECT_EQ(environments, 1);
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(selects, 0);
  EXPECT_NE(navbar.find("alpha=0"), std::string::npos) << "the navigation bar is hidden: " << navbar;
}

}  // namespace
