#pragma once
// The player runs frames. Each frame, in order: advance time; input hooks; queued scene loads;
// Start of components not yet started; FixedUpdate (fixed 0.02 s steps); Update; the main-thread
// queue and the routines waiting for the next frame, a time, a condition or a result, in the order
// they were started; tween hooks (tweens and delayed calls); LateUpdate; render hooks; routines
// waiting for the end of the frame; pending destructions.
#include <cstdint>
#include <functional>

namespace engine {

enum class FramePhase { Input = 0, Tweens = 1, Render = 2, FrameEnd = 3 };

class Player {
 public:
  // One frame with a manual clock of dt real seconds (tests): timing is exact.
  static void Step(float dt = 1.0f / 60.0f);
  // Several frames of dt each.
  static void StepFrames(int count, float dt = 1.0f / 60.0f);
  // One frame measured by the real clock (the application's loop).
  static void Frame();
  static int64_t frameCount();
  static bool inFrame();

  // Called every frame at the given phase, in the order added. Returns an id for RemoveHook.
  static uint64_t AddHook(FramePhase phase, std::function<void()> fn);
  static void RemoveHook(uint64_t id);

  // Destroys every scene and object, stops routines, clears queued work and resets time. Hooks
  // registered by engine subsystems stay unless clearHooks is set.
  static void Reset(bool clearHooks = false);
  // Called by Reset (subsystems keep their per-run state here: tweens, input, ...). RemoveHook
  // takes its id too.
  static uint64_t AddResetHook(std::function<void()> fn);

  // Routines currently scheduled (tests, diagnostics).
  static size_t RoutineCount();
};

}  // namespace engine
