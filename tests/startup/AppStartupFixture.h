#pragma once
// The application's own main scene (with its interface scene) started against a devserver on
// loopback, with private cache and data folders and a quick request pump. Each test writes the
// content it needs; the devserver reads files at every request.
#include <cstdlib>
#include <string>

#include "app/Scenes.h"
#include "core/InitManager.h"
#include "net/CacheManager.h"
#include "platform/core/Scene.h"
#include "platform/net/RemoteConfig.h"
#include "platform/ui/Dump.h"
#include "platform/ui/Pack.h"
#include "startup/ConfigManager.h"
#include "startup/Deployment.h"
#include "startup/PlatformManager.h"
#include "tests/net/NetFixture.h"
#include "tests/support/AppReset.h"
#include "ui/LocalizationManager.h"
#include "ui/UIManager.h"

namespace startuptest {

using namespace nettest;
using Stages = Base::InitManager<Client::Stage>;

class AppStartup : public testing::Test {
 public:
  void SetUp() override {
    setenv("VELLMORA_CREDENTIALS", "file", 1);
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    setenv("LANG", "cs_CZ.UTF-8", 1);
    engine::MainThread::SetCurrentAsMain();
    folder = FreshFolder("app-startup");
    content = folder / "content";
    WriteFile(content / "remote-config.json",
              R"({"ServerIP": "x", "ShowroomID": "sr1", "IOSVersion": "1", "AndroidVersion": "1"})");
    WriteFile(content / "binder.json", R"({"assetBundles": {}})");
    WriteFile(content / "media" / "carData", R"({"Car_Group_Data": []})");
    server = std::make_unique<devserver::DevServer>(devserver::Options{.contentDir = content});
    ASSERT_TRUE(server->Start());
    engine::Storage::SetRoot((folder / "cache").string());
    engine::Storage::SetDataRoot((folder / "data").string());
    Forget();
    engine::RemoteConfig::Shared().SetAddress(server->BaseUrl() + "remote-config");
    Client::Deployment::QueueSolveSpeed = 0.02f;
    app::RegisterScenes();
  }
  void TearDown() override {
    testsupport::EndAppTest(folder);
    server.reset();
  }
  // Everything a process keeps between runs of the start-up.
  static void Forget() { testsupport::ForgetAppState(); }
  void Media(const std::string& name, const std::string& bytes) { WriteFile(content / "media" / name, bytes); }

  static void Start() { ASSERT_TRUE(engine::SceneManager::LoadSceneNow(app::kMainSceneName)); }
  static Kit::UI::LocalizationManager* Localization() { return Kit::UI::LocalizationManager::I(); }
  static UIManager* Ui() { return Base::InstanceManifest::GetInstance<UIManager>(); }
  static engine::ui::CanvasGroup* Cover() { return Ui()->AutStopper->g.get(); }
  // Steps until the start-up has picked a language (the translation download has ended).
  static bool LanguagePicked(double seconds = 10) {
    return StepUntil([] { return Localization() && !Localization()->CurrentLanguage().empty(); }, seconds);
  }

  fs::path folder, content;
  std::unique_ptr<devserver::DevServer> server;
};

}  // namespace startuptest
