// Time to showroom: from the start of a `vellmora --headless` process to OnMapEnter of the demo hall
// (entered through a car link, as a visitor does who follows one), against a devserver on loopback
// serving the generated demo content, with the shipped settings; once with an empty cache (cold)
// and once with the cache that run left (warm: every media answer a 304).
//
// Printed per run: the total, the time requests waited for the pump, the specified delays and
// fades (the second before the teardown and the loading screen's fade), and the rest: our work,
// from process start and dynamic linking to placing the last car. Goals: our work at most 300 ms
// cold and 150 ms warm, the total at most 1.5 s cold (printed with and without the delays and
// fades, which by themselves take 1.5 s). Baseline in the same run: `curl` fetching the same
// requests one after another from the same server.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/DemoContent.h"
#include "tools/devserver/DevServer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Run {
  bool ok = false;
  double total = 0, pump = 0, delays = 0;
  int notModified = 0, requests = 0;
  double Rest() const { return total - pump - delays; }
};

Run Enter(devserver::DevServer& server, const fs::path& root) {
  Run run;
  server.ClearRequests();
  // The start control, tapped as soon as the language is in (a tap under the fading cover is lost;
  // the next one lands).
  {
    std::ofstream script(root / "script.txt");
    script << "wait seen [TRANS] switching language\n";
    for (int i = 0; i < 40; ++i) script << "tap 540 576\nwait 0.05\n";
    script << "wait 30\nquit\n";
  }
  const auto start = Clock::now();
  testsupport::Child app({VELLMORA_EXE, "--headless", "--settings", (root / "settings.json").string(), "--script",
                          (root / "script.txt").string(), "vellmoraapp://car?id=4817011"},
                         STDERR_FILENO);
  if (!app.ReadUntil("[EXE] <b>Run</b> OnMapEnter", 30)) return run;
  run.total = std::chrono::duration<double>(Clock::now() - start).count();
  std::string line;
  if (!app.ReadUntil("requests waited", 5, &line)) return run;
  std::smatch m;
  if (!std::regex_search(line, m, std::regex(R"(waited ([0-9.]+) s for the pump; .* took ([0-9.]+) s)"))) return run;
  run.pump = std::stod(m[1]);
  run.delays = std::stod(m[2]);
  app.Stop();
  for (const auto& r : server.Requests()) {
    ++run.requests;
    if (r.status == 304) ++run.notModified;
  }
  run.ok = true;
  return run;
}

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The requests of the last run again, with curl, one after another over one connection.
double CurlBaseline(devserver::DevServer& server, const std::vector<devserver::RequestRecord>& requests) {
  const std::string token = server.IssueToken();
  std::string cmd = "curl -s -o /dev/null";
  bool first = true;
  for (const auto& r : requests) {
    if (!first) cmd += " --next -s -o /dev/null";
    first = false;
    std::string url = server.BaseUrl() + r.path.substr(1) + (r.query.empty() ? "" : "?" + r.query);
    for (const auto& [name, value] : r.headers) {
      if (name == "Authorization") cmd += " -H " + Quote("Authorization: Bearer " + token);
      else if (name.rfind("Asset-", 0) == 0) cmd += " -H " + Quote(name + ": " + value);
    }
    if (r.method == "POST") cmd += " --data-raw " + Quote(r.body);
    cmd += " " + Quote(url);
  }
  const auto start = Clock::now();
  if (std::system(cmd.c_str()) != 0) return -1;
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void Report(const char* name, const Run& run, double curl, double workGoal, double totalGoal) {
  std::printf(
      "%s: total %.3f s = pump waits %.3f s + specified delays and fades %.3f s + our work %.3f s "
      "(%d requests, %d answered 304)\n",
      name, run.total, run.pump, run.delays, run.Rest(), run.requests, run.notModified);
  std::printf("  our work %.0f ms (goal <= %.0f ms: %s)", run.Rest() * 1000, workGoal * 1000,
              run.Rest() <= workGoal ? "met" : "NOT met");
  // The entry delay and the loading fade alone last as long as the whole goal allows, so the
  // total is set against it both with and without them.
  if (totalGoal > 0) {
    const double withoutDelays = run.total - run.delays;
    std::printf("; total %.3f s (goal <= %.1f s: %s); total without the specified delays and fades %.3f s "
                "(goal <= %.1f s: %s)",
                run.total, totalGoal, run.total <= totalGoal ? "met" : "NOT met", withoutDelays, totalGoal,
                withoutDelays <= totalGoal ? "met" : "NOT met");
  }
  std::printf("\n");
  if (curl > 0)
    std::printf(
        "  ratio %s_total / curl_same_requests = %.2f; ratio %s_our_work / curl_same_requests = %.2f (curl %.3f s)\n",
        name, run.total / curl, name, run.Rest() / curl, curl);
}

}  // namespace

int main() {
  setenv("VELLMORA_CREDENTIALS", "file", 1);
  unsetenv("VELLMORA_LOG_CONSOLE");
  const fs::path root = fs::temp_directory_path() / ("vellmora-tts-" + std::to_string(::getpid()));
  fs::create_directories(root);
  devserver::DevServer server({.contentDir = testsupport::DemoContent()});
  if (!server.Start()) return 1;
  std::ofstream(root / "settings.json") << "{\"remoteConfigAddress\": \"" << server.BaseUrl() << "remote-config\", "
                                        << "\"cacheFolder\": \"" << (root / "cache").string() << "\", "
                                        << "\"dataFolder\": \"" << (root / "data").string() << "\"}";
  Run cold = Enter(server, root);
  auto coldRequests = server.Requests();
  double coldCurl = CurlBaseline(server, coldRequests);
  Run warm = Enter(server, root);
  auto warmRequests = server.Requests();
  double warmCurl = CurlBaseline(server, warmRequests);
  if (!cold.ok || !warm.ok) {
    std::puts("the demo hall was not entered");
    return 1;
  }
  Report("cold", cold, coldCurl, 0.300, 1.5);
  Report("warm", warm, warmCurl, 0.150, 0);
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
