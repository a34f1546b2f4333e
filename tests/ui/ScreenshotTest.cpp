// Photos of the view: the watermark chosen by showroom type, captures waiting for an inactive
// screenshotter, the previous picture released, saves into the pictures folder and shares.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "interaction/CameraScreenshotter.h"
#include "interaction/CameraSet.h"
#include "platform/core/Log.h"
#include "platform/render/Texture.h"
#include "tests/ui/UiAppFixture.h"
#include "ui/ScreenshotManager.h"

namespace {

namespace fs = std::filesystem;
using namespace uiapp;
using Client::Models::Objects::ShowroomType;

// Builds a watermark of one flat colour, so a single pixel inside the mark tells which material
// was drawn.
std::shared_ptr<Material> SolidMark(Color32 c) {
  auto tex = std::make_shared<Texture2D>(4, 2, false);
  tex->Fill(c);
  auto m = std::make_shared<Material>(CameraScreenshotter::kWatermarkShader);
  m->SetTexture("_MainTex", tex);
  m->SetFloat("_MarkWidth", 0.5f);
  return m;
}

// Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty vector.
std::vector<uint8_t> ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class ScreenshotTest : public AppUiTest {
 protected:
  void SetUp() override {
    AppUiTest::SetUp();
    // Captures take the screen's size, so the tests expect pictures of 96 x 160.
    Screen::SetResolution(96, 160, true);
    GameObject* camGo = GameObject::Create("FPS Camera");
    camera = camGo->AddComponent<Camera>();
    camera->backgroundColor = {0.2f, 0.4f, 0.6f, 1};
    shooter = camGo->AddComponent<CameraScreenshotter>();
    cameras = GameObject::Create("CameraManager")->AddComponent<CameraManager>();
    cameras->normalCamSet->Camera.Reset(camera);
    cameras->normalCamSet->Screenshotter.Reset(shooter);
    cameras->SetCurrentSet(cameras->normalCamSet);
    GameObject* go = GameObject::Create("ScreenshotManager");
    // The object stays inactive until its watermark list is filled, so the manager never wakes
    // with an empty one.
    go->SetActive(false);
    shots = go->AddComponent<ScreenshotManager>();
    // Order matters: the first entry, red, also serves showroom types that have no mark of their
    // own.
    shots->waterMarks = {{SolidMark({255, 0, 0, 255}), ShowroomType::Normal},
                         {SolidMark({0, 0, 255, 255}), ShowroomType::EKO}};
    go->SetActive(true);
    preview = GameObject::Create("Preview", canvasGo)->AddComponent<RawImage>();
    // A random suffix gives each test its own folder, so runs side by side do not see each other's
    // files.
    root = fs::temp_directory_path() / ("vellmora-shots-" + std::to_string(std::random_device{}()));
    fs::create_directories(root / "home");
    // Only variables that are set get remembered, and their values are copied before being
    // overwritten. One that was unset has no entry and stays unset after TearDown.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"})
      if (const char* v = std::getenv(name)) saved.emplace_back(name, v);
    // Saved pictures and shared files now land below the test folder. With XDG_CONFIG_HOME unset,
    // the configuration is looked up in .config under this home.
    setenv("HOME", (root / "home").c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
  }
  void TearDown() override {
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) unsetenv(name);
    for (auto& [k, v] : saved) setenv(k.c_str(), v.c_str(), 1);
    // With an error code, a failed removal does not throw and the base TearDown still runs.
    std::error_code ec;
    fs::remove_all(root, ec);
    AppUiTest::TearDown();
  }
  // A photo for the type, after one frame.
  std::shared_ptr<Texture2D> Photo(ShowroomType type) {
    // TakePhoto only places the order; the picture exists once the camera has drawn a frame. The
    // result is null if the order was refused.
    shots->TakePhoto(type, preview);
    Frames(1);
    return shots->CurrentImage();
  }
  // The colour in the middle of the mark's corner (lower right).
  static Color32 MarkSpot(const Texture2D& t) { return t.GetPixel32(t.width() - 20, t.height() - 14); }

  Camera* camera = nullptr;
  CameraScreenshotter* shooter = nullptr;
  CameraManager* cameras = nullptr;
  ScreenshotManager* shots = nullptr;
  RawImage* preview = nullptr;
  fs::path root;
  std::vector<std::pair<std::string, std::string>> saved;
};

TEST_F(ScreenshotTest, MarkFollowsTheShowroomTypeElseTheFirstAndAnEmptyListLeavesThePictureUnmarked) {
  const struct {
    ShowroomType type;
    bool emptyList;
    Color32 expected;
  } cases[] = {
      {ShowroomType::EKO, false, {0, 0, 255, 255}},
      {ShowroomType::VIP, false, {255, 0, 0, 255}},  // no mark of its own: the first
      {ShowroomType::Normal, true, {0, 0, 0, 0}},    // unmarked: the background shows
  };
  for (const auto& c : cases) {
    // The list is not filled again, so the case with the empty list has to come last.
    if (c.emptyList) shots->waterMarks.clear();
    auto picture = Photo(c.type);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 96);
    EXPECT_EQ(picture->height(), 160);
    const Color32 spot = MarkSpot(*picture);
    if (c.emptyList) {
      // Compared with the mirrored point on the left of the same row, which lies outside the mark,
      // instead of with a fixed colour. The two are equal only if nothing was drawn on the right.
      EXPECT_EQ(spot, picture->GetPixel32(20, picture->height() - 14));
    } else {
      EXPECT_EQ(spot, c.expected) << static_cast<int>(c.type);
    }
    EXPECT_EQ(picture->GetPixel32(5, 5).a, 255) << "a picture without alpha";
  }
}

