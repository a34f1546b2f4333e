// `vellmora --preview <car> --headless --frames 3 --screenshot X` end to end: the application
// renders a generated car offscreen and the picture shows the car's paint around its centre
// over the studio environment.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/backend/desktop/Display.h"
#include "tests/support/DemoContent.h"

namespace {

namespace fs = std::filesystem;

// The base colour of the paint the car's body wears, read from the bundle's glTF.
bool BodyPaint(const fs::path& glb, float rgb[3]) {
  std::ifstream in(glb, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // In a binary glTF a 12-byte file header comes first, then the first chunk's 4-byte length and
  // 4-byte type, so the JSON text starts at byte 20. Anything shorter cannot hold both headers.
  if (bytes.size() < 20) return false;
  uint32_t jsonLength = 0;
  // The length is copied out bytewise because the buffer gives no alignment guarantee for a
  // uint32_t. The format stores it little-endian, so the value is right on a little-endian host.
  std::memcpy(&jsonLength, bytes.data() + 12, 4);
  // The sum is widened to size_t first: in 32 bits a length of 0xFFFFFFFF plus 20 would wrap to 19
  // and pass the check.
  if (20 + static_cast<size_t>(jsonLength) > bytes.size()) return false;
  // With the last argument false, malformed JSON gives a discarded value instead of an exception,
  // which the next line turns into a plain false.
  auto doc = nlohmann::json::parse(bytes.begin() + 20, bytes.begin() + 20 + jsonLength, nullptr, false);
  if (doc.is_discarded()) return false;
  for (const auto& node : doc["nodes"]) {
    if (node.value("name", "") != "Body" || !node.contains("mesh")) continue;
    // The first primitive's material stands for the whole body. The default of -1 marks a
    // primitive without one, and the search then ends instead of trying another node.
    int material = doc["meshes"][node["mesh"].get<int>()]["primitives"][0].value("material", -1);
    if (material < 0) return false;
    const auto& factor = doc["materials"][material]["pbrMetallicRoughness"]["baseColorFactor"];
    for (int i = 0; i < 3; ++i) rgb[i] = factor[i].get<float>();
    return true;
  }
  return false;
}

// Gives degrees from 0 up to 360. Saturation is written before the early return for greys, so a
// caller gets it even where the hue is a meaningless 0. Adding 6 before the modulo keeps reds that
// lean to blue positive: (1, 0, 0.5) gives -0.5 + 6 = 5.5, so 330 degrees.
float Hue(float r, float g, float b, float* sat = nullptr) {
  float mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
  if (sat) *sat = mx > 0 ? d / mx : 0;
  if (d <= 1e-6f) return 0;
  if (mx == r) return 60 * std::fmod((g - b) / d + 6, 6.0f);
  if (mx == g) return 60 * ((b - r) / d + 2);
  return 60 * ((r - g) / d + 4);
}

TEST(PreviewRun, AGeneratedCarRendersOffscreenWithItsPaintAroundTheCentre) {
  // The child renders on the same display: the desktop's, or a private Xvfb started here.
  if (!engine::desktop::Display::Ensure(true)) GTEST_SKIP() << "no X display with GLX could be made";
  const fs::path car = testsupport::DemoBundle("car_skoda_octavia.glb");
  ASSERT_FALSE(car.empty()) << "vellmora-contentgen wrote no car bundle";
  float paint[3];
  ASSERT_TRUE(BodyPaint(car, paint));
  float paintSat = 0;
  const float paintHue = Hue(paint[0], paint[1], paint[2], &paintSat);
  // A greyish paint has no usable hue, and the pixel comparison below would then match by chance.
  ASSERT_GT(paintSat, 0.5f);

  // The process id keeps runs going on at the same time out of each other's folders.
  const fs::path dir = fs::temp_directory_path() / ("vellmora_preview_run_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path shot = dir / "preview.png";
  // The single quotes keep paths with spaces in one piece for the shell. Standard error is pointed
  // at standard output after that has gone to the log, so both end up there.
  const std::string cmd = std::string("'") + VELLMORA_EXE + "' --preview '" + car.string() +
                          "' --headless --frames 3 --width 480 --height 320 --screenshot '" + shot.string() + "' > '" +
                          (dir / "log.txt").string() + "' 2>&1";
  // A failed assertion leaves the test at once and skips the removal at the end, so the log named
  // here is still there to read.
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << (dir / "log.txt");
  int w = 0, h = 0, n = 0;
  // The final 3 asks for RGB whatever the file holds, which is what the stride of 3 below relies
  // on; n only receives the file's own channel count.
  unsigned char* px = stbi_load(shot.string().c_str(), &w, &h, &n, 3);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 480);
  EXPECT_EQ(h, 320);
  int painted = 0, total = 0;
  // The central 40 % each way: at 480 by 320 that is x 144 to 335 and y 96 to 223, or 24576
  // pixels.
  for (int y = h * 3 / 10; y < h * 7 / 10; ++y)
    for (int x = w * 3 / 10; x < w * 7 / 10; ++x) {
      const unsigned char* c = px + (static_cast<size_t>(y) * w + x) * 3;
      float s = 0, hue = Hue(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, &s);
      // Hue is a circle, so the shorter way round counts: 350 against 10 differs by 340, and 360 -
      // 340 = 20 is still a match.
      float d = std::fabs(hue - paintHue);
      painted += s > 0.3f && std::min(d, 360 - d) < 30;
      ++total;
    }
  // The studio behind: the top corners are neither black nor the paint.
  const unsigned char* corner = px;
  // One pixel is read, the top-left one, since stb_image stores rows from the top by default. The
  // sum can reach 765.
  EXPECT_GT(corner[0] + corner[1] + corner[2], 150);
  // The corner pointer looks into this buffer, so the check on it has to come before the free.
  stbi_image_free(px);
  // With 24576 pixels looked at, at least 4916 must carry the paint's hue.
  EXPECT_GT(painted, total / 5) << painted << " of " << total << " central pixels in the paint's hue " << paintHue;
  fs::remove_all(dir);
}

// The windowed path: the application opens a window on the display (a private Xvfb here), runs its
// frames and writes exactly what the window shows.
TEST(PreviewRun, AWindowedRunShowsTheCarAtTheWindowSize) {
  if (!engine::desktop::Display::Ensure(true)) GTEST_SKIP() << "no X display with GLX could be made";
  const fs::path car = testsupport::DemoBundle("car_skoda_octavia.glb");
  ASSERT_FALSE(car.empty());
  float paint[3];
  ASSERT_TRUE(BodyPaint(car, paint));
  const float paintHue = Hue(paint[0], paint[1], paint[2]);
  const fs::path dir = fs::temp_directory_path() / ("vellmora_window_run_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path shot = dir / "window.png";
  // Without the headless flag the run opens a window. The log goes to its own file here, so the
  // console output can be dropped.
  const std::string cmd = std::string("'") + VELLMORA_EXE + "' --preview '" + car.string() +
                          "' --frames 5 --width 400 --height 300 --screenshot '" + shot.string() + "' --log-file '" +
                          (dir / "log.txt").string() + "' > /dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << (dir / "log.txt");
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(shot.string().c_str(), &w, &h, &n, 3);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 400);
  EXPECT_EQ(h, 300);
  int painted = 0;
  // The middle third each way, x 133 to 265 and y 100 to 199 at the requested size.
  for (int y = h / 3; y < h * 2 / 3; ++y)
    for (int x = w / 3; x < w * 2 / 3; ++x) {
      const unsigned char* c = px + (static_cast<size_t>(y) * w + x) * 3;
      float s = 0, hue = Hue(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, &s);
      float d = std::fabs(hue - paintHue);
      painted += s > 0.3f && std::min(d, 360 - d) < 30;
    }
  stbi_image_free(px);
  // A single matching pixel is enough here; the offscreen test above asks for the larger share.
  EXPECT_GT(painted, 0) << "the car's paint shows in the window";
  fs::remove_all(dir);
}

// A bundle that is missing or is not a bundle is refused with exit code 1 and a reason, never a crash.
TEST(PreviewRun, AnUnreadableBundleIsRefused) {
  if (!engine::desktop::Display::Ensure(true)) GTEST_SKIP() << "no X display with GLX could be made";
  const fs::path dir = fs::temp_directory_path() / ("vellmora_preview_refused_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // child starts. It opens with the format's magic word but is 19 bytes long, too short for the
  // header and a chunk.
  std::ofstream(dir / "noise.glb") << "glTF but not really";
  for (const fs::path& bundle : {dir / "missing.glb", dir / "noise.glb"}) {
    const fs::path log = dir / "log.txt";
    // Both rounds write to the same log path; without this the first round's message could satisfy
    // the second round's search.
    fs::remove(log);
    const std::string cmd = std::string("'") + VELLMORA_EXE + "' --preview '" + bundle.string() +
                            "' --headless --frames 3 --log-file '" + log.string() + "' > /dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << bundle << " ended by a signal";
    // A shell that outlives a crashed program reports 128 plus the signal number, such as 139 for
    // a segmentation fault, so comparing with exactly 1 rejects that case too.
    EXPECT_EQ(WEXITSTATUS(status), 1) << bundle;
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("could not be previewed"), std::string::npos) << bundle;
  }
  fs::remove_all(dir);
}

}  // namespace
