#pragma once
// Frame time, advanced once per frame by the player. Scaled values follow timeScale; unscaled and
// realtime values do not.
#include <cstdint>

namespace engine {

struct Time {
  static inline float deltaTime = 0;          // scaled seconds of this frame
  static inline float unscaledDeltaTime = 0;  // real seconds of this frame
  static inline float time = 0;               // scaled seconds since start-up
  static inline float unscaledTime = 0;       // real seconds since start-up, frame-stepped
  static inline float realtimeSinceStartup = 0;
  static inline float timeScale = 1;
  static inline float fixedDeltaTime = 0.02f;
  static inline float maximumDeltaTime = 1.0f / 3.0f;
  static inline int64_t frameCount = 0;  // number of the frame being run (1 for the first)
  static inline bool inFixedTimeStep = false;
};

}  // namespace engine
