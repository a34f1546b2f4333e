// The car panel over a selected car: a placeholder tapped, the navigation bar peeks; the home tab
// shows the variant, a flick of the variant row picks and paints the next variant, the picker tints
// the car; the description follows the number patterns; the gallery of a variant without an
// interior shows six photos and no interior control, goes full screen and comes back on the page it
// showed, twice; the first variant's gallery enters its interior and leaving it gives the camera its
// car back; the enquiry tab holds its form. No key is missing and nothing fails.
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tests/e2e/HallRun.h"

namespace {

using e2e::LineOf;
namespace fs = std::filesystem;

class CarPanel : public e2e::HallRun {};

// Lines containing `text` between the lines at `from` and `to`.
int Count(const std::vector<std::string>& lines, const std::string& text, size_t from, size_t to) {
  int n = 0;
  for (size_t i = from; i < to && i < lines.size(); ++i) n += lines[i].find(text) != std::string::npos;
  return n;
}

// The text of the first element of the interface tree named `name` (its dump line "name [Text] ...")
// at or after line `from`.
std::string TextOf(const std::vector<std::string>& lines, const std::string& name, size_t from = 0) {
  const std::regex re("^\\s*" + name + " \\[Text[^\\]]*\\].*text=\"([^\"]*)\"");
  std::smatch m;
  for (size_t i = from; i < lines.size(); ++i)
    if (std::regex_search(lines[i], m, re)) return m[1];
  return "<none>";
}

// The lines of an interface tree written by the script's dump step.
std::vector<std::string> TreeIn(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// The dump line of the first element named `name`; empty when there is none.
std::string NodeOf(const std::vector<std::string>& tree, const std::string& name) {
  const std::regex re("^\\s*" + name + "( \\[|$| inactive| rect| alpha)");
  for (const auto& l : tree)
    if (std::regex_search(l, re)) return l;
  return {};
}

// Where the gallery's row of photos begins (the canvas x of its content); 0 when it is not there.
float RowX(const std::vector<std::string>& tree) {
  const size_t row = LineOf(tree, "Photos [");
  if (row >= tree.size()) return 0;
  const std::string content = NodeOf({tree.begin() + static_cast<long>(row), tree.end()}, "Content");
  std::smatch m;
  if (!std::regex_search(content, m, std::regex(R"(rect=\(([-\d.]+),)"))) return 0;
  return std::stof(m[1]);
}

// The page a scroller last reported between two lines; -1 when none.
int PageBetween(const std::vector<std::string>& lines, size_t from, size_t to) {
  int page = -1;
  const std::regex re("page selection changed: (-?\\d+)");
  std::smatch m;
  for (size_t i = from; i < to && i < lines.size(); ++i)
    if (std::regex_search(lines[i], m, re)) page = std::stoi(m[1]);
  return page;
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
                     "drag object Photos -700 0 0.15\n"
                     "wait 1\n"
                     "dump-ui " + (root / "before.txt").string() + "\n"
                     "log == fullscreen\n"
                     "tap object FullscreenToggle\n"
                     "wait 1\n"
                     "dump-ui " + (root / "full.txt").string() + "\n"
                     "log == leave fullscreen\n"
                     "tap object FullscreenClose\n"
                     "wait 1\n"
                     "dump-ui " + (root / "back.txt").string() + "\n"
                     "log == fullscreen again\n"
                     "tap object FullscreenToggle\n"
                     "wait 1\n"
                     "tap object FullscreenClose\n"
                     "wait 1\n"
                     "dump-ui " + (root / "back2.txt").string() + "\n"
                     "log == first variant\n"
                     "tap object Tab Home\n"
                     "wait 1.5\n"
                     "drag object Variants 400 0 0.15\n"
                     "wait 1.5\n"
                     "tap object Tab Gallery\n"
                     "wait 2\n"
                     "camera\n"
                     "log == interior\n"
                     "tap-ui Gallery/Full/Interior\n"
                     "wait log [UI] panorama shown\n"
                     "wait 1\n"
                     "camera\n"
                     "log == leave interior\n"
                     "tap object CloseInterior\n"
                     "wait 2.5\n"
                     "camera\n"
                     "log == enquiry\n"
                     "tap object Tab Interested\n"
                     "wait 1.5\n"
                     "tap object Marketing\n"
                     "wait 0.5\n"
                     "dump-ui " + (root / "enquiry.txt").string() + "\n"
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
               first = LineOf(lines, "== first variant"), interior = LineOf(lines, "== interior"),
               out = LineOf(lines, "== leave interior"), enquiry = LineOf(lines, "== enquiry"),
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

  // Its gallery: six photos, no interior. Full screen covers the bar and its close control brings
  // the gallery back; both ways, twice, keep the page the visitor had flicked to.
  EXPECT_LT(LineOf(lines, "[UI] gallery: 6 photos, no interior", gallery), fullscreen);
  EXPECT_EQ(Count(lines, "[UI] Image downloaded", gallery, fullscreen), 6);
  EXPECT_EQ(PageBetween(lines, gallery, fullscreen), 1) << "the flick of the photos";
  EXPECT_EQ(Count(lines, "fullscreen ResetView", fullscreen, first), 4);
  const auto before = TreeIn(root / "before.txt"), full = TreeIn(root / "full.txt"), back = TreeIn(root / "back.txt"),
             back2 = TreeIn(root / "back2.txt");
  // The row of photos stands where it stood before, in the gallery's viewport.
  const float x = RowX(before);
  EXPECT_LT(x, -100) << "the row moved by a page";
  EXPECT_NEAR(RowX(back), x, 0.5f);
  EXPECT_NEAR(RowX(back2), x, 0.5f);
  EXPECT_NE(NodeOf(full, "FullscreenGallery").find("alpha=1"), std::string::npos) << NodeOf(full, "FullscreenGallery");
  EXPECT_NE(NodeOf(full, "FullscreenClose").find("alpha=1"), std::string::npos) << NodeOf(full, "FullscreenClose");
  EXPECT_EQ(NodeOf(back, "FullscreenGallery").find("alpha=1"), std::string::npos) << NodeOf(back, "FullscreenGallery");

  // The first variant has an interior: entering turns the camera in place with the panorama's
  // limits, leaving gives it the car's limits back.
  EXPECT_LT(LineOf(lines, "[STATE] variant 0", first), interior);
  EXPECT_LT(LineOf(lines, "[UI] gallery: 6 photos, an interior", first), interior);
  EXPECT_LT(LineOf(lines, "[UI] panorama shown: pano_", interior), out);
  EXPECT_LT(LineOf(lines, "[UI] panorama closed", out), enquiry);
  std::vector<e2e::CameraPose> poses;
  for (size_t from : {first, interior, out}) {
    const auto at = e2e::CameraPoses({lines.begin() + static_cast<long>(std::min(from, lines.size())),
                                      lines.begin() + static_cast<long>(std::min(enquiry, lines.size()))});
    ASSERT_FALSE(at.empty());
    poses.push_back(at.front());
  }
  ASSERT_EQ(poses.size(), 3u);
  EXPECT_TRUE(poses[1].nearest != poses[0].nearest || poses[1].farthest != poses[0].farthest)
      << "inside: limits " << poses[1].nearest << " to " << poses[1].farthest;
  EXPECT_FLOAT_EQ(poses[2].nearest, poses[0].nearest);
  EXPECT_FLOAT_EQ(poses[2].farthest, poses[0].farthest);

  // The enquiry tab: the car's summary and the form, opened on the car.
  const auto form = TreeIn(root / "enquiry.txt");
  EXPECT_NE(NodeOf(form, "ContactForm").find("alpha=1"), std::string::npos) << NodeOf(form, "ContactForm");
  EXPECT_EQ(NodeOf(form, "ContactForm").find("inactive"), std::string::npos);
  const size_t formAt = LineOf(form, "ContactForm");
  EXPECT_NE(TextOf(form, "CarName", formAt).find("BMW X5"), std::string::npos) << TextOf(form, "CarName", formAt);
  // The home tab names the variant.
  EXPECT_NE(TextOf(lines, "CarName").find("BMW X5"), std::string::npos) << TextOf(lines, "CarName");
}

}  // namespace
