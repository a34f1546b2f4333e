// The guided tour shipped with the app, walked end to end against a devserver. The first walk
// renders offscreen at a small size and stops before the cache is cleared: each step's interface
// tree, the log and a few key pictures show what the visitor must see there; the enquiry arrives as
// a mail, the photo lands in the pictures folder, and the devserver's record holds each media item
// and bundle the visit needs, none of them downloaded twice. The second walk plays the whole tour
// from the cache the first one left: every media and bundle request is answered 304, and the
// settings empty the cache at the end. No walk logs an error or a step it could not do.
//
// The walks run on a fixed frame time at up to eight times real time, so the tour's minutes of
// showroom time pass as fast as the frames are made (and requests still have time to answer). Under the sanitizers the walks run without pictures
// (the software rasteriser would take most of the time there); the rest of the checks remain.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/DemoContent.h"
#include "tests/support/DevServerProcess.h"
#if VELLMORA_WALK_RENDERS
#include "platform/backend/desktop/Display.h"
#include "tests/e2e/render/Picture.h"
#endif

namespace {

namespace fs = std::filesystem;
using testsupport::Child;

#if VELLMORA_WALK_RENDERS && !defined(__SANITIZE_ADDRESS__)
constexpr bool kRender = true;
#else
constexpr bool kRender = false;
#endif
constexpr int kW = 270, kH = 480;
const std::string kClearing = "step open the settings and clear the cache";

std::string Read(const fs::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The first line of an interface tree naming the object (as "Name [" at any depth).
std::string Line(const std::string& dump, const std::string& name) {
  std::istringstream in(dump);
  std::string line;
  while (std::getline(in, line)) {
    const size_t at = line.find_first_not_of(' ');
    if (at != std::string::npos && line.compare(at, name.size() + 2, name + " [") == 0) return line;
  }
  return {};
}

float Alpha(const std::string& line) {
  const size_t at = line.find("alpha=");
  return at == std::string::npos ? -1 : std::stof(line.substr(at + 6));
}

// The shown name tags' texts (each tag is a canvas "Panel" of its own).
std::set<std::string> ShownTags(const std::string& dump) {
  std::set<std::string> tags;
  std::istringstream in(dump);
  std::string line;
  bool inTag = false;
  float tagAlpha = 0;
  const std::regex label("Label \\[Text\\].*alpha=([\\d.]+) text=\"([^\"]*)\"");
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] != ' ') inTag = line.rfind("Panel [Canvas]", 0) == 0;
    if (inTag && line.rfind("  Tag [", 0) == 0) tagAlpha = Alpha(line);
    std::smatch m;
    if (inTag && tagAlpha > 0.5f && std::regex_search(line, m, label) && std::stof(m[1]) > 0.5f) tags.insert(m[2]);
  }
  return tags;
}

// A request the devserver answered: its path, the media or bundle name it asked for, its status.
struct Request {
  std::string path, name;
  int status;
};

// curl asks the devserver for its record. Not with the preloads a sanitizer run gives this process:
// curl is not built with the sanitizer, and with them preloaded it hangs in its own start-up.
constexpr const char* kCurl = "env -u LD_PRELOAD curl -s ";

std::vector<Request> Requests(const std::string& base, const fs::path& into) {
  const std::string cmd = std::string(kCurl) + "-o '" + into.string() + "' '" + base + "_devserver/requests'";
  if (std::system(cmd.c_str()) != 0) return {};
  const auto all = nlohmann::json::parse(Read(into), nullptr, false);
  std::vector<Request> out;
  if (!all.is_array()) return out;
  for (const auto& r : all) {
    const std::string path = r.value("path", "");
    std::string name;
    if (path == "/api/cars/media") {
      const std::string q = r.value("query", "");
      const size_t at = q.find("name=");
      if (at != std::string::npos) name = q.substr(at + 5, q.find('&', at) - at - 5);
    } else if (path == "/api/assets/fetch" && r.contains("headers")) {
      name = r["headers"].value("Asset-name", "");
    }
    out.push_back({path, name, r.value("status", 0)});
  }
  return out;
}

