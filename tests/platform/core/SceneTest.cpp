/*
 * Checks loading, unloading and ownership of scenes. The fixture registers two builders that each
 * make one tagged Recorder object. Tests load them by name, either at once or through a result
 * that completes during the next Player::Step, and then look at the scene list, references and
 * journal.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/Player.h"
#include "platform/core/Scene.h"
#include "tests/platform/core/Recorder.h"

using namespace engine;
using enginetest::Journal;
using enginetest::Recorder;

namespace {

class Scenes : public ::testing::Test {
 protected:
  void SetUp() override {
    Player::Reset();
    Journal().clear();
    SceneManager::RegisterBuilder("Main",
                                  [](Scene&) { GameObject::Create("main")->AddComponent<Recorder>()->tag = "main"; });
    SceneManager::RegisterBuilder("UI", [](Scene&) { GameObject::Create("ui")->AddComponent<Recorder>()->tag = "ui"; });
  }
  void TearDown() override { Player::Reset(); }
};

TEST_F(Scenes, AdditiveLoadKeepsTheActiveSceneAndSingleReplacesAll) {
  SceneManager::LoadSceneNow("Main");
  auto loaded = SceneManager::LoadSceneAsync("UI", LoadSceneMode::Additive);
  EXPECT_FALSE(loaded.done());
  Player::Step();
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded.value()->name(), "UI");
  EXPECT_EQ(SceneManager::sceneCount(), 2);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Main");
  EXPECT_EQ(SceneManager::FindObjectsOfType<Recorder>().size(), 2u);

  // No mode is given, so this is a single load: it replaces both open scenes, the earlier UI one
  // included, and leaves one new scene.
  SceneManager::LoadScene("UI");
  Player::Step();
  EXPECT_EQ(SceneManager::sceneCount(), 1);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "UI");
  EXPECT_NE(std::find(Journal().begin(), Journal().end(), "main.OnDestroy"), Journal().end());
}

TEST_F(Scenes, UnloadIsAsynchronousAndDestroysTheScenesObjects) {
  SceneManager::LoadSceneNow("Main");
  Scene* ui = SceneManager::LoadSceneNow("UI", LoadSceneMode::Additive);
  // A Ref turns false once its object is destroyed, so it can still be tested after the unload,
  // where a raw pointer could not.
  Ref<GameObject> uiRoot(ui->GetRootGameObjects().front());
  auto done = SceneManager::UnloadSceneAsync(ui);
  EXPECT_TRUE(uiRoot);
  Player::Step();
  EXPECT_TRUE(done.ok());
  EXPECT_FALSE(uiRoot);
  EXPECT_EQ(SceneManager::GetSceneByName("UI"), nullptr);
  // The scene is already gone, so this fails at once without waiting for a frame.
  EXPECT_TRUE(SceneManager::UnloadSceneAsync("UI").failed());
}

TEST_F(Scenes, UnknownSceneNameFailsWithALogLine) {
  // Must exist before the load so that it catches the log line.
  LogCapture cap;
  auto r = SceneManager::LoadSceneAsync("Nope", LoadSceneMode::Additive);
  Player::Step();
  EXPECT_TRUE(r.failed());
  EXPECT_TRUE(cap.Contains("'Nope'"));
}

TEST_F(Scenes, ObjectsCreatedByABuilderBelongToItsScene) {
  Scene* main = SceneManager::LoadSceneNow("Main");
  // The additive load leaves Main active, which is why "later" lands in main below.
  Scene* ui = SceneManager::LoadSceneNow("UI", LoadSceneMode::Additive);
  EXPECT_EQ(main->GetRootGameObjects().front()->scene(), main);
  EXPECT_EQ(ui->GetRootGameObjects().front()->scene(), ui);
  // Outside a builder new objects go to the active scene.
  EXPECT_EQ(GameObject::Create("later")->scene(), main);
  EXPECT_TRUE(SceneManager::SetActiveScene(ui));
  EXPECT_EQ(GameObject::Find("ui")->scene(), ui);
}

}  // namespace
