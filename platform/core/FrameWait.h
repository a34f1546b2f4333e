#pragma once
// The wait between two frames of a main loop. It sleeps until the next frame is due, unless a
// closure is posted for the main thread first (a finished request, a file read, a step handed to
// the next frame): then it returns at once, and the loop runs an extra frame that takes the result
// up instead of letting it wait for the next tick. A chain of requests, each sent when the previous one is answered,
// then costs the network's time rather than a frame per answer.
//
// A few early frames per scheduled frame at most: a stream of posts (a download handed over piece
// by piece) cannot make the loop run unpaced. A loop without posts keeps its schedule exactly.
#include <chrono>

namespace engine {

class FrameWait {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kEarlyFramesPerPeriod = 3;

  // Waits until `due`, or less when a closure is posted. True when it returned
  // early; the frame that was due stays due (the caller keeps `due` for its next wait).
  bool Until(Clock::time_point due);

 private:
  Clock::time_point due_{};
  int early_ = 0;
};

}  // namespace engine
