// The car panel rendered offscreen against a devserver, in Czech and in English, in a portrait
// window of half the reference size: the home tab opened over the car that a link selected, the
// colour picker after its hue was dragged, the gallery with the car's photos and the 360-degree
// interior. Each picture is checked where its contents must be, the interface tree written beside
// it saying where that is.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/backend/desktop/Display.h"
#include "tests/e2e/render/Picture.h"
#include "tests/support/DemoContent.h"
#include "tests/support/DevServerProcess.h"

namespace {

namespace fs = std::filesystem;

constexpr int kW = 540, kH = 960;
constexpr float kCanvasScale = kW / 1080.0f;  // the interface's reference width is 1080

using renderpic::Load;
using renderpic::Picture;

struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // screen pixels from the bottom-left, x1 and y1 excluded
  bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// Where the first element named `name` of an interface tree stands on the screen (its canvas
// rectangle scaled to the window); empty when the tree does not hold it.
Box BoxOf(const fs::path& tree, const std::string& name) {
  std::ifstream in(tree);
  const std::regex re("^\\s*" + name + R"((?: \[[^\]]*\])? rect=\(([-\d.]+), ([-\d.]+), ([-\d.]+), ([-\d.]+)\))");
  std::smatch m;
  for (std::string l; std::getline(in, l);)
    if (std::regex_search(l, m, re)) {
      const float x = std::stof(m[1]), y = std::stof(m[2]), w = std::stof(m[3]), h = std::stof(m[4]);
      Box b{static_cast<int>(std::ceil(x * kCanvasScale)), static_cast<int>(std::ceil(y * kCanvasScale)),
            static_cast<int>((x + w) * kCanvasScale), static_cast<int>((y + h) * kCanvasScale)};
      b.x0 = std::max(b.x0, 0), b.y0 = std::max(b.y0, 0), b.x1 = std::min(b.x1, kW), b.y1 = std::min(b.y1, kH);
      return b;
    }
  return {};
}

// How many distinct coarse colours the box holds (a photo holds many, a plate one).
int Colours(const Picture& p, const Box& b) {
  std::vector<bool> seen(4096);
  int n = 0;
  for (int y = b.y0; y < b.y1; ++y)
    for (int x = b.x0; x < b.x1; ++x) {
      const unsigned char* c = p.At(x, y);
      const int key = (c[0] >> 4) << 8 | (c[1] >> 4) << 4 | (c[2] >> 4);
      if (!seen[static_cast<size_t>(key)]) seen[static_cast<size_t>(key)] = true, ++n;
    }
  return n;
}

// The hues (in sixths of the circle) of the saturated, bright pixels of the box.
std::vector<bool> Hues(const Picture& p, const Box& b) {
  std::vector<bool> hues(6);
  for (int y = b.y0; y < b.y1; ++y)
    for (int x = b.x0; x < b.x1; ++x) {
      const unsigned char* c = p.At(x, y);
      const float r = c[0] / 255.0f, g = c[1] / 255.0f, bl = c[2] / 255.0f;
      const float mx = std::max({r, g, bl}), mn = std::min({r, g, bl}), d = mx - mn;
      if (mx < 0.6f || d < 0.6f * mx) continue;
      float h = mx == r ? std::fmod((g - bl) / d + 6, 6.0f) : mx == g ? (bl - r) / d + 2 : (r - g) / d + 4;
      hues[static_cast<size_t>(std::clamp(static_cast<int>(h + 0.5f) % 6, 0, 5))] = true;
    }
  return hues;
}

// Pixels of the box that differ clearly between two pictures.
int Differing(const Picture& a, const Picture& b, const Box& box) {
  int n = 0;
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x) {
      const unsigned char *p = a.At(x, y), *q = b.At(x, y);
      n += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60;
    }
  return n;
}

struct Shots {
  fs::path dir;
  Picture home, picker, gallery, panorama;
};

