/*
 * Holds closures for the main thread in one mutex-guarded queue and runs background jobs on a pool
 * of two threads. Post wakes a main loop blocked in WaitForPost, and Drain then takes the whole
 * batch and runs it outside the lock. The pool hands out jobs in order, and its destructor
 * finishes the queued ones before joining.
 */
#include "platform/core/MainThread.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {
namespace {

struct Queue {
  std::mutex mutex;
  std::condition_variable posted;
  std::vector<std::function<void()>> items;
  // Closures wait for the next drain.
  bool pending = false;
  // The next frame was asked for at once (RequestFrame).
  bool frameRequested = false;
  // Taken when the queue is first used, so the first caller's thread counts as main until
  // SetCurrentAsMain.
  std::thread::id mainId = std::this_thread::get_id();
};

Queue& MainQueue() {
  static Queue q;
  return q;
}

class Pool {
 public:
  explicit Pool(unsigned count) {
    for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this] { Loop(); });
  }
  ~Pool() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
  }
  void Run(std::function<void()> fn) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(fn));
    }
    wake_.notify_one();
  }
  void WaitIdle() {
    std::unique_lock lock(mutex_);
    // A running job has already left jobs_, so busy_ must be checked as well.
    idle_.wait(lock, [this] { return jobs_.empty() && busy_ == 0; });
  }

 private:
  void Loop() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        // Reached without a job just when stopping; jobs still queued at that point run first.
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
        // Counted under the same lock as the pop, so WaitIdle can't see an empty queue while a job
        // is in hand.
        ++busy_;
      }
      job();
      {
        std::lock_guard lock(mutex_);
        --busy_;
      }
      idle_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> threads_;
  unsigned busy_ = 0;
  bool stopping_ = false;
};

Pool& WorkerPool() {
  static Pool pool(2);
  return pool;
}

}  // namespace

namespace MainThread {
void Post(std::function<void()> fn) {
  if (!fn) return;
  auto& q = MainQueue();
  bool wake = false;
  {
    std::lock_guard lock(q.mutex);
    q.items.push_back(std::move(fn));
    // Three posts before a drain notify once, since the first already set pending.
    if (!q.pending) wake = q.pending = true;
  }
  if (wake) q.posted.notify_one();
}

size_t Drain() {
  auto& q = MainQueue();
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(q.mutex);
    // Swapping lets closures call Post without deadlock; what they post waits for the next drain.
    batch.swap(q.items);
    q.pending = false;
  }
  for (auto& fn : batch) fn();
  return batch.size();
}

bool IsMainThread() { return std::this_thread::get_id() == MainQueue().mainId; }

void SetCurrentAsMain() {
  auto& q = MainQueue();
  std::lock_guard lock(q.mutex);
  q.mainId = std::this_thread::get_id();
}

size_t Pending() {
  auto& q = MainQueue();
  std::lock_guard lock(q.mutex);
  return q.items.size();
}
void Discard() {
  auto& q = MainQueue();
  // Declared outside the lock's scope so the closures are destroyed after the mutex is released.
  std::vector<std::function<void()>> dropped;
  {
    std::lock_guard lock(q.mutex);
    dropped.swap(q.items);
    q.pending = false;
  }
}

void RequestFrame() {
  auto& q = MainQueue();
  {
    std::lock_guard lock(q.mutex);
    q.frameRequested = true;
  }
  q.posted.notify_one();
}

bool WaitForPost(std::chrono::steady_clock::time_point deadline) {
  auto& q = MainQueue();
  std::unique_lock lock(q.mutex);
  const bool woken = q.posted.wait_until(lock, deadline, [&q] { return q.pending || q.frameRequested; });
  // The request is used up here, while pending stays set until Drain or Discard, so waiting again
  // before that returns at once.
  q.frameRequested = false;
  return woken;
}
}  // namespace MainThread

namespace Workers {
void Run(std::function<void()> fn) {
  if (fn) WorkerPool().Run(std::move(fn));
}
void WaitIdle() { WorkerPool().WaitIdle(); }
}  // namespace Workers

}  // namespace engine
