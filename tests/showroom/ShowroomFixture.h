#pragma once
// The application's main scene started against a devserver that serves the generated demo content
// (its bundles, media and binder) with showroom manifests of the test's own beside the demo ones.
// Frames are stepped with the manual clock while the network thread works in real time.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Scenes.h"
#include "catalogue/DataManager.h"
#include "core/Hub.h"
#include "core/InitManager.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/net/RemoteConfig.h"
#include "showroom/ContentManager.h"
#include "showroom/ImpostorManager.h"
#include "showroom/NameTagManager.h"
#include "showroom/ShowroomManager.h"
#include "startup/ConfigManager.h"
#include "startup/Deployment.h"
#include "startup/PlatformManager.h"
#include "tests/net/NetFixture.h"
#include "tests/support/AppReset.h"
#include "tests/support/DemoContent.h"

namespace showroomtest {

using namespace nettest;
using Stages = Base::InitManager<Client::Stage>;

class ShowroomFixture : public testsupport::DevServerSuite {
 public:
  static void SetUpTestSuite() {
    StartServer("showroom-content", [](const fs::path& content) {
      const fs::path generated = testsupport::DemoContent();
      fs::create_directory_symlink(generated / "media", content / "media");
      // Bundles one by one, so that a test may add broken ones beside them.
      fs::create_directories(content / "bundles" / "common");
      for (const auto& e : fs::directory_iterator(generated / "bundles" / "common"))
        fs::create_symlink(e.path(), content / "bundles" / "common" / e.path().filename());
      for (const char* file : {"binder.json", "remote-config.json", "passcodes.json"})
        fs::copy_file(generated / file, content / file);
      fs::create_directories(content / "showrooms");
      for (const auto& e : fs::directory_iterator(generated / "showrooms"))
        fs::copy_file(e.path(), content / "showrooms" / e.path().filename());
    });
    app::RegisterComponentTypes();
  }
  static void TearDownTestSuite() { StopServer(); }

  void SetUp() override {
    setenv("VELLMORA_CREDENTIALS", "file", 1);
    DevServerSuite::SetUp();
    folder = FreshFolder("showroom-test");
    engine::Storage::SetRoot((folder / "cache").string());
    engine::Storage::SetDataRoot((folder / "data").string());
    Forget();
    engine::RemoteConfig::Shared().SetAddress(server->BaseUrl() + "remote-config");
    Client::Deployment::QueueSolveSpeed = 0.02f;
    app::RegisterScenes();
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow(app::kMainSceneName));
    ASSERT_TRUE(StepUntil(
        [] {
          auto* data = Base::InstanceManifest::GetInstance<Client::DataManager>();
          return data && data->AllDataFetched();
        },
        10));
    server->ClearRequests();
  }
  void TearDown() override { testsupport::EndAppTest(folder); }
  static void Forget() { testsupport::ForgetAppState(); }

  // A showroom manifest of the test's own.
  static void WriteShowroom(const std::string& id, const std::string& json) {
    WriteFile(content / "showrooms" / (id + ".json"), json);
  }
  static std::string DemoManifest(const std::string& id) { return ReadFile(content / "showrooms" / (id + ".json")); }
  static void WriteBundle(const std::string& id, const std::string& bytes) {
    WriteFile(content / "bundles" / "common" / (id + ".glb"), bytes);
  }
  // A binary glTF file holding only the given JSON document.
  static std::string Glb(std::string json) {
    while (json.size() % 4) json += ' ';
    auto word = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    const auto total = static_cast<uint32_t>(12 + 8 + json.size());
    return "glTF" + word(2) + word(total) + word(static_cast<uint32_t>(json.size())) + "JSON" + json;
  }
  // A manifest of one environment and the given objects (JSON texts of the "Objects" list).
  static std::string Manifest(const std::string& environment, const std::vector<std::string>& objects = {}) {
    std::string list;
    for (const auto& o : objects) list += (list.empty() ? "" : ",") + o;
    return R"({"Type": 1, "Envrionment": ")" + environment + R"(", "Objects": [)" + list + "]}";
  }
  // One car object; curtain empty for a car downloaded at once.
  static std::string CarObject(const std::string& id, bool immediate, const std::string& curtain,
                               const std::string& name = "Test car", float x = 0) {
    return R"({"ID": ")" + id + R"(", "Orientation": {"Position": {"x": )" + std::to_string(x) +
           R"(}}, "Metadata": {"ObjectType": 1}, "Components": [{"$type": "Client.Models.Objects.CarComponent, Vellmora.Client", "DownloadImidiate": )" +
           (immediate ? "true" : "false") + R"(, "CurtainAssetID": ")" + curtain + R"(", "HumanName": ")" + name +
           R"("}]})";
  }

  static ShowroomManager* Loader() { return Base::InstanceManifest::GetInstance<ShowroomManager>(); }
  static ContentManager* Content() { return Base::InstanceManifest::GetInstance<ContentManager>(); }
  static ImpostorManager* Impostors() { return Base::InstanceManifest::GetInstance<ImpostorManager>(); }
  static NameTagManager* Tags() { return Base::InstanceManifest::GetInstance<NameTagManager>(); }

  // Counts the runs of a stage from now on.
  static std::shared_ptr<int> CountStage(Client::Stage stage) {
    auto count = std::make_shared<int>(0);
    Stages::AddFunction([count] { ++*count; }, stage);
    return count;
  }
  // Enters and steps until the load has ended (finished or failed).
  static bool EnterAndWait(const std::string& id, double seconds = 10) {
    Loader()->EnterShowroom(id);
    return StepUntil([] { return !Loader()->IsLoading(); }, seconds);
  }
  // Scenes other than the application's own (environments).
  static std::vector<engine::Scene*> Environments() {
    std::vector<engine::Scene*> out;
    for (engine::Scene* s : engine::SceneManager::GetAllScenes())
      if (s->name() != app::kMainSceneName && s->name() != Platform::PlatformManager::UISceneName) out.push_back(s);
    return out;
  }

  fs::path folder;
};

}  // namespace showroomtest
