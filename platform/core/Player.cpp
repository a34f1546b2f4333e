/*
 * Runs the frame: it advances the clocks, then calls hooks, component steps, posted closures,
 * routines and destroys in a fixed order. All of its state sits in one PlayerState that Step,
 * Frame and Reset share. Components enter the step lists through the runtime functions, but are
 * stepped only once RunStarts has called their Start. Routines are coroutines that run to their
 * first wait when started, and are later resumed by RunRoutines when that wait is over. Callbacks
 * may change the lists while these are being walked, so loops go by index, work on copies or leave
 * holes.
 */
#include "platform/core/Player.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace engine {

namespace {

// A component stores its index here in slot_, and a removed one leaves a null entry, counted in
// holes, until Compact.
struct StepList {
  std::vector<Component*> items;
  size_t holes = 0;
};

struct Hook {
  uint64_t id;
  std::function<void()> fn;
};

struct DelayedDestroy {
  Ref<Object> target;
  // In scaled game time, so a time scale of 0 holds the destroy back.
  float at;
};

struct PlayerState {
  StepList lists[3];  // update, late update, fixed update
  std::vector<Ref<Component>> startQueue;
  std::vector<std::unique_ptr<detail::RoutineState>> routines;
  uint64_t nextRoutineId = 1;
  std::vector<Hook> hooks[4];
  std::vector<Hook> resetHooks;
  uint64_t nextHookId = 1;
  std::vector<Ref<Object>> destroyQueue;
  std::vector<DelayedDestroy> delayedDestroys;
  float fixedAccumulator = 0;
  bool inFrame = false;
  // Depth of nested Run calls; compaction waits until it is back to 0.
  int iterating = 0;
  std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
  bool hasLast = false;
  std::chrono::steady_clock::time_point startup = std::chrono::steady_clock::now();
};

PlayerState& P() {
  static PlayerState p;
  return p;
}

constexpr int kListUpdate = 0, kListLate = 1, kListFixed = 2;
constexpr uint32_t kListBits[3] = {kStepUpdate, kStepLateUpdate, kStepFixedUpdate};

}  // namespace

// ---- step lists ----------------------------------------------------------------------------

struct StepAccess {
  static void Register(Component* c) {
    auto& p = P();
    for (int i = 0; i < 3; ++i) {
      // A slot of 0 or more means already listed, so registering twice adds no second entry.
      if (!(c->steps_ & kListBits[i]) || c->slot_[i] >= 0) continue;
      c->slot_[i] = static_cast<int32_t>(p.lists[i].items.size());
      p.lists[i].items.push_back(c);
    }
  }
  static void Unregister(Component* c) {
    auto& p = P();
    for (int i = 0; i < 3; ++i) {
      if (c->slot_[i] < 0) continue;
      // Nulling instead of erasing keeps a running loop's index and the other components' slots
      // valid.
      p.lists[i].items[static_cast<size_t>(c->slot_[i])] = nullptr;
      ++p.lists[i].holes;
      c->slot_[i] = -1;
    }
  }
  // Closes the gaps and keeps the order: [A, null, B] becomes [A, B], and B's slot goes from 2 to
  // 1.
  static void Compact(int i) {
    auto& list = P().lists[i];
    if (list.holes == 0) return;
    size_t w = 0;
    for (size_t r = 0; r < list.items.size(); ++r) {
      Component* c = list.items[r];
      if (!c) continue;
      c->slot_[i] = static_cast<int32_t>(w);
      list.items[w++] = c;
    }
    list.items.resize(w);
    list.holes = 0;
  }
  static void QueueStart(Component* c) {
    if (c->startQueued_) return;
    c->startQueued_ = true;
    P().startQueue.emplace_back(c);
  }
  static void RunStarts() {
    auto& q = P().startQueue;
    // The size is read again on each pass, so components queued by a Start call are started in the
    // same run.
    for (size_t i = 0; i < q.size(); ++i) {
      Component* c = q[i].get();
      if (!c) continue;
      // Cleared before the live test, so a component that is skipped because it isn't live can be
      // queued again later.
      c->startQueued_ = false;
      if (c->started_ || !c->live_) continue;
      c->started_ = true;
      c->Start();
    }
    q.clear();
  }
  template <int List>
  static void Run() {
    auto& items = P().lists[List].items;
    ++P().iterating;
    for (size_t i = 0; i < items.size(); ++i) {
      Component* c = items[i];
      // Null entries were unregistered, perhaps earlier in this same pass. Components that
      // registered but haven't had Start are passed over until a later frame.
      if (!c || !c->started_) continue;
      if constexpr (List == kListUpdate) c->Update();
      else if constexpr (List == kListLate) c->LateUpdate();
      else c->FixedUpdate();
    }
    --P().iterating;
    if (P().iterating == 0) Compact(List);
  }
};

