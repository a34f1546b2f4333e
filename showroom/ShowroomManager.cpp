/*
 * Carries a showroom load through a chain of asynchronous steps: the delay, teardown, manifest
 * request, configuration check, spawning and finish. A load is current while its generation is the
 * newest and loading_ is set, and the later steps check this before they change anything. Spawning
 * fills a latch with one slot for the environment and one for each object, and the full latch
 * leads to FinishStep. A load that breaks off goes to FailLoad, which clears loading_ and thereby
 * silences whatever that load still has under way.
 */
#include "showroom/ShowroomManager.h"

#include "catalogue/Car.h"
#include "core/Hub.h"
#include "core/InitManager.h"
#include "core/Stage.h"
#include "net/EventManager.h"
#include "net/Request.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/text/TextFormat.h"
#include "platform/tween/Tween.h"
#include "showroom/ContentManager.h"
#include "showroom/ImpostorManager.h"
#include "showroom/NameTagManager.h"
#include "ui/UIManager.h"

namespace Log = engine::Log;
using Client::Stage;
using Client::Models::Objects::CarComponent;
using Stages = Base::InitManager<Stage>;

// What the callbacks of one load share. They hold it by shared pointer, so the manifest being
// walked and the latch stay alive even when a newer load replaces manifest_.
struct ShowroomManager::Load {
  uint64_t generation = 0;
  std::shared_ptr<const ShowroomManifest> manifest;
  std::shared_ptr<Misc::RaceCondition> latch;
};

namespace {

bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos; }

void ShowStopper() {
  if (auto* ui = Platform::P::UIManager())
    if (StopperController* stopper = ui->Stopper.get()) stopper->Show(false);
}

void HideStopper() {
  if (auto* ui = Platform::P::UIManager())
    if (StopperController* stopper = ui->Stopper.get()) stopper->Hide(false);
}

LoadingScreenManager* Loading() {
  auto* ui = Platform::P::UIManager();
  return ui ? ui->LoadingManager.get() : nullptr;
}

}  // namespace

void ShowroomManager::Awake() {
  Base::InstanceManifest::Register(this);
  handlers[ObjectType::Car] = [this](const ShowroomObject& objectData, std::function<void()> onSpawn) {
    HandleCar(objectData, std::move(onSpawn));
  };
}

// ---- entering ---------------------------------------------------------------------------------------

void ShowroomManager::EnterShowroom(const std::string& showroomId) {
  stopwatchStart_ = engine::Time::realtimeSinceStartup;
  showroomID_ = showroomId;
  pendingID_ = showroomId;
  ShowStopper();
  isInShowroom_ = true;
  loading_ = true;
  // From here on the callbacks of earlier loads no longer count as current.
  const uint64_t generation = ++generation_;
  engine::Ref<ShowroomManager> self(this);
  engine::Invoke(
      kEnterDelay,
      [self, generation] {
        if (self) self->DeferredStep(generation);
      },
      true)
      .SetTarget(this);
}

void ShowroomManager::DeferredStep(uint64_t generation) {
  // Read when the delay ends, not when it began, so this is the id entered last. The generation
  // still belongs to the entry that started the delay, and ManifestStep drops the answer if that
  // one is outdated.
  const std::string id = pendingID_;
  engine::Ref<ShowroomManager> self(this);
  auto afterTeardown = [self, generation, id] {
    if (!self) return;
    // Raised only after the old content is torn down; a panorama still open closes on this stage.
    Stages::InitializeStage(Stage::OnMapExit);
    Log::Info("[CONTENT] entering showroom " + id);
    auto* queue = Base::B::EventManager();
    if (!queue) {
      self->FailLoad(generation);
      return;
    }
    if (auto* requests = queue->RequestManager()) {
      // Post is given only the path, so the id has to be in the request body before it is called.
      requests->Body = std::vector<Base::Networking::HTTP::Parameter>{{"showroomId", id}};
      requests->UpdateBody();
    }
    queue->Post(
        ManifestPath, nullptr, nullptr,
        [self, generation](const Base::Networking::HTTP::Body& body, const Base::Networking::HTTP::Headers&) {
          if (self) self->ManifestStep(generation, body);
        },
        [self, generation, id](Base::Networking::HTTP::Status status) {
          if (!self || !self->IsCurrent(generation)) return;
          Log::Error("[CONTENT] Error, manifest of showroom " + id + " couldn't be downloaded (" +
                     Base::Networking::HTTP::ToString(status) + ")");
          self->FailLoad(generation);
        },
        nullptr);
  };
  if (auto* content = Platform::P::ContentManager()) {
    content->DestroyEverything(afterTeardown);
  } else {
    afterTeardown();
  }
}

