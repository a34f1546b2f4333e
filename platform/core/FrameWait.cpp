/*
 * Counts early returns for the current due time; once three are used, a further wait for it sleeps
 * through.
 */
#include "platform/core/FrameWait.h"

#include <thread>

#include "platform/core/MainThread.h"

namespace engine {

bool FrameWait::Until(Clock::time_point due) {
  if (due != due_) {
    due_ = due;
    early_ = 0;
  }
  if (early_ >= kEarlyFramesPerPeriod) {
    std::this_thread::sleep_until(due);
    return false;
  }
  if (!MainThread::WaitForPost(due)) return false;
  ++early_;
  return true;
}

}  // namespace engine
