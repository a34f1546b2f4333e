// The application rendering the demo hall offscreen against a devserver: a link to a car brings the
// visitor into the hall and the last frame is written with the interface tree beside it. The
// picture must show the hall, its placeholders and a painted car, each car with its name tag where
// the tree says the tag is, and the selected car's tag hidden.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend/desktop/Display.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DemoContent.h"
#include "tests/support/DevServerProcess.h"
#include "tests/e2e/render/Picture.h"

namespace {

namespace fs = std::filesystem;

constexpr int kW = 960, kH = 540;

using renderpic::Load;
using renderpic::Picture;

// A shown name tag as the interface tree lists it: its panel rectangle (pixels, from the
// bottom-left corner), opacity and text.
struct Tag {
  float x, y, w, h, alpha;
  std::string name;
  bool OnScreen() const { return x >= 0 && y >= 0 && x + w <= kW && y + h <= kH && w > 60; }
};

std::vector<Tag> TagsOf(const std::string& dump) {
  std::vector<Tag> tags;
  const std::regex panel(
      R"(^  Tag \[CanvasGroup\] rect=\(([-\d.]+), ([-\d.]+), ([-\d.]+), ([-\d.]+)\) alpha=([\d.]+))");
  const std::regex label("Label \\[Text\\].*text=\"([^\"]*)\"");
  std::istringstream in(dump);
  std::string line;
  bool inTags = false;
  while (std::getline(in, line)) {
    if (line.rfind("Panel [Canvas]", 0) == 0) inTags = true;
    else if (!line.empty() && line[0] != ' ') inTags = false;
    std::smatch m;
    if (inTags && std::regex_search(line, m, panel)) {
      tags.push_back({std::stof(m[1]), std::stof(m[2]), std::stof(m[3]), std::stof(m[4]), std::stof(m[5]), ""});
    } else if (inTags && !tags.empty() && tags.back().name.empty() && line.find("inactive") == std::string::npos &&
               std::regex_search(line, m, label)) {
      tags.back().name = m[1];
    }
  }
  return tags;
}

// The room: its floor fills the bottom rows in plain greys (right of where the navigation bar's tab
// strip peeks in while a car is selected), and the cyan light strips of the hall glow somewhere in the
// picture (the lamps over the stands wash out the rims they light).
void ExpectHall(const Picture& pic) {
  int floorGrey = 0, floorTotal = 0, strips = 0;
  for (int y = 0; y < pic.h; ++y)
    for (int x = 0; x < pic.w; ++x) {
      const auto [hue, sat, value, luma] = renderpic::ShadeOf(pic.At(x, y));
      if (y < 20 && x >= pic.w / 2) {
        ++floorTotal;
        floorGrey += sat < 0.2f && luma > 0.25f && luma < 0.95f;
      }
      strips += hue > 175 && hue < 215 && sat > 0.3f && luma > 0.45f;
    }
  EXPECT_GT(floorGrey, floorTotal * 7 / 10) << "the hall's floor";
  EXPECT_GT(strips, 100) << "the hall's light strips";
}

// Nothing drawn at all: every sampled pixel black.
bool Black(const Picture& pic) {
  for (int y = 0; y < pic.h; y += pic.h / 18 + 1)
    for (int x = 0; x < pic.w; x += pic.w / 32 + 1) {
      const unsigned char* p = pic.At(x, y);
      if (p[0] > 8 || p[1] > 8 || p[2] > 8) return false;
    }
  return true;
}

std::string Read(const fs::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class HallRender : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!engine::desktop::Display::Ensure(true)) GTEST_SKIP() << "no X display with GLX could be made";
    content_ = testsupport::DemoContent();
    dir_ = fs::temp_directory_path() / ("vellmora_hall_render_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    server_.Stop();
    if (!HasFailure()) fs::remove_all(dir_);
  }

  // Starts the devserver on a free port; its base address.
  std::string StartServer() { return server_.Start(DEVSERVER_EXE, content_) ? server_.Base() : std::string(); }

  std::string WriteSettings(const std::string& base) {
    return testsupport::WriteRunSettings(dir_, base, {{"queueSolveSpeed", 0.05}}).string();
  }

