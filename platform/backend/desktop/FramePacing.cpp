#include "platform/backend/desktop/FramePacing.h"

#include <algorithm>

namespace engine::desktop {

double FramePeriod(int targetFrameRate, int vSyncCount, double refreshRate) {
  if (targetFrameRate > 0) return 1.0 / targetFrameRate;
  const double refresh = refreshRate > 0 ? refreshRate : 60.0;
  return std::max(1, vSyncCount) / refresh;
}

FramePacer::Clock::time_point FramePacer::Next(Clock::time_point now, double periodSeconds) {
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(periodSeconds));
  if (started_ && now < due_) return due_;  // an extra frame ran before the one due
  if (!started_ || now - due_ > period) {
    // First frame, or one that ran over by a whole period: the schedule starts at this frame.
    started_ = true;
    due_ = now + period;
  } else {
    due_ += period;
  }
  return due_;
}

FramePacer::Clock::duration FramePacer::Wait(double periodSeconds) {
  const auto now = Clock::now();
  const auto due = Next(now, periodSeconds);
  if (due <= now) return Clock::duration::zero();
  wait_.Until(due);
  return Clock::now() - now;
}

}  // namespace engine::desktop
