// The browsing panels rendered offscreen against a devserver: the car list with its cards' photos,
// a photo of the hall previewed and saved (the dealer's mark in its lower-right corner), the
// settings tab and the enquiry tab with its form, in a portrait window of half the reference size.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/desktop/Display.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DemoContent.h"
#include "tests/support/DevServerProcess.h"
#include "tests/e2e/render/Picture.h"

namespace {

namespace fs = std::filesystem;

constexpr int kW = 540, kH = 960;

using renderpic::Load;
using renderpic::Picture;

// Pixels of the rectangle (from the bottom-left) that are the mark's amber: red well above blue.
int Amber(const Picture& p, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const unsigned char* c = p.At(x, y);
      if (c[0] > 170 && c[1] > 110 && c[1] < 190 && c[2] < 110) ++n;
    }
  return n;
}

// How many distinct coarse colours the rectangle holds (a photo holds many, a plate one).
int Colours(const Picture& p, int x0, int y0, int x1, int y1) {
  std::vector<bool> seen(4096);
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const unsigned char* c = p.At(x, y);
      const int key = (c[0] >> 4) << 8 | (c[1] >> 4) << 4 | (c[2] >> 4);
      if (!seen[static_cast<size_t>(key)]) seen[static_cast<size_t>(key)] = true, ++n;
    }
  return n;
}

TEST(BrowseRender, TheCarListShowsPhotosAndASavedPhotoCarriesTheDealersMark) {
  if (!engine::desktop::Display::Ensure(true)) GTEST_SKIP() << "no X display with GLX could be made";
  const fs::path dir = testsupport::RunFolder("browse-render");
  fs::create_directories(dir / "home");
  testsupport::DevServerProcess server;
  ASSERT_TRUE(server.Start(DEVSERVER_EXE, testsupport::DemoContent()));
  testsupport::WriteRunSettings(dir, server.Base(), {{"queueSolveSpeed", 0.02}});
  // Half the reference size: the side column's buttons and the preview's at half their places. The
  // run's clock advances by a fixed step a frame, so slides and fades end on the script's waits however
  // slowly the frames are drawn.
  std::ofstream(dir / "script.txt") << "wait seen [TRANS] switching language\nwait 0.6\ntap " << kW / 2 << " "
                                    << kH * 3 / 10 << "\nwait log <b>SELECT</b>: car_hyundai_tucson\nwait 1\n"
                                    << "tap 60 830\nwait 5\nscreenshot " << (dir / "list.png").string() << "\n"
                                    << "tap 60 888\nwait log [UI] OnNewImage\nwait 0.6\n"
                                    << "screenshot " << (dir / "preview.png").string() << "\n"
                                    << "tap 110 91\nwait log [UI] picture saved\ntap 429 91\nwait 0.6\n"
                                    << "tap 60 772\nwait 1.5\nscreenshot " << (dir / "settings.png").string()
                                    << "\ntap 414 38\nwait 3\nscreenshot " << (dir / "enquiry.png").string()
                                    << "\nquit\n";
  const fs::path log = dir / "log.txt";
  const std::string cmd = "HOME='" + (dir / "home").string() + "' LANG=cs_CZ.UTF-8 VELLMORA_CREDENTIALS=file " +
                          "timeout 150 '" + VELLMORA_EXE + "' --headless --render --frame-time 33.333 --width " +
                          std::to_string(kW) + " --height " + std::to_string(kH) + " --settings '" +
                          (dir / "settings.json").string() + "' --script '" + (dir / "script.txt").string() +
                          "' --log-file '" + log.string() + "' 'vellmoraapp://car?id=4817453' > /dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "see " << log;

  // The list: the cards' photos have arrived (the first card's picture is no plain plate).
  Picture list;
  ASSERT_TRUE(Load(dir / "list.png", list)) << "see " << log;
  ASSERT_EQ(list.w, kW);
  EXPECT_GT(Colours(list, 150, 640, 300, 760), 4) << "the first card's photo; see " << dir;

  // The saved photo: the render's size, the 3D view without the interface, the mark in its corner.
  std::vector<fs::path> saved;
  for (const auto& e : fs::directory_iterator(dir / "home" / "Pictures" / "Vellmora")) saved.push_back(e.path());
  ASSERT_EQ(saved.size(), 1u);
  Picture photo;
  ASSERT_TRUE(Load(saved.front(), photo));
  EXPECT_EQ(photo.w, kW);
  EXPECT_EQ(photo.h, kH);
  EXPECT_GT(Amber(photo, kW / 2, 0, kW, kH / 8), 100) << "the mark's bar; see " << dir;
  EXPECT_EQ(Amber(photo, 0, kH * 7 / 8, kW / 4, kH), 0) << "no side column in the photo; see " << dir;

  Picture settings;
  ASSERT_TRUE(Load(dir / "settings.png", settings));
  EXPECT_EQ(settings.w, kW);
  Picture enquiry;
  ASSERT_TRUE(Load(dir / "enquiry.png", enquiry));
  // The form's dark panel over the lower part of the enquiry tab, on the right.
  int dark = 0;
  for (int y = 150; y < 300; ++y)
    for (int x = 330; x < 520; ++x) dark += enquiry.At(x, y)[0] < 60 && enquiry.At(x, y)[2] < 70 ? 1 : 0;
  EXPECT_GT(dark, 150 * 190 / 2) << "the enquiry form; see " << dir;
  server.Stop();
  if (!::testing::Test::HasFailure() && !std::getenv("VELLMORA_KEEP_RENDERS")) fs::remove_all(dir);
}

}  // namespace