  // A stock car of the model group with that name.
  std::string StockIdOf(const std::string& group) const {
    const auto stock = nlohmann::json::parse(Read(content_ / "media" / "carData"), nullptr, false);
    if (stock.is_discarded()) return {};
    for (const auto& g : stock["Car_Group_Data"])
      if (g.value("fullName", "") == group && !g["Car_Data"].empty()) return g["Car_Data"][0].value("car_id", "");
    return {};
  }

  fs::path content_, dir_;
  testsupport::DevServerProcess server_;
};

TEST_F(HallRender, TheDemoHallShowsItsRoomPlaceholdersAndAPaintedCarEachWithItsTag) {
  const std::string base = StartServer();
  ASSERT_FALSE(base.empty()) << "the devserver did not start";
  WriteSettings(base);
  // The visitor arrives by a link to a car of the hall: the start control enters the hall and the
  // car is selected. The picture is taken once the camera has flown to it, before it starts to
  // drift on its own.
  std::ofstream(dir_ / "script.txt")
      << "wait seen [TRANS] switching language\nwait 0.6\ntap 480 162\nwait log <b>SELECT</b>\nwait 2\nquit\n";
  const std::string selected = "Škoda Kodiaq";
  const std::string link = "vellmoraapp://car?id=" + StockIdOf(selected);
  ASSERT_NE(link.back(), '=') << "the stock holds no " << selected;
  const fs::path shot = dir_ / "hall.png", log = dir_ / "log.txt", dump = dir_ / "ui.txt";
  const std::string cmd = std::string("VELLMORA_CREDENTIALS=file timeout 120 '") + VELLMORA_EXE +
                          "' --headless --render --width " + std::to_string(kW) + " --height " + std::to_string(kH) +
                          " --settings '" + (dir_ / "settings.json").string() + "' --script '" +
                          (dir_ / "script.txt").string() + "' --screenshot '" + shot.string() + "' --log-file '" +
                          log.string() + "' --dump-ui '" + link + "' > '" + dump.string() + "' 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << log;
  ASSERT_NE(Read(log).find("OnMapEnter"), std::string::npos) << "the hall never stood; see " << log;

  Picture pic;
  ASSERT_TRUE(Load(shot, pic));
  ASSERT_EQ(pic.w, kW);
  ASSERT_EQ(pic.h, kH);

  // Which tags name real cars and which placeholders: the hall's manifest says.
  std::map<std::string, bool> immediate;
  const auto manifest = nlohmann::json::parse(Read(content_ / "showrooms" / "showroom_main.json"));
  for (const auto& o : manifest["Objects"])
    for (const auto& c : o["Components"])
      if (c.contains("HumanName")) immediate[c["HumanName"].get<std::string>()] = c["DownloadImidiate"].get<bool>();
  ExpectHall(pic);

  const std::vector<Tag> tags = TagsOf(Read(dump));
  // The selected car's tag is hidden (a transparent tag is not drawn, and not listed either).
  for (const Tag& t : tags) EXPECT_FALSE(t.name == selected && t.alpha > 0) << "the selected car's tag";
  int plates = 0, placeholders = 0, paintedCars = 0;
  // A nearer tag (a larger one) draws over a farther one.
  auto covered = [&](const Tag& t) {
    for (const Tag& o : tags)
      if (&o != &t && o.alpha > 0 && o.w > t.w && o.x < t.x + t.w && t.x < o.x + o.w && o.y < t.y + t.h &&
          t.y < o.y + o.h)
        return true;
    return false;
  };
  for (const Tag& t : tags) {
    // Tags in full view, not drawn over.
    if (!t.OnScreen() || t.alpha < 0.5f || !immediate.count(t.name) || t.name == selected || covered(t)) continue;
    // The car's plate: dark above its gold bottom strip, sampled left of the text.
    const int px0 = static_cast<int>(t.x + 3), pyTop = static_cast<int>(t.y + t.h - 3);
    const unsigned char* plate = pic.At(px0, pyTop);
    const unsigned char* strip = pic.At(static_cast<int>(t.x + t.w / 2), static_cast<int>(t.y + 1));
    const bool plateDrawn = plate[0] < 50 && plate[1] < 50 && plate[2] < 60;
    const bool stripDrawn = strip[0] > 150 && strip[0] > strip[2] + 60;
    EXPECT_TRUE(plateDrawn && stripDrawn) << t.name << " at " << t.x << "," << t.y;
    plates += plateDrawn && stripDrawn;
    // What stands below the tag: a car's paint (saturated, away from the hall's cyan), or a
    // placeholder's draped curtain (folds: light and shade).
    const int x0 = std::max(0, static_cast<int>(t.x)), x1 = std::min(kW, static_cast<int>(t.x + t.w));
    const int y1 = std::max(0, static_cast<int>(t.y) - 2), y0 = std::max(0, y1 - static_cast<int>(t.w * 1.8f));
    int paint = 0, count = 0;
    double sum = 0, sum2 = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const auto [hue, sat, value, luma] = renderpic::ShadeOf(pic.At(x, y));
        paint += sat > 0.4f && luma > 0.12f && !(hue > 170 && hue < 220);
        sum += luma;
        sum2 += luma * luma;
        ++count;
      }
    const double spread = count ? std::sqrt(std::max(0.0, sum2 / count - (sum / count) * (sum / count))) : 0;
    if (immediate[t.name]) paintedCars += paint > count / 20;
    else placeholders += spread > 0.05;
  }
  EXPECT_GE(plates, 2) << "name tags on screen";
  EXPECT_GE(paintedCars, 1) << "a painted car below its tag";
  EXPECT_GE(placeholders, 1) << "a placeholder below its tag";
  if (HasFailure()) ADD_FAILURE() << "picture and tree kept in " << dir_;
}

