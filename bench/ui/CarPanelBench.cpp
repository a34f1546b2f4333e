// The car panel's frames: the application's main scene against a devserver on loopback serving the
// demo content, with the BMW X5's six photos replaced by 1920x1080 JPEGs drawn by the content
// generator (bench_car_panel_photos). The car is picked in the main hall; then
// - the gallery is opened with a warm cache (its photos fetched once before) and every frame is
//   timed until all six are shown: the longest against an idle frame of the open panel (goal: at
//   most 8 ms; the photos decode on workers, only their pixels are handed over on the main thread);
// - the variant row is flicked to the next variant, whose paint job the frame applies: that frame
//   against an idle frame (goal: at most 1 ms more).
// Frames are stepped at 60 a second, so the workers decode between frames as they do in the app.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchShowroom.h"
#include "catalogue/DataManager.h"
#include "core/Hub.h"
#include "interaction/InteractionManager.h"
#include "interaction/SelectionManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/MainThread.h"
#include "platform/core/Player.h"
#include "platform/core/Scene.h"
#include "platform/net/RemoteConfig.h"
#include "platform/storage/Storage.h"
#include "showroom/ImpostorManager.h"
#include "showroom/ShowroomManager.h"
#include "startup/Deployment.h"
#include "tests/support/DemoContent.h"
#include "tools/devserver/DevServer.h"
#include "ui/GalleryTab.h"
#include "ui/HomeTab.h"
#include "ui/Navbar.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kFrame = 1.0 / 60;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The main thread's own processor time in milliseconds (what it worked, not what it waited for
// the processor on a loaded machine).
double ThreadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double lastCpuMs = 0;  // the processor time of the last frame

// One frame stepped on the 60-a-second beat: waits for the beat, then runs `before` and the frame.
// Returns the main thread's time for both.
double Frame(const std::function<void()>& before = {}) {
  static auto next = Clock::now();
  next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrame));
  const auto now = Clock::now();
  if (next > now) std::this_thread::sleep_until(next);
  else next = now;
  const auto start = Clock::now();
  const double cpu = ThreadMs();
  if (before) before();
  engine::Player::Step(static_cast<float>(kFrame));
  lastCpuMs = ThreadMs() - cpu;
  return Ms(Clock::now() - start);
}

bool RunUntil(const std::function<bool()>& done, double seconds) {
  for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
    if (done()) return true;
    Frame();
  }
  return done();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// A copy of the demo content (links to its files) whose photos of one car are large pictures.
fs::path ContentWithLargePhotos(const fs::path& root, const std::vector<std::string>& ids) {
  const fs::path demo = testsupport::DemoContent(), content = root / "content";
  fs::create_directories(content / "media");
  for (const auto& e : fs::directory_iterator(demo))
    if (e.path().filename() != "media") fs::create_symlink(e.path(), content / e.path().filename());
  for (const auto& e : fs::directory_iterator(demo / "media"))
    if (std::find(ids.begin(), ids.end(), e.path().filename().string()) == ids.end())
      fs::create_symlink(e.path(), content / "media" / e.path().filename());
  std::string cmd = std::string("'") + PHOTOS_EXE + "' '" + (content / "media").string() + "'";
  for (const auto& id : ids) cmd += " '" + id + "'";
  if (std::system(cmd.c_str()) != 0) return {};
  return content;
}

template <typename T>
T* Find() {
  return engine::SceneManager::FindObjectOfType<T>();
}

}  // namespace

