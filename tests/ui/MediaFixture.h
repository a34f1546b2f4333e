/*
 * Drives the real request stack against a devserver and advances frames in step with the wall
 * clock. The server and its token are shared by a whole suite, while folders, the network object
 * and the recorded requests start anew for each test. A derived test starts a load and then calls
 * StepUntil or StepFor, since answers are only processed while frames run.
 */
#pragma once
// Interface tests that load media: the request stack on a scene object talking to a devserver on
// loopback over the generated demo content, with fresh cache and data folders per test.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "UiAppFixture.h"
#include "net/EventManager.h"
#include "net/NetworkingManager.h"
#include "platform/core/MainThread.h"
#include "platform/storage/Storage.h"
#include "tests/support/DemoContent.h"
#include "tools/devserver/DevServer.h"

namespace uiapp {

namespace fs = std::filesystem;

class MediaTest : public AppUiTest {
 public:
  static void SetUpTestSuite() {
    server = std::make_unique<devserver::DevServer>(devserver::Options{.contentDir = testsupport::DemoContent()});
    ASSERT_TRUE(server->Start());
    token = server->IssueToken();
  }
  static void TearDownTestSuite() { server.reset(); }

  void SetUp() override {
    setenv("VELLMORA_CREDENTIALS", "file", 1);
    MainThread::SetCurrentAsMain();
    AppUiTest::SetUp();
    // Static, so successive tests in one process draw different numbers and do not share a folder.
    static std::mt19937_64 random(std::random_device{}());
    folder = fs::temp_directory_path() / ("vellmora-ui-" + std::to_string(random()));
    fs::create_directories(folder);
    Storage::SetRoot((folder / "cache").string());
    Storage::SetDataRoot((folder / "data").string());
    // The server outlives the test, so faults and requests of the previous one would otherwise
    // leak in.
    server->ClearFaults();
    server->ClearRequests();
    GameObject* go = GameObject::Create("Network");
    queue = go->AddComponent<Base::Networking::EventManager>();
    queue->queueSolveSpeed = 0.02f;
    go->AddComponent<Client::NetworkingManager>();
    queue->Initialize(server->BaseUrl());
    // The header is set after Initialize and handed on by UpdateHedars, before a test makes its
    // first request.
    queue->RequestManager()->Headers =
        std::vector<Base::Networking::HTTP::Parameter>{{"Authorization", "Bearer " + token}};
    queue->RequestManager()->UpdateHedars();
  }

  void TearDown() override {
    // Background work has to finish first, or it could still use the objects and folders removed
    // below.
    Workers::WaitIdle();
    AppUiTest::TearDown();
    Storage::SetRoot("");
    Storage::SetDataRoot("");
    std::error_code ec;
    fs::remove_all(folder, ec);
  }

  // Steps frames (the clock following real time) until `done` or `seconds` pass.
  static bool StepUntil(const std::function<bool()>& done, double seconds = 5.0) {
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now(), last = start;
    // The condition is tested before a frame is stepped, so one that already holds returns true
    // without advancing the clock.
    while (!done()) {
      if (Clock::now() - start > std::chrono::duration<double>(seconds)) return false;
      std::this_thread::sleep_for(std::chrono::microseconds(500));
      auto now = Clock::now();
      // The frame lasts as long as the real time since the previous one, sleep included, so fades
      // and network delays run on the same scale.
      Player::Step(std::chrono::duration<float>(now - last).count());
      last = now;
    }
    return true;
  }
  static void StepFor(double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The limit is one second longer than the wait, so the condition ends the loop and not the
    // timeout.
    StepUntil([&] { return std::chrono::steady_clock::now() >= until; }, seconds + 1);
  }

  // The generated stock document.
  static const nlohmann::json& Stock() {
    // Parsed on first use and then shared by later calls.
    static const nlohmann::json stock =
        nlohmann::json::parse(testsupport::ReadBytes(testsupport::DemoContent() / "media" / "carData"));
    return stock;
  }
  // The id of the first photo of the first car.
  static std::string FirstPhoto() {
    return Stock()["Car_Group_Data"][0]["Car_Data"][0]["photos"][0]["ID"].get<std::string>();
  }

  static inline std::unique_ptr<devserver::DevServer> server;
  static inline std::string token;
  fs::path folder;
  Base::Networking::EventManager* queue = nullptr;
};

}  // namespace uiapp
