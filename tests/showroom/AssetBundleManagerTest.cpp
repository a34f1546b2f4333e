/*
 * Tests the manager that loads asset bundles by path and keeps one entry per path. Most tests load
 * a real demo car through it and compare the manager's entries with the engine's own list of
 * loaded bundles, because the two can drift apart when a bundle is unloaded directly. Callbacks
 * are expected to have run by the time the load call returns, so results are read on the next line
 * without stepping.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/bundle/AssetBundle.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Player.h"
#include "platform/core/Scene.h"
#include "showroom/AssetBundleManager.h"
#include "tests/support/DemoContent.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

class BundleManager : public ::testing::Test {
 protected:
  void SetUp() override {
    Player::Reset();
    host_ = GameObject::Create("content")->AddComponent<Component>();
  }
  void TearDown() override {
    // The engine's list of bundles is shared between tests, so whatever a test leaves loaded is
    // cleared here.
    AssetBundle::UnloadAllAssetBundles(true);
    Player::Reset();
  }
  static size_t Loaded() { return AssetBundle::GetAllLoadedAssetBundles().size(); }
  static std::string Car() { return testsupport::DemoBundle("car_skoda_octavia.glb").string(); }

  Component* host_ = nullptr;
};

TEST_F(BundleManager, APathIsLoadedOnceWhileRegistered) {
  AssetBundleManager m(host_);
  EXPECT_EQ(m.asyncHost.get(), host_);
  ASSERT_FALSE(Car().empty());
  const size_t before = Loaded();
  AssetBundle* first = nullptr;
  AssetBundle* second = nullptr;
  m.LoadAssetBundle(Car(), [&](AssetBundle* b) { first = b; });
  m.LoadAssetBundle(Car(), [&](AssetBundle* b) { second = b; });
  m.LoadAssetBundle(Car());  // no callback
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_NE(first->mainAsset(), nullptr);
  // Three requests for one path add one bundle and one entry; the count is taken relative to the
  // start of the test.
  EXPECT_EQ(Loaded(), before + 1);
  EXPECT_EQ(m.CurrentPending.size(), 1u);
}

TEST_F(BundleManager, UnloadingKeepsTheObjectsMadeFromTheBundleAndForgetsThePath) {
  AssetBundleManager m(host_);
  AssetBundle* bundle = nullptr;
  m.LoadAssetBundle(Car(), [&](AssetBundle* b) { bundle = b; });
  ASSERT_NE(bundle, nullptr);
  GameObject* car = bundle->InstantiateMain();
  ASSERT_NE(car, nullptr);
  Ref<GameObject> carRef(car);

  m.UnLoadAssetBundle(Car());
  EXPECT_TRUE(m.CurrentPending.empty());
  EXPECT_FALSE(AssetBundle::IsLoaded(bundle));
  // Destruction may wait for the end of the frame, so one step passes before the instance is
  // checked to be still alive.
  Player::Step();
  EXPECT_TRUE(carRef);

  // The next load reads the file again.
  AssetBundle* again = nullptr;
  m.LoadAssetBundle(Car(), [&](AssetBundle* b) { again = b; });
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(AssetBundle::IsLoaded(again));
}

TEST_F(BundleManager, AFileThatDoesNotLoadIsAnEmptyEntryUntilUnloaded) {
  const fs::path junk = fs::temp_directory_path() / ("vellmora_junk_bundle_" + std::to_string(::getpid()) + ".glb");
  {
    std::ofstream out(junk, std::ios::binary);
    out << "glTF but not really";
  }
  AssetBundleManager m(host_);
  const size_t before = Loaded();
  int calls = 0;
  LogCapture cap;
  // The junk path comes twice and the missing one once: three callbacks with null, but two entries
  // and two errors.
  for (const std::string& path : {junk.string(), junk.string(), (junk.string() + ".missing")}) {
    m.LoadAssetBundle(path, [&](AssetBundle* b) {
      EXPECT_EQ(b, nullptr) << path;
      ++calls;
    });
  }
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(m.CurrentPending.size(), 2u);
  EXPECT_EQ(Loaded(), before);  // nothing stays loaded for a bad file
  const auto lines = cap.Lines();
  const size_t errors = std::count_if(lines.begin(), lines.end(), [&](const LogLine& l) {
    // The missing file's name is the junk file's name plus a suffix, so this one search matches
    // the errors of both.
    return l.level == LogLevel::Error && l.text.find(junk.filename().string()) != std::string::npos;
  });
  EXPECT_EQ(errors, 2u);  // the junk file once (the second call reuses the entry), the missing one once

  m.UnLoadAssetBundle(junk.string());  // an empty entry goes without unloading anything
  EXPECT_EQ(m.CurrentPending.count(junk.string()), 0u);
  EXPECT_FALSE(cap.Contains("Unloading unregistered bundle"));
  fs::remove(junk);
}

TEST_F(BundleManager, UnloadingAPathNeverLoadedIsAnError) {
  AssetBundleManager m(host_);
  LogCapture cap;
  m.UnLoadAssetBundle("/cache/env_vip");
  EXPECT_TRUE(cap.Has(LogLevel::Error, "Unloading unregistered bundle on path: /cache/env_vip"));
}

TEST_F(BundleManager, ABundleUnloadedElsewhereIsLoadedAgain) {
  AssetBundleManager m(host_);
  AssetBundle* first = nullptr;
  m.LoadAssetBundle(Car(), [&](AssetBundle* b) { first = b; });
  ASSERT_NE(first, nullptr);
  // This bypasses the manager, whose entry for the path stays behind. The next load must notice
  // that the bundle is gone instead of handing out the old pointer.
  AssetBundle::UnloadAllAssetBundles(false);
  AssetBundle* second = nullptr;
  m.LoadAssetBundle(Car(), [&](AssetBundle* b) { second = b; });
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(AssetBundle::IsLoaded(second));
}

}  // namespace