TEST_F(ScreenshotTest, AnInactiveScreenshotterKeepsTheOrderUntilItsCameraDrawsAgain) {
  LogCapture log;
  camera->SetEnabled(false);
  shooter->SetEnabled(false);
  shots->TakePhoto(ShowroomType::Normal, preview);
  Frames(2);
  EXPECT_TRUE(log.Contains("GetImage: screenshotter is inactive"));
  EXPECT_FALSE(shots->CurrentImage());
  // TakePhoto is not called again, so the picture that now appears must come from the order that
  // was kept.
  camera->SetEnabled(true);
  shooter->SetEnabled(true);
  Frames(1);
  ASSERT_TRUE(shots->CurrentImage());
  EXPECT_EQ(preview->texture(), shots->CurrentImage());
  // The two frames spent waiting must not pile up orders: one request gives one picture.
  EXPECT_EQ(log.Count("[UI] OnNewImage"), 1u);
}

TEST_F(ScreenshotTest, WithoutAScreenshotterThePhotoIsRefusedAndNothingIsHeld) {
  LogCapture log;
  cameras->normalCamSet->Screenshotter.Reset(nullptr);
  EXPECT_FALSE(Photo(ShowroomType::Normal));
  EXPECT_TRUE(log.Contains("[UI] no screenshotter"));
  shots->SaveCurrentImage();
  shots->ShareCurrentImage();
  // Without a picture, saving and sharing must not even create their folders.
  EXPECT_FALSE(fs::exists(root / "home" / "Pictures"));
  EXPECT_FALSE(fs::exists(root / "vellmora-share"));
}

TEST_F(ScreenshotTest, ASecondCaptureReplacesThePreviewAndReleasesTheFirstPicture) {
  // A weak pointer keeps the test from holding the picture alive. It expires only when the manager
  // and the preview have both let go of the first picture.
  std::weak_ptr<Texture2D> first = Photo(ShowroomType::Normal);
  ASSERT_FALSE(first.expired());
  auto second = Photo(ShowroomType::EKO);
  EXPECT_TRUE(first.expired());
  EXPECT_EQ(preview->texture(), second);
}

TEST_F(ScreenshotTest, TwoSavesWriteTwoPicturesIntoTheVellmoraAlbumOfTheUsersPicturesFolder) {
  fs::create_directories(root / "home" / ".config");
  // The unnamed stream closes at the end of the statement, so the setting is on disk before the
  // first save. The value holds a literal $HOME to be expanded and a non-ASCII folder name.
  std::ofstream(root / "home" / ".config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Obrázky\"\n";
  ASSERT_TRUE(Photo(ShowroomType::Normal));
  std::vector<std::string> paths;
  shots->OnImageSaved.Add([&](const std::string& p) { paths.push_back(p); });
  shots->SaveCurrentImage();
  shots->SaveCurrentImage();
  ASSERT_EQ(paths.size(), 2u);
  const fs::path album = root / "home" / "Obrázky" / "Vellmora";
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(album)) names.insert(entry.path().filename().string());
  EXPECT_EQ(names.size(), 2u) << "two files, no temporary ones left";
  for (const std::string& p : paths) {
    EXPECT_EQ(fs::path(p).parent_path(), album);
    // 36 characters of a GUID and 4 of extension, dot included.
    EXPECT_EQ(fs::path(p).filename().string().size(), 36u + 4u);
    const auto bytes = ReadFile(p);
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(DecodeImage(bytes.data(), bytes.size(), w, h, rgba));
    EXPECT_EQ(w, 96);
    EXPECT_EQ(h, 160);
    // The red byte of the same spot as in MarkSpot: (146 * 96 + 76) * 4 = 56368. At 255 it shows
    // that the red mark reached the saved file.
    EXPECT_EQ(rgba[((static_cast<size_t>(h) - 14) * static_cast<size_t>(w) + static_cast<size_t>(w) - 20) * 4], 255);
  }
}

TEST_F(ScreenshotTest, SharingWritesImagePngWhereTheDesktopPicksItUpAndOpensIt) {
  LogCapture log;
  ASSERT_TRUE(Photo(ShowroomType::Normal));
  shots->ShareCurrentImage();
  // XDG_RUNTIME_DIR points at the test folder, so the share folder is expected directly below it.
  const fs::path shared = root / "vellmora-share" / "Image.png";
  EXPECT_TRUE(fs::exists(shared));
  EXPECT_TRUE(log.Contains("[OS] open file: " + shared.string()));
  EXPECT_EQ(ScreenshotManager::NewGuid().size(), 36u);
  EXPECT_NE(ScreenshotManager::NewGuid(), ScreenshotManager::NewGuid());
}

}  // namespace