class CarPanelRender : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!engine::desktop::Display::Ensure(true)) return;
    root = testsupport::RunFolder("car-panel-render");
    server = std::make_unique<testsupport::DevServerProcess>();
    if (server->Start(DEVSERVER_EXE, testsupport::DemoContent())) baseUrl = server->Base();
  }
  static void TearDownTestSuite() {
    server.reset();
    if (!keep && !std::getenv("VELLMORA_KEEP_RENDERS")) fs::remove_all(root);
  }

  // One run in the language of `lang` (a locale), its pictures read back.
  static bool Shoot(const std::string& lang, Shots& s) {
    s.dir = root / lang;
    fs::create_directories(s.dir / "home");
    testsupport::WriteRunSettings(s.dir, baseUrl, {{"queueSolveSpeed", 0.02}});
    auto shot = [&](const std::string& name) {
      return "screenshot " + (s.dir / (name + ".png")).string() + "\ndump-ui " + (s.dir / (name + ".txt")).string() +
             "\n";
    };
    // The link selects the BMW X5 whose stock record has an interior; the start control enters its
    // hall. The clock advances by a fixed step a frame, so slides and fades end on the waits.
    std::ofstream(s.dir / "script.txt") << "wait seen [TRANS] switching language\nwait 0.6\ntap " << kW / 2 << " "
                                        << kH * 3 / 10 << "\nwait log <b>SELECT</b>: car_bmw_x5\nwait 1\n"
                                        << "tap object Tab Home\nwait 2\n"
                                        << shot("home") << "drag object Hue 60 0 0.3\nwait 0.5\n"
                                        << shot("picker") << "tap object Tab Gallery\nwait 3\n"
                                        << shot("gallery") << "tap-ui Gallery/Full/Interior\nwait log [UI] panorama shown\n"
                                        << "wait 1\n"
                                        << shot("panorama") << "quit\n";
    const fs::path log = s.dir / "log.txt";
    const std::string cmd = "HOME='" + (s.dir / "home").string() + "' LANG=" + lang +
                            " VELLMORA_CREDENTIALS=file timeout 150 '" + VELLMORA_EXE +
                            "' --headless --render --frame-time 33.333 --width " + std::to_string(kW) + " --height " +
                            std::to_string(kH) + " --settings '" + (s.dir / "settings.json").string() +
                            "' --script '" + (s.dir / "script.txt").string() + "' --log-file '" + log.string() +
                            "' 'vellmoraapp://car?id=4817582' > /dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return false;
    return Load(s.dir / "home.png", s.home) && Load(s.dir / "picker.png", s.picker) &&
           Load(s.dir / "gallery.png", s.gallery) && Load(s.dir / "panorama.png", s.panorama);
  }

  static inline fs::path root;
  static inline std::string baseUrl;
  static inline std::unique_ptr<testsupport::DevServerProcess> server;
  static inline bool keep = false;
};

TEST_F(CarPanelRender, TheHomeTabPickerGalleryAndInteriorInCzechAndEnglish) {
  if (!engine::desktop::Display::Ensure(true)) GTEST_SKIP() << "no X display with GLX could be made";
  ASSERT_FALSE(baseUrl.empty()) << "the devserver did not start";
  const struct {
    const char* lang;
    const char* homeTitle;  // the home tab's title, as the tree has it
  } languages[] = {{"cs_CZ.UTF-8", "Přehled"}, {"en_US.UTF-8", "Overview"}};
  Shots shots[2];
  for (size_t i = 0; i < std::size(languages); ++i) {
    SCOPED_TRACE(languages[i].lang);
    Shots& s = shots[i];
    ASSERT_TRUE(Shoot(languages[i].lang, s)) << "see " << s.dir / "log.txt";
    ASSERT_EQ(s.home.w, kW);
    ASSERT_EQ(s.home.h, kH);
    {
      std::ifstream in(s.dir / "home.txt");
      const std::string tree((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_NE(tree.find(std::string("text=\"") + languages[i].homeTitle + "\""), std::string::npos);
    }

    // Home: the tab's panel with the variant's photo in its row, the car's name over it.
    const Box variants = BoxOf(s.dir / "home.txt", "Variants");
    ASSERT_FALSE(variants.empty());
    EXPECT_GT(Colours(s.home, variants), 12) << "the variant's photo; see " << s.dir;
    const Box name = BoxOf(s.dir / "home.txt", "CarName");
    ASSERT_FALSE(name.empty());
    EXPECT_GT(Colours(s.home, name), 3) << "the car's name; see " << s.dir;

    // The picker: its hue band runs round the circle; dragging the hue changed the preview.
    const Box hue = BoxOf(s.dir / "picker.txt", "Hue");
    ASSERT_FALSE(hue.empty());
    const auto hues = Hues(s.picker, hue);
    EXPECT_EQ(std::count(hues.begin(), hues.end(), true), 6) << "the hue band; see " << s.dir;
    const Box preview = BoxOf(s.dir / "picker.txt", "Preview");
    ASSERT_FALSE(preview.empty());
    EXPECT_GT(Differing(s.home, s.picker, preview), (preview.x1 - preview.x0) * (preview.y1 - preview.y0) / 2)
        << "the picked colour; see " << s.dir;

    // The gallery: a photo inside its page.
    const Box photos = BoxOf(s.dir / "gallery.txt", "Photos");
    ASSERT_FALSE(photos.empty());
    EXPECT_GT(Colours(s.gallery, photos), 12) << "the gallery's photos; see " << s.dir;

    // The interior: the panorama's picture fills the view around the close control.
    const Box view{0, kH / 10, kW, kH * 85 / 100};
    EXPECT_GT(Colours(s.panorama, view), 40) << "the panorama; see " << s.dir;
    EXPECT_GT(Differing(s.gallery, s.panorama, {kW / 2, kH / 10, kW, kH * 85 / 100}), kW / 2 * kH * 3 / 4 / 2)
        << "the hall gave way to the interior; see " << s.dir;
  }
  // The labels speak each language: the tab strip's titles differ between the two pictures.
  const Box strip = BoxOf(shots[0].dir / "home.txt", "TabButtons");
  ASSERT_FALSE(strip.empty());
  EXPECT_GT(Differing(shots[0].home, shots[1].home, strip), 50) << "see " << root;
  keep = HasFailure();
}

}  // namespace
