#pragma once
// Staged initialisation: managers register callbacks for named stages; whoever reaches a moment
// fires its stage. A callback added after a one-shot stage fired runs at once; recurring stages
// run every callback ever added each time they fire.
#include <functional>
#include <map>
#include <string>

#include "core/Stage.h"
#include "platform/core/Event.h"
#include "platform/core/Log.h"

namespace Base {

template <typename S>
class InitManager {
 public:
  struct InitExecution {
    S Stage{};
    bool HasFired = false;
    bool Reoccurring = false;
    engine::Event<> Run;
  };
  using Table = std::map<S, InitExecution>;

  static Table GenerateStages() {
    Table t;
    for (S s : StageTraits<S>::Values()) {
      InitExecution e;
      e.Stage = s;
      t.emplace(s, std::move(e));
    }
    return t;
  }

  static void Initialize(Table stages) {
    if (hasInitialized) return;
    std::string names;
    for (auto& [s, e] : stages) names += (names.empty() ? "" : ", ") + StageTraits<S>::Name(s);
    engine::Log::Info("[EXE] Initialize " + names);
    executionStages = std::move(stages);
    hasInitialized = true;
  }

  // Returns a token for RemoveFunction while the callback stays registered (0 when it ran at once
  // or the stage is unknown).
  static engine::EventToken AddFunction(std::function<void()> action, S stage) {
    auto it = executionStages.find(stage);
    if (it == executionStages.end()) return 0;
    engine::Log::Info("[EXE] <b>REGISTER</b> " + StageTraits<S>::Name(stage));
    InitExecution& e = it->second;
    if (!e.HasFired || e.Reoccurring) return e.Run.Add(std::move(action));
    if (action) action();
    return 0;
  }
  // Takes back a callback of a recurring stage, so that an object that goes away is not called by
  // the stage's next run.
  static void RemoveFunction(engine::EventToken token, S stage) {
    auto it = executionStages.find(stage);
    if (token && it != executionStages.end()) it->second.Run.Remove(token);
  }

  static void InitializeStage(S stage) {
    auto it = executionStages.find(stage);
    std::string name = StageTraits<S>::Name(stage);
    if (it == executionStages.end()) {
      engine::Log::Info("[EXE] <b>" + name + "<b/> isn't registered. Stage won't be executed!");
      return;
    }
    InitExecution& e = it->second;
    if (e.HasFired && !e.Reoccurring) {
      engine::Log::Info("[EXE] <b>INVALID</b> " + name + " was already fired");
      return;
    }
    size_t count = e.Run.Count();
    engine::Log::Info("[EXE] <b>Run</b> " + name + " with " + (count ? std::to_string(count) : std::string()) +
                      " listeners");
    e.Run.Invoke();
    // A callback may have reset the table (tests); look the entry up again.
    auto again = executionStages.find(stage);
    if (again != executionStages.end()) again->second.HasFired = true;
  }

  static bool HasInitialized() { return hasInitialized; }
  static Table& Stages() { return executionStages; }
  // Forgets the installed table (between tests).
  static void Reset() {
    executionStages.clear();
    hasInitialized = false;
  }

 private:
  static inline Table executionStages;
  static inline bool hasInitialized = false;
};

}  // namespace Base
