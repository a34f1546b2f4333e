// The application killed without warning (SIGKILL) at random moments while it downloads media and
// content bundles into its cache, round after round against one cache folder, then started once more
// and left to finish. A file under its final name in the cache is always a whole copy of what the
// backend serves; the last run completes the visit and leaves no unfinished write behind.
// VELLMORA_KILL_ROUNDS sets the number of kills (scripts/kill-test runs 30 and prints each round).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/storage/Storage.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DemoContent.h"
#include "tests/support/DevServerProcess.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Child;

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the backend serves for a cached name: a media item or a content bundle.
fs::path SourceOf(const fs::path& content, const std::string& name) {
  if (fs::exists(content / "media" / name)) return content / "media" / name;
  for (const char* platform : {"Linux", "common"})
    if (fs::exists(content / "bundles" / platform / (name + ".glb"))) return content / "bundles" / platform / (name + ".glb");
  return {};
}

struct CacheState {
  int whole = 0, unfinished = 0;
  std::vector<std::string> bad;  // files under a final name that are not whole copies
};

// Every file of the cache folder and its subfolders: hidden temporary files of writes under way are
// counted, a file under a final name must equal the backend's copy (or, outside the media folder
// itself, read as a whole JSON document).
CacheState Inspect(const fs::path& cache, const fs::path& content) {
  CacheState s;
  if (!fs::exists(cache)) return s;
  for (const auto& e : fs::recursive_directory_iterator(cache)) {
    if (!e.is_regular_file()) continue;
    const std::string name = e.path().filename().string();
    // Hidden files are writes under way (a download's file, a replacing write's temporary file).
    if (name.front() == '.' || engine::Files::IsTemporaryName(name)) {
      ++s.unfinished;
      continue;
    }
    const std::string bytes = Bytes(e.path());
    bool ok;
    if (e.path().parent_path() == cache) {
      const fs::path source = SourceOf(content, name);
      ok = !source.empty() && Bytes(source) == bytes;
    } else {
      ok = nlohmann::json::accept(bytes);
    }
    if (ok) ++s.whole;
    else s.bad.push_back(e.path().string() + " (" + std::to_string(bytes.size()) + " bytes)");
  }
  return s;
}

TEST(KillTest, KilledDuringDownloadsTheCacheKeepsOnlyWholeFilesAndTheNextRunCompletes) {
  int rounds = 6;
  if (const char* r = std::getenv("VELLMORA_KILL_ROUNDS"); r && std::atoi(r) > 0) rounds = std::atoi(r);
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  std::printf("kill test: %d rounds, seed %u\n", rounds, seed);

  setenv("VELLMORA_CREDENTIALS", "file", 1);
  setenv("VELLMORA_LOG_CONSOLE", "0", 1);
  const fs::path root = fs::temp_directory_path() / ("vellmora-e2e-kill-" + std::to_string(seed));
  fs::create_directories(root);
  const fs::path content = testsupport::DemoContent();
  // Slow answers, so that every moment of a visit's downloads is somewhere in a transfer or a write.
  testsupport::DevServerProcess server;
  ASSERT_TRUE(server.Start(DEVSERVER_EXE, content,
                           {"--fault", "/api/assets/fetch bytesPerSecond=250000", "--fault",
                            "/api/cars/media bytesPerSecond=150000"}));
  testsupport::WriteRunSettings(root, server.Base(), {{"queueSolveSpeed", 0.05}});
  // A link to a placeholder of the main hall, taken in by the start control: the hall, its cars, the
  // stock and the placeholder's car. The killed runs stay on after the visit; the last one ends once
  // the car is selected.
  const std::string visit = "tap-ui StartScreen/EnterShowroom\nwait log <b>SELECT</b>: car_hyundai_tucson\n";
  std::ofstream(root / "killed.txt") << visit << "wait 60\nquit\n";
  std::ofstream(root / "last.txt") << visit << "wait 0.5\nlog visit complete\nquit\n";
  auto args = [&](const char* script) {
    return std::vector<std::string>{VELLMORA_EXE,  "--headless", "--quit-after", "120", "--settings",
                                    (root / "settings.json").string(), "--script", (root / script).string(),
                                    "vellmoraapp://car?id=4817453"};
  };

  std::uniform_real_distribution<double> moment(0.3, 4.0);
  for (int round = 1; round <= rounds; ++round) {
    // Half of what earlier rounds cached, taken at random, is gone again, so this run downloads and
    // writes too (the rest it revalidates).
    if (fs::exists(root / "cache"))
      for (const auto& e : fs::directory_iterator(root / "cache"))
        if (e.is_regular_file() && random() % 2) fs::remove(e.path());
    const double at = moment(random);
    Child app(args("killed.txt"), STDERR_FILENO);
    std::this_thread::sleep_for(std::chrono::duration<double>(at));
    const int status = app.Kill(SIGKILL);
    const CacheState s = Inspect(root / "cache", content);
    std::printf("round %2d: killed at %.2f s (status %d): %d whole files, %d unfinished writes left, %zu damaged\n",
                round, at, status, s.whole, s.unfinished, s.bad.size());
    for (const auto& b : s.bad) ADD_FAILURE() << "round " << round << ": damaged " << b;
  }

  unsetenv("VELLMORA_LOG_CONSOLE");
  Child app(args("last.txt"), STDERR_FILENO);
  ASSERT_TRUE(app.ReadUntil("visit complete", 90)) << "the run after the kills did not complete the visit";
  EXPECT_EQ(app.Stop(), 0);
  const CacheState s = Inspect(root / "cache", content);
  std::printf("clean run: %d whole files, %d unfinished writes left, %zu damaged\n", s.whole, s.unfinished,
              s.bad.size());
  for (const auto& b : s.bad) ADD_FAILURE() << "after the clean run: damaged " << b;
  EXPECT_EQ(s.unfinished, 0) << "the clean run left unfinished writes behind";
  for (const char* needed : {"carData", "env_hall_large", "car_hyundai_tucson", "car_skoda_octavia"})
    EXPECT_TRUE(fs::exists(root / "cache" / needed)) << needed << " is not cached after the clean run";
  EXPECT_EQ(server.Stop(), 0);
  if (!HasFailure()) {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
}

}  // namespace
