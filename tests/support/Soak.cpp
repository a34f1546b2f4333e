/*
 * Drives the application frame by frame through repeated showroom switches and samples memory,
 * input state and listener counts after each one. RunSoak() sets up storage, an in-process
 * devserver and the main scene, waits for the stock, then enters a room, picks a car, lets things
 * settle and takes a sample. Nothing moves unless RunUntil() or Frames() steps the player, so each
 * wait goes through them. GrownListeners() and ResidentRatio() then compare the last sample with
 * the tenth.
 */
#include "tests/support/Soak.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/Scenes.h"
#include "bench/BenchMemory.h"
#include "catalogue/Car.h"
#include "catalogue/DataManager.h"
#include "core/Hub.h"
#include "core/InitManager.h"
#include "interaction/InputManager.h"
#include "interaction/InteractionManager.h"
#include "interaction/SelectionManager.h"
#include "interaction/StandardInteraction.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/Player.h"
#include "platform/core/Scene.h"
#include "platform/net/RemoteConfig.h"
#include "platform/os/DeepLinks.h"
#include "platform/storage/Storage.h"
#include "showroom/Impostor.h"
#include "showroom/ImpostorManager.h"
#include "showroom/ShowroomManager.h"
#include "showroom/StateManager.h"
#include "startup/Deployment.h"
#include "tests/support/DemoContent.h"
#include "tools/devserver/DevServer.h"
#include "ui/Loading.h"

