// The car panel over a selected car: a placeholder tapped, the navigation bar peeks; the home tab
// shows the variant, a flick of the variant row picks and paints the next variant, the picker tints
// the car; the description follows the number patterns; the gallery of a variant without an
// interior shows six photos and no interior control, and goes full screen. No key is missing and
// nothing fails.
#include <regex>
#include <string>

#include "tests/e2e/HallRun.h"

namespace {

using e2e::LineOf;

class CarPanel : public e2e::HallRun {};

// Lines containing `text` between the lines at `from` and `to`.
int Count(const std::vector<std::string>& lines, const std::string& text, size_t from, size_t to) {
  int n = 0;
  for (size_t i = from; i < to && i < lines.size(); ++i) n += lines[i].find(text) != std::string::npos;
  return n;
}

// The text of the first element of the interface tree named `name` (its dump line "name [Text] ...").
std::string TextOf(const std::vector<std::string>& lines, const std::string& name) {
  const std::regex re("^\\s*" + name + " \\[Text[^\\]]*\\].*text=\"([^\"]*)\"");
  std::smatch m;
  for (const auto& l : lines)
    if (std::regex_search(l, m, re)) return m[1];
  return "<none>";
}

TEST_F(CarPanel, TheTabsOfASelectedCar) {
  ASSERT_TRUE(StartServer());
  auto app = Run(e2e::Enter() +
                     "wait log OnMapEnter with\n"
                     "wait 1\n"
                     "tap object Impostor_car_bmw_x5\n"
                     "wait log <b>SELECT</b>: car_bmw_x5\n"
                     "wait 1.5\n"
                     "log == open home\n"
                     "tap object Tab Home\n"
                     "wait 1.5\n"
                     "log == flick variants\n"
                     "drag object Variants -400 0 0.15\n"
                     "wait 1.5\n"
                     "log == picker\n"
                     "drag object Hue 120 0 0.3\n"
                     "wait 0.5\n"
                     "log == description\n"
                     "tap object Tab Description\n"
                     "wait 1.5\n"
                     "log == gallery\n"
                     "tap object Tab Gallery\n"
                     "wait 3\n"
                     "log == fullscreen\n"
                     "tap object FullscreenToggle\n"
                     "wait 1\n"
                     "log script done\n"
                     "quit\n",
                 {"--frame-time", "16.667", "--dump-ui"}, true);
  ASSERT_TRUE(app->ReadUntil("script done", 75));
  ASSERT_TRUE(app->ReadUntil("run ended", 10));
  app->ReadUntil("this line never comes", 3);  // the interface tree
  EXPECT_EQ(app->Stop(), 0);
  const auto& lines = app->Lines();
  const size_t home = LineOf(lines, "== open home"), flick = LineOf(lines, "== flick variants"),
               picker = LineOf(lines, "== picker"), description = LineOf(lines, "== description"),
               gallery = LineOf(lines, "== gallery"), fullscreen = LineOf(lines, "== fullscreen"),
               done = LineOf(lines, "script done");
  ASSERT_LT(done, lines.size());
  for (const auto& l : lines) {
    EXPECT_EQ(l.find("[TRANS] - missing key"), std::string::npos) << l;
    EXPECT_EQ(l.find(" error "), std::string::npos) << l;
    EXPECT_EQ(l.find("is not on screen"), std::string::npos) << l;
  }

  // Selected: the bar peeks; home shows the selected variant.
  EXPECT_LT(LineOf(lines, "[UI] navigation bar peeks"), home);
  EXPECT_LT(LineOf(lines, "[UI] HOME TAB: variant already set", home), flick);
  // A flick picks the next variant and paints the car in its colour; the picker tints it.
  const size_t second = LineOf(lines, "[STATE] variant 1", flick);
  EXPECT_LT(second, picker);
  EXPECT_LT(LineOf(lines, "[CFG] Paintjob: ", second), picker);
  EXPECT_LT(LineOf(lines, "[CFG] Paintjob: Custom", picker), description);

  // The description of the second variant (1 678 900 Kč, 33 200 km, 09/2023, 4 395 ccm, 390 kW).
  EXPECT_NE(TextOf(lines, "Price").find("1 678 900 Kč"), std::string::npos) << TextOf(lines, "Price");
  EXPECT_NE(TextOf(lines, "Tachometr").find("33 200 km"), std::string::npos) << TextOf(lines, "Tachometr");
  EXPECT_EQ(TextOf(lines, "Provoz"), "09/2023");
  EXPECT_NE(TextOf(lines, "Objem").find("4 395 ccm"), std::string::npos) << TextOf(lines, "Objem");
  EXPECT_NE(TextOf(lines, "Vykon").find("390 kW"), std::string::npos) << TextOf(lines, "Vykon");
  EXPECT_EQ(TextOf(lines, "Palivo"), "benzin");

  // Its gallery: six photos, no interior; then full screen.
  EXPECT_LT(LineOf(lines, "[UI] gallery: 6 photos, no interior", gallery), fullscreen);
  EXPECT_EQ(Count(lines, "[UI] Image downloaded", gallery, fullscreen), 6);
  EXPECT_EQ(Count(lines, "fullscreen ResetView", fullscreen, done), 1);
  // The home tab names the variant.
  EXPECT_NE(TextOf(lines, "CarName").find("BMW X5"), std::string::npos) << TextOf(lines, "CarName");
}

}  // namespace