namespace {
// A running routine stops when it next suspends; a suspended one is ended now.
void Stop(detail::RoutineState& r) {
  if (r.running) {
    // A coroutine can't be destroyed while it is executing, so Resume does it once control comes
    // back.
    r.stopRequested = true;
  } else {
    // The entry itself stays in the list until RunRoutines erases it, so loops over the routines
    // aren't disturbed.
    r.done = true;
    if (r.top) r.top.destroy();
    r.top = {};
  }
}
}  // namespace

namespace runtime {
void RegisterSteps(Component* c) { StepAccess::Register(c); }
void UnregisterSteps(Component* c) { StepAccess::Unregister(c); }
void QueueStart(Component* c) { StepAccess::QueueStart(c); }

void QueueDestroy(Object* obj, float delaySeconds) {
  if (delaySeconds > 0) P().delayedDestroys.push_back({Ref<Object>(obj), Time::time + delaySeconds});
  else P().destroyQueue.emplace_back(obj);
}

void StopRoutinesOf(Component* c) {
  for (auto& r : P().routines) {
    if (r && !r->done && r->host == c) Stop(*r);
  }
}
}  // namespace runtime

// ---- routines ------------------------------------------------------------------------------

void Routine::promise_type::unhandled_exception() {
  try {
    // Rethrows the exception in flight so that the handlers below can tell its type.
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("A routine ended with an exception: ") + e.what());
  } catch (...) {
    Log::Error("A routine ended with an exception");
  }
  if (state) state->stopRequested = true;
}

namespace detail {
void BeginWait(RoutineState* s, WaitKind kind, double seconds, std::function<bool()> predicate,
               std::shared_ptr<bool> flag) {
  if (!s) return;
  s->wait = kind;
  // Ready wants a later frame than this one, so even a wait of 0 seconds lasts until the next
  // frame.
  s->waitFrame = Time::frameCount;
  s->predicate = std::move(predicate);
  s->flag = std::move(flag);
  if (kind == WaitKind::Seconds) s->until = Time::time + seconds;
  else if (kind == WaitKind::RealSeconds) s->until = Time::realtimeSinceStartup + seconds;
}
}  // namespace detail

namespace {

void Resume(detail::RoutineState* s) {
  // The old wait is cleared before resuming, so that a new one stored by BeginWait during the call
  // isn't wiped.
  s->wait = detail::WaitKind::None;
  s->predicate = nullptr;
  s->flag.reset();
  s->running = true;
  s->innermost.resume();
  s->running = false;
  if (s->done || s->stopRequested) {
    s->done = true;
    if (s->top) s->top.destroy();
    s->top = {};
  }
}

bool Ready(detail::RoutineState* s) {
  using detail::WaitKind;
  if (s->done || s->stopRequested || s->running) return false;
  if (s->wait == WaitKind::EndOfFrame || s->wait == WaitKind::None) return false;
  // A wait begun in frame 10 can end in frame 11 at the earliest.
  if (Time::frameCount <= s->waitFrame) return false;
  switch (s->wait) {
    case WaitKind::NextFrame: return true;
    case WaitKind::Seconds: return Time::time >= s->until;
    case WaitKind::RealSeconds: return Time::realtimeSinceStartup >= s->until;
    // A missing predicate counts as fulfilled, whereas a missing flag below never does.
    case WaitKind::Until: return !s->predicate || s->predicate();
    case WaitKind::Flag: return s->flag && *s->flag;
    default: return false;
  }
}

void RunRoutines(bool endOfFrame) {
  auto& rs = P().routines;
  // Fixed up front so that routines started during this pass, which have already run to their
  // first wait, aren't visited again.
  size_t count = rs.size();
  for (size_t i = 0; i < count && i < rs.size(); ++i) {
    detail::RoutineState* s = rs[i].get();
    if (!s || s->done) continue;
    if (endOfFrame) {
      if (s->wait == detail::WaitKind::EndOfFrame && !s->running) Resume(s);
    } else if (Ready(s)) {
      Resume(s);
    }
  }
  rs.erase(std::remove_if(rs.begin(), rs.end(), [](auto& r) { return !r || r->done; }), rs.end());
}

}  // namespace