bool Media(const Request& r) { return r.path == "/api/cars/media" || r.path == "/api/assets/fetch"; }

// Error lines, and the script's complaints about a step it could not do.
std::vector<std::string> Complaints(const std::string& log) {
  std::vector<std::string> bad;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line))
    if (line.find(" error ") != std::string::npos ||
        (line.find(" warning ") != std::string::npos && line.find("[Kyvo] script:") != std::string::npos))
      bad.push_back(line);
  return bad;
}

class MissionWalk : public ::testing::Test {
 protected:
  void SetUp() override {
#if VELLMORA_WALK_RENDERS
    if (kRender && !engine::desktop::Display::Ensure(true)) GTEST_SKIP() << "no X display with GLX could be made";
#endif
    dir_ = testsupport::RunFolder("mission-walk");
    fs::create_directories(dir_ / "home");
    setenv("VELLMORA_LOG_CONSOLE", "0", 1);  // the server's log lines stay out of the test's output
    const bool started =
        server_.Start(DEVSERVER_EXE, testsupport::DemoContent(), {"--mail", (dir_ / "mail").string()});
    unsetenv("VELLMORA_LOG_CONSOLE");
    ASSERT_TRUE(started);
    base_ = server_.Base();
    settings_ = testsupport::WriteRunSettings(dir_, base_);
    // The first walk's tour: the shipped one up to clearing the cache.
    const std::string tour = Read(fs::path(VELLMORA_SOURCE_DIR) / "app/tour/tour.txt");
    const size_t clearing = tour.find(kClearing);
    ASSERT_NE(clearing, std::string::npos) << "the tour ends by clearing the cache";
    std::ofstream(dir_ / "first-tour.txt") << tour.substr(0, clearing) << "step the tour is over\nquit\n";
  }
  void TearDown() override {
    server_.Stop();
    if (HasFailure()) std::fprintf(stderr, "pictures, trees and logs kept in %s\n", dir_.c_str());
    else fs::remove_all(dir_);
  }

