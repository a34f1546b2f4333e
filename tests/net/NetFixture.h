#pragma once
// The request stack (queue, request factory, network facade) on a scene object, talking to a
// devserver on loopback, with its own cache and data folders per test. Frames are stepped with
// the manual clock while the network thread works in real time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/Hub.h"
#include "net/EventManager.h"
#include "net/NetworkingManager.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/Player.h"
#include "platform/storage/FileMd5.h"
#include "platform/storage/Storage.h"
#include "tests/support/DevServerFixture.h"

namespace nettest {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using testsupport::FreshFolder;
using testsupport::HeaderOf;
using testsupport::Pattern;
using testsupport::ReadFile;
using testsupport::RequestsTo;
using testsupport::Text;
using testsupport::WriteFile;

// Steps frames until `done` holds or `seconds` of real time pass. dt 0: each frame advances the
// manual clock by the real time since the last one, so request polls and stall watches see real
// time; a positive dt makes the clock run at that pace per frame instead.
inline bool StepUntil(const std::function<bool()>& done, double seconds = 5.0, float dt = 0) {
  auto start = Clock::now(), last = start;
  while (!done()) {
    if (Clock::now() - start > std::chrono::duration<double>(seconds)) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
    auto now = Clock::now();
    engine::Player::Step(dt > 0 ? dt : std::chrono::duration<float>(now - last).count());
    last = now;
  }
  return true;
}

// Steps frames for `seconds` of real time (for checking that something does not happen).
inline void StepFor(double seconds) {
  auto until = Clock::now() + std::chrono::duration<double>(seconds);
  StepUntil([&] { return Clock::now() >= until; }, seconds + 1);
}

// Callbacks of one request, counted.
struct Outcome {
  int successes = 0, failures = 0;
  Base::Networking::HTTP::Status status = Base::Networking::HTTP::Status::unknown;
  std::string body;
  Base::Networking::HTTP::Headers headers;
  int calls() const { return successes + failures; }

  Base::Networking::EventManager::SuccessfulRequest Success() {
    return [this](const Base::Networking::HTTP::Body& b, const Base::Networking::HTTP::Headers& h) {
      ++successes;
      body = Text(b);
      headers = h;
    };
  }
  Base::Networking::EventManager::SuccessfulABRequest Stored() {
    return [this] { ++successes; };
  }
  Base::Networking::EventManager::FailedRequest Fail() {
    return [this](Base::Networking::HTTP::Status s) {
      ++failures;
      status = s;
    };
  }
};

// One devserver per suite over a small content folder; per test a fresh scene with the request
// stack, fresh cache and data folders, and the session header installed.
class NetFixture : public testsupport::DevServerSuite {
 public:
  static void SetUpTestSuite() {
    StartServer("net-content", [](const fs::path& content) {
      WriteFile(content / "remote-config.json", R"({"ServerIP": "x", "ShowroomID": "sr1"})");
      WriteFile(content / "media" / "small", Pattern(4000));
      WriteFile(content / "media" / "slow", Pattern(20000, 5));
      WriteFile(content / "media" / "my photo&1.jpg", "JPEG");
      WriteFile(content / "bundles" / "common" / "car1.glb", Pattern(300000, 11));
      WriteFile(content / "showrooms" / "sr1.json", R"({"Type": 1})");
      WriteFile(content / "showrooms" / "sr2.json", R"({"Type": 2})");
      WriteFile(content / "binder.json", R"({"binder": []})");
      WriteFile(content / "passcodes.json", R"({"codes": ["zq9secret"]})");
    });
    token = server->IssueToken();
  }
  static void TearDownTestSuite() { StopServer(); }

  void SetUp() override {
    setenv("VELLMORA_CREDENTIALS", "file", 1);
    DevServerSuite::SetUp();
    engine::Player::Reset();
    Base::InstanceManifest::Clear();
    folder = FreshFolder("net-test");
    engine::Storage::SetRoot((folder / "cache").string());
    engine::Storage::SetDataRoot((folder / "data").string());

    auto* go = engine::GameObject::Create("Network");
    queue = go->AddComponent<Base::Networking::EventManager>();
    queue->queueSolveSpeed = 0.02f;
    network = go->AddComponent<Client::NetworkingManager>();
    queue->Initialize(server->BaseUrl());
    requests()->Headers = std::vector<Base::Networking::HTTP::Parameter>{{"Authorization", "Bearer " + token}};
    requests()->UpdateHedars();
  }

  void TearDown() override {
    engine::Player::Reset();
    Base::InstanceManifest::Clear();
    engine::Storage::SetRoot("");
    engine::Storage::SetDataRoot("");
    std::error_code ec;
    fs::remove_all(folder, ec);
  }

  Base::Networking::HTTP::RequestManager* requests() const { return queue->RequestManager(); }
  static std::shared_ptr<Base::Networking::HTTP::Controls> Quick(int retries = 3, float timeout = 5) {
    auto c = Base::Networking::HTTP::Controls::Default();
    c->RetryCount = retries;
    c->Timeout = timeout;
    return c;
  }
  static fs::path CacheFile(const std::string& id) { return fs::path(engine::Storage::Root()) / id; }
  // Hidden files of unfinished downloads left in the cache folder.
  static std::vector<std::string> HiddenFiles() {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(engine::Storage::Root(), ec))
      if (e.path().filename().string().front() == '.') out.push_back(e.path().filename().string());
    return out;
  }

  static inline std::string token;
  fs::path folder;
  Base::Networking::EventManager* queue = nullptr;
  Client::NetworkingManager* network = nullptr;
};

}  // namespace nettest