int main() {
  engine::Log::SetConsole(false);
  setenv("VELLMORA_CREDENTIALS", "file", 1);
  engine::MainThread::SetCurrentAsMain();
  const fs::path root = fs::temp_directory_path() / ("vellmora-carpanelbench-" + std::to_string(::getpid()));
  fs::remove_all(root);

  // The BMW X5's first variant and its photos, from the demo stock.
  std::string variantId;
  std::vector<std::string> photos;
  {
    const auto stock = nlohmann::json::parse(testsupport::ReadBytes(testsupport::DemoContent() / "media" / "carData"));
    for (const auto& g : stock["Car_Group_Data"])
      if (g.value("fullName", "") == "BMW X5") {
        variantId = g["Car_Data"][0].value("car_id", "");
        for (const auto& p : g["Car_Data"][0]["photos"]) photos.push_back(p.value("ID", ""));
      }
  }
  if (photos.size() < static_cast<size_t>(GalleryTab::kMaxPhotos)) {
    std::puts("the BMW X5 of the demo stock has fewer than six photos");
    return 1;
  }
  photos.resize(GalleryTab::kMaxPhotos);
  const fs::path content = ContentWithLargePhotos(root, photos);
  if (content.empty()) {
    std::puts("the large photos could not be drawn");
    return 1;
  }

  engine::Storage::SetRoot((root / "cache").string());
  engine::Storage::SetDataRoot((root / "data").string());
  devserver::DevServer server({.contentDir = content});
  if (!server.Start()) return 1;
  engine::RemoteConfig::Shared().SetAddress(server.BaseUrl() + "remote-config");
  Client::Deployment::QueueSolveSpeed = 0;  // the pump's wait is not ours
  if (!benchshowroom::LoadMainScene(RunUntil)) return 1;
  if (!benchshowroom::Enter("showroom_main", RunUntil)) return 1;
  auto* impostors = Base::InstanceManifest::GetInstance<ImpostorManager>();
  Impostor* bmw = impostors ? impostors->GetImpostor("car_bmw_x5") : nullptr;
  if (!bmw) {
    std::puts("the BMW X5 is no placeholder of the main hall");
    return 1;
  }
  Platform::P::InteractionManager()->TryInteract(bmw, engine::RaycastHit{}, true);
  if (!RunUntil([&] { return bmw->IsCarShown(); }, 30)) return 1;
  RunUntil([] { return false; }, 1.5);  // the bar peeks

  auto* bar = Find<Kit::UI::Navbar>();
  auto* gallery = Find<GalleryTab>();
  auto* home = Find<HomeTab>();
  if (!bar || !gallery || !home) return 1;
  auto shown = [&] {
    int n = 0;
    for (UI_CustomImage* w : gallery->GetComponentsInChildren<UI_CustomImage>())
      n += w->gameObject()->activeInHierarchy() && w->IsShown();
    return n;
  };
  auto open = [&](Kit::UI::NavbarTab* tab) {
    Frame([&] { bar->SwitchToTab(tab); });
    RunUntil([&] { return bar->current.get() == tab && !bar->isMoving(); }, 5);
  };

  // The gallery once: its photos fetched into the cache.
  open(gallery);
  if (!RunUntil([&] { return shown() == GalleryTab::kMaxPhotos; }, 30)) {
    std::printf("the gallery showed %d of its photos\n", shown());
    return 1;
  }
  open(home);
  RunUntil([] { return false; }, 1);

  // Opened again, warm: every frame until all six are shown and faded in.
  const int before = static_cast<int>(server.Requests().size());
  std::vector<double> loading;
  double longestCpu = 0;
  auto timed = [&](const std::function<void()>& before = {}) {
    loading.push_back(Frame(before));
    longestCpu = std::max(longestCpu, lastCpuMs);
  };
  timed([&] { bar->SwitchToTab(gallery); });
  for (int i = 0; i < 600 && shown() < GalleryTab::kMaxPhotos; ++i) timed();
  for (int i = 0; i < 30; ++i) timed();  // the cross-fades
  if (shown() != GalleryTab::kMaxPhotos) {
    std::printf("the gallery showed %d of its photos the second time\n", shown());
    return 1;
  }
  const auto longest = std::max_element(loading.begin(), loading.end());
  const double longestLoading = *longest;
  double idleCpu = 0;
  double idleGallery = 0;
  for (int i = 0; i < 120; ++i) {
    idleGallery = std::max(idleGallery, Frame());
    idleCpu = std::max(idleCpu, lastCpuMs);
  }
  std::printf(
      "gallery of %d photos (1920x1080 JPEG, warm cache, %d requests): longest frame while they load %.2f ms "
      "(frame %ld of %zu; main thread's processor time at most %.2f ms); longest idle frame %.2f ms (%.2f ms); "
      "ratio %.2f (goal <= 8 ms: %s)\n",
      GalleryTab::kMaxPhotos, static_cast<int>(server.Requests().size()) - before, longestLoading,
      static_cast<long>(longest - loading.begin()) + 1, loading.size(), longestCpu, idleGallery, idleCpu,
      idleGallery > 0 ? longestLoading / idleGallery : 0, longestLoading <= 8 ? "met" : "NOT met");

  // The variant row: each flick repaints the car in the next variant's colour.
  open(home);
  RunUntil([] { return false; }, 1);
  Kit::UI::SnappingScrollRect* row = home->galleryView.get();
  const int pages = static_cast<int>(home->PageVariants().size());
  if (!row || pages < 2) {
    std::puts("the variant row has fewer than two pages");
    return 1;
  }
  std::vector<double> repaint, idle;
  int paintJobs = 0;
  for (int i = 0; i < 40; ++i) {
    engine::LogCapture log;
    repaint.push_back(Frame([&] { row->pageSelectionChanged.Invoke((i + 1) % 2); }));
    paintJobs += log.Contains("[CFG] Paintjob: ");
    for (int k = 0; k < 5; ++k) idle.push_back(Frame());
  }
  const double repaintMs = Median(repaint), idleMs = Median(idle);
  std::printf(
      "repaint from the variant row (%d of %zu frames applied a paint job): frame %.3f ms, idle frame %.3f ms; "
      "%.3f ms more; ratio %.2f (goal <= 1 ms more: %s)\n",
      paintJobs, repaint.size(), repaintMs, idleMs, repaintMs - idleMs, idleMs > 0 ? repaintMs / idleMs : 0,
      paintJobs == static_cast<int>(repaint.size()) && repaintMs - idleMs <= 1 ? "met" : "NOT met");

  engine::Player::Reset(true);
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