  // Plays a tour; the lines it printed. Its pictures and trees go to dir_/name, its log to name.log.
  std::vector<std::string> Walk(const std::string& name, const fs::path& tour, bool render) {
    std::vector<std::string> args = {VELLMORA_EXE, "--headless", "--frame-time", "50", "--speed", "8",
                                     "--quit-after", "400", "--settings", settings_.string(),
                                     "--script", tour.string(), "--output-dir", (dir_ / name).string(),
                                     "--log-file", (dir_ / (name + ".log")).string()};
    if (render)
      for (const std::string& a : {std::string("--render"), std::string("--width"), std::to_string(kW),
                                   std::string("--height"), std::to_string(kH)})
        args.push_back(a);
    setenv("VELLMORA_CREDENTIALS", "file", 1);
    setenv("VELLMORA_LOG_CONSOLE", "0", 1);
    // A home of its own: the saved photo goes to its pictures folder.
    const char* home = std::getenv("HOME");
    const std::string savedHome = home ? home : "";
    setenv("HOME", (dir_ / "home").c_str(), 1);
    Child app(args, STDOUT_FILENO);
    if (home) setenv("HOME", savedHome.c_str(), 1);
    unsetenv("VELLMORA_LOG_CONSOLE");
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(app.ReadUntil(": the tour is over", 400)) << name << " did not reach the tour's end";
    EXPECT_EQ(app.Kill(SIGTERM), 0) << name;
    std::printf("%s walk: %.1f s\n", name.c_str(),
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    return app.Lines();
  }

  fs::path dir_, settings_;
  std::string base_;
  testsupport::DevServerProcess server_;
};

TEST_F(MissionWalk, EachStepShowsWhatTheVisitorMustSeeAndASecondWalkRevalidatesEveryMediaItem) {
  const std::vector<std::string> printed = Walk("first", dir_ / "first-tour.txt", kRender);
  const fs::path out = dir_ / "first";
  int steps = 0, pictures = 0;
  for (const auto& l : printed) {
    steps += l.rfind("step ", 0) == 0;
    pictures += l.rfind("  picture: ", 0) == 0 && fs::exists(l.substr(11));
  }
  EXPECT_EQ(steps, 20) << "a line per step";
  EXPECT_EQ(pictures, kRender ? 19 : 0) << "each picture written and its path printed";
  const std::string log = Read(dir_ / "first.log");
  for (const auto& l : Complaints(log)) ADD_FAILURE() << l;
  // True when `text` is logged after the line of step `step` begins (and before the next step's).
  auto during = [&](int step, const std::string& text) {
    const size_t at = log.find("[Kyvo] step " + std::to_string(step) + ": ");
    if (at == std::string::npos) return false;
    const size_t next = log.find("[Kyvo] step " + std::to_string(step + 1) + ": ", at);
    const size_t found = log.find(text, at);
    return found != std::string::npos && found < next;
  };
  auto tree = [&](const std::string& file) { return Read(out / file); };

  // 1-3: the hall stands with its cars tagged, the start screen, the loading screen and the
  // start-up cover gone; in the city hall only its own cars are tagged.
  const std::string hall = tree("01-hall.txt");
  for (const char* cover : {"StartScreen", "LoadingScreen", "AutStopper"})
    EXPECT_EQ(Alpha(Line(hall, cover)), 0) << Line(hall, cover);
  EXPECT_TRUE(ShownTags(hall).count("Škoda Octavia")) << hall;
  const std::set<std::string> cityCars = {"Škoda Fabia", "Toyota Corolla", "Hyundai Tucson", "Volkswagen Passat"};
  const std::set<std::string> cityTags = ShownTags(tree("03-city-hall.txt"));
  EXPECT_TRUE(cityTags.count("Toyota Corolla"));
  for (const auto& t : cityTags) EXPECT_TRUE(cityCars.count(t)) << t << " is not a car of the city hall";

  // 4-7: the placeholder's car came down and is selected (its tag hidden, the navigation bar out);
  // the tabs open one at a time; the full-screen gallery opens over everything and closes again.
  EXPECT_TRUE(during(4, "[STATE] <b>SELECT</b>: car_toyota_corolla"));
  const std::string picked = tree("04-placeholder-car.txt");
  EXPECT_FALSE(ShownTags(picked).count("Toyota Corolla")) << "the selected car's tag is hidden";
  EXPECT_GT(Alpha(Line(picked, "Navbar")), 0.99f) << Line(picked, "Navbar");
  EXPECT_GT(Alpha(Line(tree("05-description.txt"), "Description")), 0.99f);
  const std::string gallery = tree("06-gallery.txt");
  EXPECT_GT(Alpha(Line(gallery, "Gallery")), 0.99f) << Line(gallery, "Gallery");
  EXPECT_EQ(Alpha(Line(gallery, "Description")), 0) << Line(gallery, "Description");
  EXPECT_GT(Alpha(Line(tree("07-fullscreen-gallery.txt"), "FullscreenGallery")), 0.99f);
  EXPECT_EQ(Alpha(Line(tree("08-repainted.txt"), "FullscreenGallery")), 0) << "its close control was reachable";

  // 8-9: an order colour, then the picker's own colour, repaint the car.
  EXPECT_TRUE(during(8, "[CFG] Paintjob: "));
  EXPECT_TRUE(during(9, "[CFG] Paintjob: Custom"));

  // 10: the enquiry reaches the dealer as a mail with what the visitor wrote.
  EXPECT_TRUE(during(10, "[UI] enquiry sent"));
  std::string mail;
  if (fs::exists(dir_ / "mail"))
    for (const auto& e : fs::directory_iterator(dir_ / "mail")) mail += Read(e.path());
  EXPECT_NE(mail.find("Reply-To: jana.novakova@example.com"), std::string::npos) << mail;
  EXPECT_NE(mail.find("test drive on Saturday"), std::string::npos) << mail;

  // 11-13: the car list shows the stock's cards; the photo is saved into the pictures folder; the
  // interior is shown with its way out.
  const std::string list = tree("11-car-list.txt");
  EXPECT_GT(Alpha(Line(list, "AvailableCars")), 0.99f) << Line(list, "AvailableCars");
  EXPECT_NE(list.find("text=\"Toyota Corolla"), std::string::npos);
  EXPECT_TRUE(during(12, "[UI] picture saved: " + (dir_ / "home").string()));
  EXPECT_GT(Alpha(Line(tree("13-interior.txt"), "InteriorControls")), 0.99f);

  // 14: the link leads from the interior into the main hall with its car selected; the interior's
  // way out went with the interior.
  EXPECT_TRUE(during(14, "[CONTENT] entering showroom showroom_main"));
  EXPECT_TRUE(during(14, "[STATE] <b>SELECT</b>: car_skoda_octavia"));
  const std::string linked = tree("14-deep-link.txt");
  EXPECT_FALSE(ShownTags(linked).count("Škoda Octavia"));
  EXPECT_EQ(Alpha(Line(linked, "InteriorControls")), 0) << Line(linked, "InteriorControls");

  // 15-17: the teleport leads into the configurator; its controls change the car; the configured
  // car is placed in the room through AR, and AR is left again.
  EXPECT_TRUE(during(15, "[ASP] map entered"));
  EXPECT_NE(Line(tree("15-configurator.txt"), "ASP Sidepanel"), "");
  EXPECT_TRUE(during(16, "[ASP] wheels: set 1 of 3"));
  EXPECT_TRUE(during(16, "[ASP] ride height -0.0"));
  EXPECT_TRUE(during(16, "[ASP] window alpha 0.9"));
  EXPECT_TRUE(during(17, "[AR] surface found"));
  EXPECT_TRUE(during(17, "[AR] placed at ("));
  EXPECT_TRUE(during(17, "[AR] left"));

  // 18-19: the VIP room's gate asks for the code, the right one opens the room, and the showcase
  // clip plays to its end.
  EXPECT_GT(Alpha(Line(tree("18-vip-gate.txt"), "Passcode")), 0.99f);
  EXPECT_TRUE(during(19, "[UI] value: 200"));
  EXPECT_TRUE(during(19, "[ASP] hudtype: VIP"));
  EXPECT_TRUE(during(19, "[Kyvo] [VIPManager] playing"));
  EXPECT_TRUE(during(19, "[CONTENT] entering showroom showroom_city")) << "and the room is left after the clip";

#if VELLMORA_WALK_RENDERS
  if (kRender) {
    using renderpic::Picture;
    // Pixel checks at the pictures where the frame itself is the point.
    auto load = [&](const char* file) {
      Picture p;
      EXPECT_TRUE(renderpic::Load(out / file, p)) << file;
      EXPECT_EQ(p.w, kW) << file;
      EXPECT_EQ(p.h, kH) << file;
      return p;
    };
    // Mean absolute difference per channel between two pictures of one size.
    auto difference = [](const Picture& a, const Picture& b) {
      if (a.rgb.size() != b.rgb.size() || a.rgb.empty()) return 0.0;
      double sum = 0;
      for (size_t i = 0; i < a.rgb.size(); ++i) sum += std::abs(static_cast<int>(a.rgb[i]) - static_cast<int>(b.rgb[i]));
      return sum / static_cast<double>(a.rgb.size());
    };
    // Share of pixels in the rectangle (shares of the picture, from the bottom-left) close to a colour.
    auto share = [](const Picture& p, float x0, float y0, float x1, float y1, auto&& is) {
      long n = 0, all = 0;
      for (int y = static_cast<int>(y0 * p.h); y < static_cast<int>(y1 * p.h); ++y)
        for (int x = static_cast<int>(x0 * p.w); x < static_cast<int>(x1 * p.w); ++x, ++all) n += is(p.At(x, y));
      return all ? static_cast<double>(n) / static_cast<double>(all) : 0.0;
    };
    const Picture hallPic = load("01-hall.png"), orbitPic = load("02-orbit.png");
    EXPECT_GT(difference(hallPic, orbitPic), 10) << "the orbit moved the camera";
    // The picker's colour (a green) replaces the order colour on the car beside the panel.
    const Picture ordered = load("08-repainted.png"), own = load("09-own-colour.png");
    EXPECT_GT(difference(ordered, own), 2) << "the car took the picker's colour";
    // The configured car (another colour, tinted windows, lower) in the side view.
    const Picture entered = load("15-configurator.png"), configured = load("16-configured.png");
    EXPECT_GT(difference(entered, configured), 10);
    // AR: the room the device's camera sees replaces the configurator's room.
    EXPECT_GT(difference(configured, load("17-ar.png")), 10);
    // The clip plays on the video wall: bright, saturated colours in the middle of the screen (how
    // much of it depends on the clip's frame).
    const Picture clip = load("19-vip-clip.png");
    EXPECT_GT(share(clip, 0.05f, 0.25f, 0.95f, 0.75f,
                    [](const unsigned char* c) {
                      const int mx = std::max({c[0], c[1], c[2]}), mn = std::min({c[0], c[1], c[2]});
                      return mx > 90 && mx - mn > mx / 3;
                    }),
              0.1)
        << "the clip on the wall";
  }
#endif

  // Every media item and bundle the visit needs came down, and none of them twice.
  const std::vector<Request> first = Requests(base_, dir_ / "requests-first.json");
  std::map<std::string, int> downloads;
  std::set<std::string> asked;
  for (const auto& r : first) {
    asked.insert(r.path);
    if (!Media(r)) continue;
    EXPECT_TRUE(r.status == 200 || r.status == 304) << r.path << " " << r.name << " -> " << r.status;
    if (r.status == 200) ++downloads[r.path + " " + r.name];
  }
  for (const auto& [what, times] : downloads) EXPECT_EQ(times, 1) << what << " downloaded " << times << " times";
  for (const char* needed :
       {"/api/cars/media carData", "/api/cars/media translation_manifest", "/api/cars/media vip_showcase",
        "/api/assets/fetch env_hall_large", "/api/assets/fetch env_hall_small", "/api/assets/fetch env_asp",
        "/api/assets/fetch env_vip", "/api/assets/fetch car_toyota_corolla", "/api/assets/fetch car_skoda_octavia"})
    EXPECT_TRUE(downloads.count(needed)) << needed;
  for (const char* needed : {"/api/session/cookie", "/api/showrooms/get", "/api/cars/cardata/bind-data",
                             "/api/passcode/validate", "/api/company/send-mail"})
    EXPECT_TRUE(asked.count(needed)) << needed;

  // The second walk, the whole tour from the cache the first one left: every media and bundle
  // request is answered from the cache, and the settings empty it at the end.
  ASSERT_EQ(std::system((std::string(kCurl) + "-X DELETE -o /dev/null '" + base_ + "_devserver/requests'").c_str()), 0);
  const std::vector<std::string> again =
      Walk("second", fs::path(VELLMORA_SOURCE_DIR) / "app/tour/tour.txt", false);
  for (const auto& l : Complaints(Read(dir_ / "second.log"))) ADD_FAILURE() << "second walk: " << l;
  EXPECT_NE(Line(Read(dir_ / "second" / "20-settings.txt"), "CacheSize").find("text=\"0 MB\""), std::string::npos)
      << Line(Read(dir_ / "second" / "20-settings.txt"), "CacheSize");
  const std::vector<Request> second = Requests(base_, dir_ / "requests-second.json");
  int revalidated = 0;
  for (const auto& r : second)
    if (Media(r)) {
      EXPECT_EQ(r.status, 304) << "second walk: " << r.path << " " << r.name;
      ++revalidated;
    }
  EXPECT_GE(revalidated, static_cast<int>(downloads.size())) << "the second walk asks for every item again";
}

}  // namespace
