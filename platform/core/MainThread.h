#pragma once
// The main-thread queue and the small worker pool. Other threads never touch engine objects:
// they post closures here, and the player runs them on the main thread once per frame. A posted
// closure (a finished request, a file read, an asynchronous step the main thread hands to the next
// frame) also wakes a main loop that waits for its next frame, so the result is taken up at once
// rather than at the next frame tick.
#include <chrono>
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
// Asks a main loop that waits for its next frame to run it at once (work that counts frames, such
// as the start-up's first stages, need not wait for the frame ticks).
void RequestFrame();
// Blocks until a posted closure waits to be run, a frame was requested, or the deadline passes.
// True in the first two cases.
bool WaitForPost(std::chrono::steady_clock::time_point deadline);
}  // namespace MainThread

namespace Workers {
// Runs the closure on a worker thread of a small shared pool (two threads by default).
void Run(std::function<void()> fn);
// Blocks until every queued job has finished (tests, shutdown).
void WaitIdle();
}  // namespace Workers

}  // namespace engine
