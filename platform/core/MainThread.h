#pragma once
// The main-thread queue and the small worker pool. Other threads never touch engine objects:
// they post closures here, and the player runs them on the main thread once per frame.
#include <functional>

namespace engine {

namespace MainThread {
// Thread-safe. The closure runs on the main thread during the next frame's queue drain.
void Post(std::function<void()> fn);
// Runs every closure posted so far (called by the player; tests may call it directly).
// Returns how many ran.
size_t Drain();
// True on the thread that first used the engine (or the one set with SetCurrentAsMain).
bool IsMainThread();
void SetCurrentAsMain();
// Closures posted but not yet run.
size_t Pending();
// Drops every closure posted so far without running it (between tests).
void Discard();
}  // namespace MainThread

namespace Workers {
// Runs the closure on a worker thread of a small shared pool (two threads by default).
void Run(std::function<void()> fn);
// Blocks until every queued job has finished (tests, shutdown).
void WaitIdle();
}  // namespace Workers

}  // namespace engine