RoutineHandle Component::StartRoutine(Routine routine) {
  if (!routine.valid()) return {};
  // Allowed from the creation step on (before OnEnable has run), as long as the host is enabled on
  // an active object.
  if (!gameObject() || !gameObject()->activeInHierarchy() || !enabled() || !IsAlive()) {
    Log::Warning("Routine couldn't be started because the game object '" +
                 (gameObject() ? gameObject()->name : std::string("?")) + "' is inactive or the component is disabled");
    return {};
  }
  auto state = std::make_unique<detail::RoutineState>();
  state->id = P().nextRoutineId++;
  Routine::Handle h = routine.Release();
  h.promise().state = state.get();
  state->top = h;
  state->innermost = h;
  state->host = this;
  detail::RoutineState* raw = state.get();
  // Listed before the first resume so that the routine can be stopped from within its own first
  // stretch. The state is on the heap, so raw stays valid when the vector grows.
  P().routines.push_back(std::move(state));
  RoutineHandle handle{raw->id};
  Resume(raw);  // runs to its first wait
  return handle;
}

void Component::StopRoutine(RoutineHandle handle) {
  if (!handle) return;
  for (auto& r : P().routines) {
    if (r && r->id == handle.id && !r->done) Stop(*r);
  }
}

void Component::StopAllRoutines() { runtime::StopRoutinesOf(this); }

size_t Player::RoutineCount() {
  size_t n = 0;
  for (auto& r : P().routines)
    if (r && !r->done) ++n;
  return n;
}

// ---- the frame -----------------------------------------------------------------------------