void ShowroomManager::ManifestStep(uint64_t generation, const Base::Networking::HTTP::Body& body) {
  // The answer to a load that a newer entry has replaced changes nothing.
  if (!IsCurrent(generation)) return;
  const std::string text(body.begin(), body.end());
  Log::Info("[DATA] Showroom Manifest: \n " + text);
  // Parsed into a fresh object, so text that cannot be read leaves manifest_ as it was.
  auto read = std::make_shared<ShowroomManifest>();
  if (Client::Models::Objects::ReadShowroomManifest(text, *read) != engine::json::Status::Ok) {
    Log::Error("[CONTENT] Error, manifest of showroom " + showroomID_ + " can't be read\n" + text);
    FailLoad(generation);
    return;
  }
  manifest_ = std::move(read);
  ConfigurationStep(generation);
}

void ShowroomManager::ConfigurationStep(uint64_t generation) {
  // An id of nothing but white space counts as empty too. The check comes before the loading
  // screen is shown and anything is spawned.
  if (IsBlank(manifest_->Envrionment)) {
    Log::Error("[CONTENT] Error, environment ID is empty");
    FailLoad(generation);
    return;
  }
  auto load = std::make_shared<Load>();
  load->generation = generation;
  load->manifest = manifest_;
  // Slot 0 is the environment and slot i + 1 is object i, so a manifest with three objects needs
  // four slots. Even an empty object list leaves one slot to wait for.
  load->latch = std::make_shared<Misc::RaceCondition>(static_cast<int>(manifest_->Objects.size()) + 1);
  // The stopper has covered the view since EnterShowroom; the loading screen takes over from it
  // here.
  HideStopper();
  engine::Ref<ShowroomManager> self(this);
  auto spawn = [self, load] {
    if (self && self->IsCurrent(load->generation)) self->SpawnStep(load);
  };
  if (LoadingScreenManager* loading = Loading()) {
    loading->ShowLoading(manifest_->Type, LoadingType::ProgressBar, spawn);
  } else {
    spawn();
  }
  load->latch->OnReady.Add([self, generation] {
    if (self) self->FinishStep(generation);
  });
}

void ShowroomManager::SpawnStep(std::shared_ptr<Load> load) {
  engine::Ref<ShowroomManager> self(this);
  const uint64_t generation = load->generation;
  // Each slot is set once, and only for the load it belongs to.
  auto slotSetter = [self, load](int slot) {
    // The flag is shared by every copy of the returned function, so a handler may copy its
    // callback freely and the slot is still set only once.
    auto done = std::make_shared<bool>(false);
    return [self, load, slot, done] {
      if (*done || !self || !self->IsCurrent(load->generation)) return;
      *done = true;
      load->latch->Set(slot, true);
    };
  };

  auto* content = Platform::P::ContentManager();
  const std::string environment = load->manifest->Envrionment;
  if (!content) {
    FailLoad(generation);
    return;
  }
  auto environmentDone = slotSetter(0);
  content->SpawnScene(
      environment, [environmentDone](engine::Scene*) { environmentDone(); },
      [self, generation](float fraction) {
        if (!self || !self->IsCurrent(generation)) return;
        // The fraction becomes a percentage: 0.25 is shown as 25.
        if (LoadingScreenManager* loading = Loading()) loading->SetProgress(fraction * 100);
      },
      [self, generation, environment] {
        if (!self || !self->IsCurrent(generation)) return;
        Log::Error("[CONTENT] Error, environment " + environment + " couldn't be loaded");
        // The spawns are cancelled first. FailLoad then ends the load, and slot callbacks that
        // still arrive are ignored.
        if (auto* c = Platform::P::ContentManager()) c->Cancel();
        self->FailLoad(generation);
      });

  const auto& objects = load->manifest->Objects;
  for (size_t i = 0; i < objects.size(); ++i) {
    // A callback may run inside SpawnScene or a handler and fail the load or start another one;
    // the remaining objects must then not be spawned.
    if (!IsCurrent(generation)) return;
    const ShowroomObject& object = objects[i];
    auto done = slotSetter(static_cast<int>(i) + 1);
    auto handler = handlers.find(object.Metadata.objectType);
    if (handler == handlers.end() || !handler->second) {
      Log::Error(engine::text::Format("[Kyvo] [ShowroomManager] {0} doesn't have registered handler. On object ({1})",
                                      std::string(Client::Models::Objects::ToString(object.Metadata.objectType)),
                                      object.ID));
      // Nothing will build it; it must not hold the showroom back.
      done();
      continue;
    }
    // From here the handler owns the slot: if it never calls done, the latch stays open and the
    // loading screen stays up.
    handler->second(object, done);
  }
}

