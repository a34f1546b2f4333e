#pragma once
// How long one windowed frame lasts, and the wait that keeps frames to that length.
//
// The application's target frame rate comes first; otherwise vertical sync (every n-th refresh of
// the display); with neither, the display's refresh rate. The window never runs unpaced: a
// display that does not block on presentation (a virtual frame buffer, some drivers) would
// otherwise draw a still picture as fast as the processor allows.
#include <chrono>

#include "platform/core/FrameWait.h"

namespace engine::desktop {

// Seconds per frame. targetFrameRate <= 0: none asked for; vSyncCount <= 0: no vertical sync;
// refreshRate <= 0: unknown (taken as 60 Hz).
double FramePeriod(int targetFrameRate, int vSyncCount, double refreshRate);

// Keeps frames to a period on a fixed schedule, so the time the frame's own work takes does not
// add to the wait. A frame that ran later than a whole period starts the schedule anew instead
// of being followed by a burst of unpaced frames. A result posted for the main thread cuts the
// wait short for an extra frame (engine::FrameWait); the frame that was due stays due.
class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;
  // Waits until the next frame is due. Returns the time waited.
  Clock::duration Wait(double periodSeconds);
  // The time the next frame is due, after `now`, for the period (used by Wait; public for tests).
  Clock::time_point Next(Clock::time_point now, double periodSeconds);

 private:
  Clock::time_point due_{};
  bool started_ = false;
  FrameWait wait_;
};

}  // namespace engine::desktop