// The window from its first frame until the hall stands: the screen is never left black (nothing
// drawn) for longer than a fade, and the hall is what the window shows at the end.
TEST_F(HallRender, AWindowReachesTheHallWithoutStayingBlack) {
  const std::string base = StartServer();
  ASSERT_FALSE(base.empty()) << "the devserver did not start";
  const std::string settings = WriteSettings(base);
  std::ofstream script(dir_ / "script.txt");
  // A picture every fifth of a second or so (taking one costs a little time too), until well after
  // the hall stands.
  // The start control is tapped once the language is in (the first pictures are taken meanwhile).
  for (int i = 0; i < 60; ++i) {
    if (i == 10) script << "wait seen [TRANS] switching language\nwait 0.6\ntap 480 162\n";
    script << "screenshot " << (dir_ / ("frame_" + std::to_string(i) + ".png")).string() << "\nwait 0.2\n";
  }
  script << "quit\n";
  script.close();
  const std::string link = "vellmoraapp://car?id=" + StockIdOf("Škoda Kodiaq");
  const fs::path log = dir_ / "log.txt";
  const std::string cmd = std::string("VELLMORA_CREDENTIALS=file timeout 120 '") + VELLMORA_EXE + "' --width " +
                          std::to_string(kW) + " --height " + std::to_string(kH) + " --settings '" + settings +
                          "' --script '" + (dir_ / "script.txt").string() + "' --log-file '" + log.string() + "' '" +
                          link + "' > /dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << log;
  const std::string text = Read(log);
  ASSERT_NE(text.find("OnMapEnter"), std::string::npos) << "the hall never stood; see " << log;

  // Frames in the order they were taken, with the time each was written.
  std::vector<std::pair<fs::file_time_type, fs::path>> frames;
  for (const auto& e : fs::directory_iterator(dir_))
    if (e.path().filename().string().rfind("frame_", 0) == 0) frames.emplace_back(e.last_write_time(), e.path());
  std::sort(frames.begin(), frames.end());
  ASSERT_GT(frames.size(), 5u);
  double longestBlack = 0;
  std::optional<fs::file_time_type> blackSince;
  Picture pic;
  for (const auto& [when, path] : frames) {
    ASSERT_TRUE(Load(path, pic)) << path;
    if (Black(pic)) {
      if (!blackSince) blackSince = when;
      longestBlack = std::max(longestBlack, std::chrono::duration<double>(when - *blackSince).count());
    } else {
      blackSince.reset();
    }
  }
  EXPECT_LE(longestBlack, 0.5) << "seconds of a black window";
  ExpectHall(pic);
  if (HasFailure()) ADD_FAILURE() << "frames and log kept in " << dir_;
}

}  // namespace