namespace {

void RunHooks(FramePhase phase) {
  auto hooks = P().hooks[static_cast<int>(phase)];  // hooks may add or remove hooks
  for (auto& h : hooks) h.fn();
}

void RunDestroys() {
  auto& p = P();
  if (!p.delayedDestroys.empty()) {
    auto& d = p.delayedDestroys;
    for (auto it = d.begin(); it != d.end();) {
      if (!it->target) {
        it = d.erase(it);
      } else if (Time::time >= it->at) {
        // Due objects join the ordinary queue behind those already there, and are destroyed in
        // this same call.
        p.destroyQueue.push_back(it->target);
        it = d.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Destroying an object may queue more, so this repeats until nothing is left. Moving the queue
  // out keeps such additions away from the loop below, and an object queued twice reads as null
  // the second time.
  while (!p.destroyQueue.empty()) {
    auto queue = std::move(p.destroyQueue);
    p.destroyQueue.clear();
    for (auto& ref : queue)
      if (Object* o = ref.get()) Object::DestroyImmediate(o);
  }
}

void RunFrame(float realDt) {
  auto& p = P();
  p.inFrame = true;
  // Caps the step after a long stall. With a maximum of 0.5, a 2 second gap adds 0.5 to
  // unscaledTime but 2 to realtimeSinceStartup.
  float dt = std::min(realDt, Time::maximumDeltaTime);
  ++Time::frameCount;
  Time::unscaledDeltaTime = dt;
  Time::deltaTime = dt * Time::timeScale;
  Time::unscaledTime += dt;
  Time::time += Time::deltaTime;
  Time::realtimeSinceStartup += realDt;

  RunHooks(FramePhase::Input);
  SceneManager::ProcessQueue();
  // Comes before the step lists so that a component has had Start before its first update.
  StepAccess::RunStarts();

  p.fixedAccumulator += Time::deltaTime;
  Time::inFixedTimeStep = true;
  int fixedSteps = 0;
  // With a fixed step of 0.02 and 0.05 accumulated, two steps run and about 0.01 carries over to
  // the next frame.
  while (p.fixedAccumulator >= Time::fixedDeltaTime && fixedSteps < 16) {
    StepAccess::Run<kListFixed>();
    p.fixedAccumulator -= Time::fixedDeltaTime;
    ++fixedSteps;
  }
  // At the cap the remaining backlog is dropped, so slow fixed steps can't pile up from frame to
  // frame.
  if (fixedSteps == 16) p.fixedAccumulator = 0;
  Time::inFixedTimeStep = false;

  StepAccess::Run<kListUpdate>();
  // Runs before the routines, so a flag set by a posted closure can end a wait in this same frame.
  MainThread::Drain();
  RunRoutines(false);
  RunHooks(FramePhase::Tweens);
  StepAccess::Run<kListLate>();
  RunHooks(FramePhase::Render);
  // Runs after rendering but before the destroys, so these routines can still reach objects queued
  // for destruction.
  RunRoutines(true);
  RunDestroys();
  RunHooks(FramePhase::FrameEnd);
  p.inFrame = false;
}

}  // namespace

void Player::Step(float dt) { RunFrame(std::max(0.0f, dt)); }

void Player::StepFrames(int count, float dt) {
  for (int i = 0; i < count; ++i) Step(dt);
}

void Player::Frame() {
  auto& p = P();
  auto now = std::chrono::steady_clock::now();
  // The first frame, also after a Reset, has no earlier time to measure from and gets 0.
  float dt = p.hasLast ? std::chrono::duration<float>(now - p.last).count() : 0.0f;
  p.last = now;
  p.hasLast = true;
  RunFrame(dt);
}

int64_t Player::frameCount() { return Time::frameCount; }
bool Player::inFrame() { return P().inFrame; }

uint64_t Player::AddHook(FramePhase phase, std::function<void()> fn) {
  auto& p = P();
  // Both kinds of hook draw from one counter, so RemoveHook can search all lists by id alone.
  uint64_t id = p.nextHookId++;
  p.hooks[static_cast<int>(phase)].push_back({id, std::move(fn)});
  return id;
}

void Player::RemoveHook(uint64_t id) {
  auto match = [&](const Hook& h) { return h.id == id; };
  for (auto& list : P().hooks) list.erase(std::remove_if(list.begin(), list.end(), match), list.end());
  auto& resets = P().resetHooks;
  resets.erase(std::remove_if(resets.begin(), resets.end(), match), resets.end());
}

uint64_t Player::AddResetHook(std::function<void()> fn) {
  auto& p = P();
  uint64_t id = p.nextHookId++;
  p.resetHooks.push_back({id, std::move(fn)});
  return id;
}

void Player::Reset(bool clearHooks) {
  auto& p = P();
  SceneManager::Reset(true);
  RunDestroys();
  // Stop and Resume empty top when they destroy a coroutine, so none is destroyed twice here.
  for (auto& r : p.routines)
    if (r && r->top) r->top.destroy();
  p.routines.clear();
  p.startQueue.clear();
  for (auto& l : p.lists) {
    l.items.clear();
    l.holes = 0;
  }
  p.destroyQueue.clear();
  p.delayedDestroys.clear();
  p.fixedAccumulator = 0;
  p.hasLast = false;
  runtime::ResetObjects();
  MainThread::Discard();
  Time::deltaTime = Time::unscaledDeltaTime = 0;
  Time::time = Time::unscaledTime = Time::realtimeSinceStartup = 0;
  Time::timeScale = 1;
  Time::frameCount = 0;
  // A copy, since a hook may add or remove reset hooks. They see the clocks already at zero, and
  // run one last time even when clearHooks drops them.
  auto resetHooks = p.resetHooks;
  for (auto& h : resetHooks) h.fn();
  if (clearHooks) {
    for (auto& l : p.hooks) l.clear();
    p.resetHooks.clear();
  }
}

}  // namespace engine