void ShowroomManager::FinishStep(uint64_t generation) {
  // Also stops a load that has already failed from raising OnMapEnter when its latch fills.
  if (!IsCurrent(generation)) return;
  // Cleared before OnMapEnter is raised, so its listeners already see IsLoading as false.
  loading_ = false;
  hasStood_ = true;
  Stages::InitializeStage(Stage::OnMapEnter);
  // Cleared after the stage call, so listeners running inside that call can still read the flag.
  isPromisingCar_ = false;
  // Stays 0 without a loading screen, so the timing line below then counts the entry delay alone.
  float fade = 0;
  if (LoadingScreenManager* loading = Loading()) {
    fade = loading->fadeTime;
    loading->HideLoading();
  }
  const double seconds = engine::Time::realtimeSinceStartup - stopwatchStart_;
  Log::Warning(engine::text::Format("DOWNLOAD: {0:### ###} sec", seconds));
  // Where the time went, for whoever tunes the pacing.
  auto* queue = Base::InstanceManifest::GetInstance<Base::Networking::EventManager>();
  Log::Info(engine::text::Format(
      "[CONTENT] {0} stands {1:F3} s after start-up; requests waited {2:F3} s for the pump; the entry delay and "
      "the loading fade took {3:F3} s",
      showroomID_, static_cast<double>(engine::Time::realtimeSinceStartup), queue ? queue->WaitingSeconds() : 0.0,
      static_cast<double>(kEnterDelay + fade)));
}

void ShowroomManager::FailLoad(uint64_t generation) {
  // The first failure clears loading_, so a second one from the same load returns here, and an old
  // load cannot take away the covers of a newer one.
  if (!IsCurrent(generation)) return;
  loading_ = false;
  HideStopper();
  if (LoadingScreenManager* loading = Loading()) loading->HideLoading();
  // Before any showroom stood, nothing stands: the start screen may try again.
  if (!hasStood_) {
    isInShowroom_ = false;
    manifest_.reset();
  }
}

// ---- the car handler ----------------------------------------------------------------------------------

void ShowroomManager::HandleCar(const ShowroomObject& objectData, std::function<void()> onSpawn) {
  std::shared_ptr<CarComponent> car = objectData.FindComponent<CarComponent>();
  if (!car) {
    Log::Error(engine::text::Format(
        "[Kyvo] [ShowroomManager] ShowroomObject ({0}) with ObjectType {1} doesn't contain CarComponent. Car is being "
        "skipped",
        objectData.ID, std::string(Client::Models::Objects::ToString(objectData.Metadata.objectType))));
    // A car that cannot be built still reports back, because its slot would otherwise hold the
    // whole showroom.
    if (onSpawn) onSpawn();
    return;
  }
  const std::string name = car->HumanName.empty() ? "Couldn't get data" : car->HumanName;
  const engine::Vector3 position = objectData.Orientation.Position;
  const float yPos = car->carYPos;
  auto* content = Platform::P::ContentManager();
  // Chooses between the real car, spawned now, and an impostor that stands in for it.
  if (car->DownloadImidiate) {
    if (!content) {
      if (onSpawn) onSpawn();
      return;
    }
    // The callback takes copies of the object, name and position, since it may run after this call
    // has returned.
    content->SpawnObject(objectData.ID, objectData.Orientation,
                         [objectData, name, position, yPos, onSpawn](engine::GameObject* spawned) {
                           if (!spawned) {
                             Log::Error("[Kyvo] [ShowroomManager] car " + objectData.ID + " couldn't be spawned");
                           } else {
                             // The spawned object need not have a Car component; its name tag is
                             // made either way.
                             if (auto* behaviour = spawned->GetComponent<Client::Car>())
                               behaviour->ObjectData = objectData;
                             if (auto* tags = Platform::P::NameTagManager())
                               tags->CreateNametag(position, name, objectData.ID, yPos, nullptr);
                           }
                           // Called after a failed spawn as well, so one missing car does not keep
                           // the showroom from opening.
                           if (onSpawn) onSpawn();
                         });
    return;
  }
  Impostor* impostor = nullptr;
  if (auto* impostors = Platform::P::ImpostorManager()) {
    // The impostor manager takes over onSpawn here; without one it is called directly below, so
    // the slot is filled on both paths.
    impostor = impostors->CreateImpostor(ImpostorData{objectData}, onSpawn);
  } else if (onSpawn) {
    onSpawn();
  }
  // Made outside the spawn callback, because the tag is given the impostor itself, or nullptr if
  // there is none. Cars spawned at once pass nullptr as well.
  if (auto* tags = Platform::P::NameTagManager()) tags->CreateNametag(position, name, objectData.ID, yPos, impostor);
}