namespace testsupport {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Steps frames of 1/60 s, giving the network a moment between them, until done() or the deadline.
bool RunUntil(const std::function<bool()>& done, double seconds) {
  // A real-time deadline on a steady clock, independent of the simulated 1/60 s. The condition is
  // tested first, so one that already holds steps no frame.
  const auto until = Clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (Clock::now() > until) return false;
    engine::Player::Step(1.0f / 60);
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return true;
}

void Frames(int n) {
  for (int i = 0; i < n; ++i) {
    engine::Player::Step(1.0f / 60);
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}

// The listener counts of the event lists that live as long as the process or the main scene.
std::map<std::string, size_t> Listeners() {
  std::map<std::string, size_t> counts;
  for (auto& [stage, execution] : Base::InitManager<Client::Stage>::Stages())
    counts["stage " + Client::ToString(stage)] = execution.Run.Count();
  counts["deep links"] = engine::os::DeepLinks::OnActivated().Count();
  // A manager that does not exist at the moment adds no entry; GrownListeners() takes a name
  // missing from the early sample as 0.
  if (auto* state = Platform::P::StateManager()) {
    counts["car select"] = state->OnCarSelect.Count();
    counts["car deselect"] = state->OnCarDeselect.Count();
  }
  if (auto* input = Platform::P::InputManager()) counts["camera input"] = input->OnInput.Count();
  if (auto* interaction = Platform::P::InteractionManager())
    counts["empty taps"] = interaction->emptyHandlers.Count();
  return counts;
}

// A car of the showroom picked as a tap would: a placeholder until its car is shown, else a car.
bool Pick(int n) {
  auto* interaction = Platform::P::InteractionManager();
  auto* selection = Platform::P::SelectionManager();
  if (!interaction || !selection) return false;
  auto impostors = engine::SceneManager::FindObjectsOfType<Impostor>();
  if (!impostors.empty()) {
    // The placeholder can be destroyed while the frames below run, so it is held through a Ref and
    // asked again on each test. Once it is gone, the wait counts as finished.
    engine::Ref<Impostor> impostor(impostors[static_cast<size_t>(n) % impostors.size()]);
    selection->ClearStack();
    interaction->TryInteract(impostor.get(), engine::RaycastHit{}, true);
    // False after 30 seconds, in which case the switch is not counted as a pick.
    return RunUntil([&] { return !impostor.get() || impostor.get()->IsCarShown(); }, 30);
  }
  // Reached only when no placeholder is left in the room. The number wraps around the list: with 5
  // cars, pick 7 takes the one at index 2.
  auto cars = engine::SceneManager::FindObjectsOfType<Client::Car>();
  if (cars.empty()) return false;
  selection->ClearStack();
  interaction->TryInteract(cars[static_cast<size_t>(n) % cars.size()], engine::RaycastHit{}, true);
  Frames(30);
  return true;
}

}  // namespace

SoakResult RunSoak(int switches, const std::function<void(const SoakSample&)>& onSample) {
  SoakResult result;
  engine::Log::SetConsole(false);
  setenv("VELLMORA_CREDENTIALS", "file", 1);
  engine::MainThread::SetCurrentAsMain();
  // The process id keeps the storage of parallel runs apart.
  const fs::path root = fs::temp_directory_path() / ("vellmora-soak-" + std::to_string(::getpid()));
  engine::Storage::SetRoot((root / "cache").string());
  engine::Storage::SetDataRoot((root / "data").string());
  devserver::DevServer server({.contentDir = DemoContent()});
  if (!server.Start()) {
    result.failure = "the devserver did not start";
    return result;
  }
  engine::RemoteConfig::Shared().SetAddress(server.BaseUrl() + "remote-config");
  Client::Deployment::QueueSolveSpeed = 0;
  app::RegisterComponentTypes();
  app::RegisterScenes();
  if (!engine::SceneManager::LoadSceneNow(app::kMainSceneName)) {
    result.failure = "the main scene did not load";
    return result;
  }
  if (!RunUntil(
          [] {
            auto* data = Base::InstanceManifest::GetInstance<Client::DataManager>();
            return data && data->AllDataFetched();
          },
          30)) {
    // The player is reset before the return because the devserver is a local and stops when this
    // function ends.
    result.failure = "the stock never arrived";
    engine::Player::Reset(true);
    return result;
  }
  result.started = true;
  auto* loader = Base::InstanceManifest::GetInstance<ShowroomManager>();
  const char* rooms[] = {"showroom_main", "showroom_city", "showroom_asp", "showroom_vip"};
  for (int i = 0; i < switches; ++i) {
    // The rooms come in a fixed cycle: switch 1 (i = 0) enters showroom_main, switch 4
    // showroom_vip and switch 5 showroom_main again.
    const std::string room = rooms[i % 4];
    loader->EnterShowroom(room);
    if (!RunUntil([&] { return !loader->IsLoading() && loader->IsInShowroom(); }, 60)) {
      // Leaves the loop, not the function, so the reset and the folder removal below still run and
      // the samples taken so far are returned.
      result.failure = "switch " + std::to_string(i + 1) + " into " + room + " did not finish";
      break;
    }
    if (Pick(i)) ++result.picks;
    Frames(40);  // the loading screen's fade, destructions and the sweep of unused assets
    // The server's request log lives in this process, so left to grow it would show up in the
    // resident memory measured next.
    server.ClearRequests();
    SoakSample s;
    s.index = i + 1;
    s.showroom = room;
    s.residentMB = benchmem::ResidentMB();
    auto* loading = engine::SceneManager::FindObjectOfType<LoadingScreenManager>();
    s.loadingShown = loading && loading->IsVisible;
    auto* input = Platform::P::InputManager();
    auto* taps = Platform::P::StandardInteraction();
    // The configurator room holds taps for its own controls while it stands; elsewhere nothing may.
    s.inputHeld = room != "showroom_asp" && ((input && !input->active()) || (taps && !taps->Active()));
    s.listeners = Listeners();
    // Called before the sample is moved into the result, which leaves s without its contents.
    if (onSample) onSample(s);
    result.samples.push_back(std::move(s));
  }
  engine::Player::Reset(true);
  std::error_code ec;
  fs::remove_all(root, ec);
  return result;
}

std::vector<std::string> GrownListeners(const SoakResult& r) {
  std::vector<std::string> grown;
  // Index 9 is the sample after the tenth switch, so at least eleven samples are needed for a
  // later one to compare with.
  if (r.samples.size() <= 10) return grown;
  const auto& early = r.samples[9].listeners;
  for (const auto& [name, count] : r.samples.back().listeners) {
    auto it = early.find(name);
    // A list that did not exist at the tenth switch starts from 0, so 2 listeners there now read
    // "name 0 -> 2".
    const size_t before = it == early.end() ? 0 : it->second;
    if (count > before) grown.push_back(name + " " + std::to_string(before) + " -> " + std::to_string(count));
  }
  return grown;
}

double ResidentRatio(const SoakResult& r) {
  // Too short a run reports 1, meaning no growth; otherwise 400 MB at the tenth sample and 440 MB
  // at the last give 1.1.
  if (r.samples.size() <= 10) return 1;
  return r.samples.back().residentMB / r.samples[9].residentMB;
}

}  // namespace testsupport
