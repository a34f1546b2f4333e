// A generated car compressed as content teams' pipelines do it (glTF-Transform's Draco and meshopt
// commands, which also quantize the geometry) and drawn offscreen: each compressed file looks like
// the uncompressed car within a small tolerance. glTF-Transform comes from the npm registry into
// the build folder once; without npm or the registry the test is skipped and says so.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/backend/desktop/Preview.h"
#include "platform/bundle/AssetBundle.h"
#include "platform/core/GameObject.h"
#include "platform/core/Player.h"
#include "tests/platform/backend/desktop/RenderFixture.h"
#include "tests/support/DemoContent.h"
#include "tests/support/NpmTool.h"

namespace engine::desktop {
namespace {

namespace fs = std::filesystem;
using namespace rendertest;
using testsupport::Quoted;

constexpr int kW = 240;
constexpr int kH = 180;

class GltfCompressedTest : public OffscreenTest {
 protected:
  void SetUp() override { VELLMORA_REQUIRE_BACKEND(StartBackend(kW, kH)); }
  void TearDown() override {
    AssetBundle::UnloadAllAssetBundles(true);
    Player::Reset();
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
  }

  // The car on the preview's stage, seen from its usual angle.
  Image Show(const fs::path& file, const std::string& name) {
    Player::Reset();
    AssetBundle::UnloadAllAssetBundles(true);
    AssetBundle* bundle = AssetBundle::LoadFromFile(file.string());
    EXPECT_TRUE(bundle->isValid()) << name << ": " << bundle->error();
    EXPECT_NE(bundle->InstantiateMain(), nullptr) << name;
    StagePreview(true);
    Image img = Frame();
    Dump(img, "compressed_" + name);
    return img;
  }

  fs::path folder_;
};

TEST_F(GltfCompressedTest, DracoAndMeshoptCompressedCarsLookLikeTheUncompressedCar) {
  std::string why;
  const fs::path modules = testsupport::NpmPackage("gltf-transform", "@gltf-transform/cli@4", why);
  if (modules.empty()) GTEST_SKIP() << why << ": the compressed cars were not made";
  const fs::path car = testsupport::DemoBundle("car_skoda_octavia.glb");
  ASSERT_FALSE(car.empty()) << "vellmora-contentgen wrote no car_skoda_octavia.glb";
  folder_ = fs::temp_directory_path() / ("vellmora-compressed-" + std::to_string(::getpid()));
  fs::create_directories(folder_);
  const Image plain = Show(car, "plain");
  struct Case {
    const char* command;
    const char* extension;
  };
  for (const Case& c : {Case{"draco", "KHR_draco_mesh_compression"}, Case{"meshopt", "EXT_meshopt_compression"}}) {
    SCOPED_TRACE(c.command);
    const fs::path out = folder_ / (std::string(c.command) + ".glb");
    std::string log;
    ASSERT_EQ(testsupport::Shell(Quoted(modules / ".bin" / "gltf-transform") + " " + c.command + " " + Quoted(car) +
                                     " " + Quoted(out),
                                 log),
              0)
        << log;
    const std::vector<uint8_t> bytes = testsupport::ReadBytes(out);
    ASSERT_NE(std::string(bytes.begin(), bytes.end()).find(c.extension), std::string::npos)
        << "the file is compressed";
    const Image packed = Show(out, c.command);
    // Quantized positions and normals move an edge by a pixel and a shade by a step at most; a
    // part missing or out of place shows as a patch of clearly different pixels.
    long total = 0;
    int differing = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const Rgb a = At(plain, x, y), b = At(packed, x, y);
        const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        total += d;
        differing += d > 48;
      }
    EXPECT_LT(static_cast<double>(total) / (kW * kH), 2.0) << "mean difference";
    EXPECT_LT(differing, kW * kH / 400) << "pixels that differ clearly";
  }
}

}  // namespace
}  // namespace engine::desktop
