// vellmora: the showroom application.
#include <CLI/CLI.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/Scenes.h"
#include "app/Script.h"
#include "catalogue/CatalogueComponents.h"
#include "net/CacheManager.h"
#include "platform/core/FrameWait.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/Player.h"
#include "platform/core/Scene.h"
#include "platform/net/Http.h"
#include "platform/os/Browser.h"
#include "platform/os/DeepLinks.h"
#include "platform/os/LinkChannel.h"
#include "platform/storage/Storage.h"
#include "startup/Deployment.h"
#include "ui/MainUIScene.h"
#if VELLMORA_HAS_DESKTOP
#include "platform/backend/desktop/Backend.h"
#include "platform/backend/desktop/Preview.h"
#endif

namespace {

std::atomic<bool> stopRequested{false};

void OnSignal(int) { stopRequested = true; }

struct Options {
  bool headless = false;
  bool render = false;
  long frames = -1;
  double frameTimeMs = 0;  // > 0: every frame advances the clock by exactly this much
  double speed = 1;         // with a frame time: how many times faster than real time its clock may run
  double quitAfter = -1;
  int width = 1080 / 2;
  int height = 1920 / 2;
  std::string settingsFile;
  std::string logFile;
  std::string scriptFile;
  std::string screenshot;
  std::string outputDir;
  std::string preview;
  bool dumpUI = false;
  std::string validateCar;
  std::string link;  // a deep link to open (positional)
  bool registerScheme = false;
  bool unregisterScheme = false;
};

// The frame source: the desktop backend when there is one (window or offscreen), else nothing.
struct Renderer {
#if VELLMORA_HAS_DESKTOP
  std::unique_ptr<engine::desktop::Backend> backend;
#endif
  bool active() const {
#if VELLMORA_HAS_DESKTOP
    return backend != nullptr;
#else
    return false;
#endif
  }
  // A window on the display (it paces its own frames); offscreen rendering is not one.
  bool windowed() const {
#if VELLMORA_HAS_DESKTOP
    return backend && !backend->offscreen();
#else
    return false;
#endif
  }
  bool quitRequested() const {
#if VELLMORA_HAS_DESKTOP
    return backend && backend->quitRequested();
#else
    return false;
#endif
  }
  bool Screenshot(const std::string& path) {
#if VELLMORA_HAS_DESKTOP
    if (backend) return backend->Screenshot(path);
#endif
    engine::Log::Warning("[Kyvo] screenshot " + path + " skipped: this run does not render");
    return false;
  }
};

bool OpenRenderer(const Options& opt, Renderer& r) {
  bool wantRender = !opt.headless || opt.render;
  if (!wantRender) return true;
#if VELLMORA_HAS_DESKTOP
  engine::desktop::BackendOptions options;
  options.offscreen = opt.headless;
  options.width = opt.width;
  options.height = opt.height;
  r.backend = engine::desktop::Backend::Create(options);
  if (!r.backend) {
    engine::Log::Error(opt.headless ? "[Kyvo] offscreen rendering is not available"
                                    : "[Kyvo] no window could be opened");
    return false;
  }
  return true;
#else
  (void)r;
  engine::Log::Error("[Kyvo] this build has no rendering backend; use --headless");
  return false;
#endif
}

int Run(const Options& opt, app::Script* script, Renderer& renderer) {
  using clock = std::chrono::steady_clock;
  const bool fixedStep = opt.frameTimeMs > 0;
  // The real time a frame takes at least: its frame time, shortened by the speed-up when one is given.
  const auto frameTime =
      std::chrono::microseconds(fixedStep ? static_cast<long>(opt.frameTimeMs * 1000 / opt.speed) : 16667);
  auto started = clock::now();
  auto next = started;
  engine::FrameWait wait;
  long frame = 0;
  if (script) script->onScreenshot = [&renderer](const std::string& path) { return renderer.Screenshot(path); };
  if (script && fixedStep && opt.speed > 1)
    script->realClock = [started] { return std::chrono::duration<double>(clock::now() - started).count(); };
  while (!stopRequested && !renderer.quitRequested()) {
    if (opt.frames >= 0 && frame >= opt.frames) break;
    double elapsed = std::chrono::duration<double>(clock::now() - started).count();
    if (opt.quitAfter >= 0 && elapsed >= opt.quitAfter) break;
    // With a fixed frame time the script runs on the frames' clock, so its gestures are sampled
    // the same way at any frame rate.
    const double scriptTime = fixedStep ? static_cast<double>(frame) * opt.frameTimeMs / 1000.0 : elapsed;
    if (script && !script->BeforeFrame(scriptTime, frame)) break;
    if (fixedStep) engine::Player::Step(static_cast<float>(opt.frameTimeMs / 1000.0));
    else engine::Player::Frame();
    ++frame;
    // A window paces itself (target frame rate, vertical sync or the display's refresh rate);
    // a headless run, rendering offscreen or not, keeps to its frame rate (60 frames a second
    // unless a frame time is given, --speed times faster with one). With the real clock a result
    // posted for the main thread brings the next frame forward; frames of a fixed frame time keep
    // their pace exactly.
    if (!renderer.windowed()) {
      next += frameTime;
      auto now = clock::now();
      if (next <= now) next = now;
      else if (fixedStep) std::this_thread::sleep_until(next);
      else if (wait.Until(next)) next -= frameTime;  // an extra frame; the one due stays due
    }
  }
  // A screenshot that was asked for and not written fails the run.
  int rc = 0;
  if (!opt.screenshot.empty() && !renderer.Screenshot(opt.screenshot)) rc = 1;
  engine::Log::Infof("[Kyvo] run ended after {} frames", frame);
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Vellmora showroom"};
  // An option given again replaces the earlier value, so a wrapper's defaults can be overridden by
  // appending the option.
  cli.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  Options opt;
  cli.add_flag("--headless", opt.headless, "Run without a window");
  cli.add_flag("--render", opt.render, "With --headless: render offscreen (for screenshots)");
  cli.add_option("--frames", opt.frames, "End the run after this many frames");
  cli.add_option("--quit-after", opt.quitAfter, "End the run after this many seconds");
  cli.add_option("--frame-time", opt.frameTimeMs,
                 "Advance the clock by exactly this many milliseconds every frame (frames keep real-time pace)")
      ->check(CLI::PositiveNumber);
  cli.add_option("--speed", opt.speed,
                 "With --headless and --frame-time: let the run's clock go this many times faster than real time, "
                 "frames following one another as fast as they are made up to that (the network keeps real time)")
      ->check(CLI::PositiveNumber);
  cli.add_option("--width", opt.width, "Window or offscreen width");
  cli.add_option("--height", opt.height, "Window or offscreen height");
  cli.add_option("--settings", opt.settingsFile, "Deployment settings file");
  cli.add_option("--log-file", opt.logFile, "Also write the log to this file");
  cli.add_option("--script", opt.scriptFile, "Drive the run with a script of steps (wait, tap, drag, pinch, key, ...)");
  cli.add_option("--screenshot", opt.screenshot, "Write a PNG of the last frame");
  cli.add_option("--output-dir", opt.outputDir, "Folder for the relative screenshot and dump paths of a script");
  cli.add_option("--preview", opt.preview, "Open one content bundle with an orbit view and default lighting");
  cli.add_option("--validate-car", opt.validateCar, "Check the paint configuration of a car bundle and exit");
  cli.add_flag("--register-scheme", opt.registerScheme, "Make vellmoraapp:// links open with this program, then exit");
  cli.add_flag("--unregister-scheme", opt.unregisterScheme,
               "Stop vellmoraapp:// links opening with this program, then exit");
  cli.add_option("link", opt.link, "A vellmoraapp://car?id=... link to open");
  cli.add_flag("--dump-ui", opt.dumpUI, "Print the interface tree (names, rectangles, opacities, texts) at the end");
  CLI11_PARSE(cli, argc, argv);

  engine::MainThread::SetCurrentAsMain();
  if (!opt.logFile.empty() && !engine::Log::AddFile(opt.logFile)) {
    engine::Log::Error("Cannot open the log file " + opt.logFile);
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  if (!opt.settingsFile.empty() && !Client::Deployment::Load(opt.settingsFile)) return 2;
  Client::Deployment::Apply();

  if (opt.registerScheme || opt.unregisterScheme) {
    std::error_code ec;
    const auto self = std::filesystem::canonical("/proc/self/exe", ec);
    const bool done = opt.unregisterScheme ? engine::os::UnregisterScheme()
                                           : engine::os::RegisterScheme(ec ? std::string(argv[0]) : self.string());
    return done ? 0 : 1;
  }

  app::RegisterComponentTypes();
  if (!opt.validateCar.empty()) return Client::ValidateCarBundle(opt.validateCar);

  if (!opt.preview.empty()) {
#if VELLMORA_HAS_DESKTOP
    engine::desktop::PreviewOptions preview;
    preview.window.offscreen = opt.headless;
    preview.window.width = opt.width;
    preview.window.height = opt.height;
    preview.frames = static_cast<int>(opt.frames);
    preview.screenshot = opt.screenshot;
    return engine::desktop::RunPreview(opt.preview, preview);
#else
    engine::Log::Error("[Kyvo] this build has no rendering backend for --preview");
    return 1;
#endif
  }

  if (int swept = Base::Cache::CacheManager::SweepTemporaryFiles()) {
    engine::Log::Infof("[CACHE] removed {} files of unfinished writes", swept);
  }

  // One window per data folder: a second windowed launch hands its link to the first and ends.
  std::unique_ptr<engine::os::LinkChannel> links;
  if (!opt.headless) {
    if (engine::os::LinkChannel::HandOver(engine::Storage::DataRoot(), opt.link)) {
      engine::Log::Info("[Kyvo] handed the link to the running window");
      return 0;
    }
    links = engine::os::LinkChannel::Listen(engine::Storage::DataRoot());
  }
  if (!opt.link.empty()) engine::os::DeepLinks::SetLaunchURL(opt.link);

  app::Script script;
  if (!opt.scriptFile.empty() && !script.Load(opt.scriptFile)) return 2;
  if (!opt.outputDir.empty()) {
    if (!engine::Files::MakeFolders(opt.outputDir)) {
      engine::Log::Error("[Kyvo] the output folder " + opt.outputDir + " cannot be made");
      return 2;
    }
    script.outputFolder = opt.outputDir;
  }

  Renderer renderer;
  if (!OpenRenderer(opt, renderer)) return 1;
  // Only a run with a window on a desktop hands addresses to the system browser.
  if (!opt.headless) engine::os::SetUrlOpening(engine::os::UrlOpening::SystemBrowser);

  app::RegisterScenes();
  if (!engine::SceneManager::LoadSceneNow(app::kMainSceneName)) return 1;

  int rc = Run(opt, opt.scriptFile.empty() ? nullptr : &script, renderer);
  if (opt.dumpUI) std::fputs(ui::DumpUI().c_str(), stdout);
  engine::Player::Reset(true);
  links.reset();
  engine::HttpClient::Instance().Shutdown();
  return rc;
}
