// vellmora: the showroom application.
#include <CLI/CLI.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "app/Scenes.h"
#include "app/Script.h"
#include "core/Deployment.h"
#include "net/CacheManager.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/Player.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace {

std::atomic<bool> stopRequested{false};

void OnSignal(int) { stopRequested = true; }

struct Options {
  bool headless = false;
  long frames = -1;
  double quitAfter = -1;
  std::string settingsFile;
  std::string logFile;
  std::string scriptFile;
};

int RunHeadless(const Options& opt, app::Script* script) {
  using clock = std::chrono::steady_clock;
  const auto frameTime = std::chrono::microseconds(16667);
  auto started = clock::now();
  auto next = started;
  long frame = 0;
  while (!stopRequested) {
    if (opt.frames >= 0 && frame >= opt.frames) break;
    double elapsed = std::chrono::duration<double>(clock::now() - started).count();
    if (opt.quitAfter >= 0 && elapsed >= opt.quitAfter) break;
    if (script && !script->BeforeFrame(elapsed, frame)) break;
    engine::Player::Frame();
    ++frame;
    next += frameTime;
    auto now = clock::now();
    if (next > now) std::this_thread::sleep_until(next);
    else next = now;
  }
  engine::Log::Infof("[Kyvo] headless run ended after {} frames", frame);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Vellmora showroom"};
  Options opt;
  cli.add_flag("--headless", opt.headless, "Run without a window");
  cli.add_option("--frames", opt.frames, "End the run after this many frames");
  cli.add_option("--quit-after", opt.quitAfter, "End the run after this many seconds");
  cli.add_option("--settings", opt.settingsFile, "Deployment settings file");
  cli.add_option("--log-file", opt.logFile, "Also write the log to this file");
  cli.add_option("--script", opt.scriptFile, "Drive the run with a script of steps (wait, tap, drag, pinch, key, ...)");
  CLI11_PARSE(cli, argc, argv);

  engine::MainThread::SetCurrentAsMain();
  if (!opt.logFile.empty() && !engine::Log::AddFile(opt.logFile)) {
    engine::Log::Error("Cannot open the log file " + opt.logFile);
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  if (!opt.settingsFile.empty() && !Client::Deployment::Load(opt.settingsFile)) return 2;
  Client::Deployment::Apply();
  if (int swept = Base::Cache::CacheManager::SweepTemporaryFiles()) {
    engine::Log::Infof("[CACHE] removed {} unfinished downloads", swept);
  }

  app::RegisterScenes();
  if (!engine::SceneManager::LoadSceneNow(app::kMainSceneName)) return 1;

  if (!opt.headless) {
    engine::Log::Warning("[Kyvo] no window backend in this build; running headless");
  }
  app::Script script;
  if (!opt.scriptFile.empty() && !script.Load(opt.scriptFile)) return 2;
  int rc = RunHeadless(opt, opt.scriptFile.empty() ? nullptr : &script);
  engine::Player::Reset(true);
  return rc;
}
