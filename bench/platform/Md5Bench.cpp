// The file checksum against `openssl md5` on the same 256 MB file, in the same run.
// Prints the throughput ratio (ours / openssl); the goal is at least 0.9.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>

#include <vector>

#include "bench/BenchFiles.h"
#include "bench/BenchRatio.h"

#include "platform/storage/FileMd5.h"

namespace {

// Writes one random file, has two benchmarks hash it, and compares their throughput. BM_FileMd5
// calls the engine's function in this process, while BM_OpensslMd5Command starts a shell command
// for each pass, so its time includes process start-up. RatioReporter keeps both rates as the
// table is printed, and main turns them into the ratio. FilePath is shared state that main must
// set before the benchmarks run.
constexpr size_t kFileSize = 256u << 20;

std::string& FilePath() {
  static std::string path;
  return path;
}

void BM_FileMd5(benchmark::State& state) {
  std::string digest;
  for (auto _ : state) {
    auto d = engine::FileMd5(FilePath());
    if (!d) {
      state.SkipWithError("checksum failed");
      return;
    }
    digest = *d;
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
  state.SetLabel(digest);
}

void BM_OpensslMd5Command(benchmark::State& state) {
  std::string command = "openssl md5 -r '" + FilePath() + "'";
  std::string digest;
  for (auto _ : state) {
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) {
      state.SkipWithError("openssl did not start");
      return;
    }
    char line[256] = {};
    if (!std::fgets(line, sizeof line, p)) line[0] = 0;
    // A non-zero status covers both a command that could not be run and one that reported an
    // error, so a failed pass never yields a rate.
    if (::pclose(p) != 0) {
      state.SkipWithError("openssl md5 failed");
      return;
    }
    // With -r the digest comes first on the line, as 32 hex digits (128 bits / 4); min keeps a
    // shorter line from being read past its end.
    digest.assign(line, std::min<size_t>(32, std::char_traits<char>::length(line)));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
  state.SetLabel(digest);
}

BENCHMARK(BM_FileMd5)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
// Real time is needed because the hashing happens in a child process, whose processor time is not
// charged to this one.
BENCHMARK(BM_OpensslMd5Command)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// Keeps each benchmark's throughput so the ratio can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      auto it = run.counters.find("bytes_per_second");
      if (it != run.counters.end() && run.run_type == Run::RT_Iteration && !run.error_occurred)
        rates[run.run_name.function_name] = it->second;
    }
  }
  std::map<std::string, double> rates;
};

}  // namespace

int main(int argc, char** argv) {
  const char* dir = std::getenv("TMPDIR");
  FilePath() = std::string(dir && *dir ? dir : "/tmp") + "/vellmora-md5-bench.bin";
  if (!benchfiles::WriteRandomFile(FilePath(), kFileSize)) {
    std::fprintf(stderr, "can't write %s\n", FilePath().c_str());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  ::unlink(FilePath().c_str());
  double ours = reporter.rates["BM_FileMd5"], theirs = reporter.rates["BM_OpensslMd5Command"];
  // A benchmark that was filtered out or failed reads as 0 from the map, which would otherwise
  // mean dividing by zero.
  const bool measured = ours > 0 && theirs > 0;
  const double ratio = measured ? ours / theirs : 0;
  std::printf("file MD5 throughput ratio (ours / openssl md5): %.3f (%s)  (%.0f MB/s vs %.0f MB/s)\n", ratio,
              benchratio::Verdict(measured, ratio, 0.9, false).c_str(), ours / 1e6, theirs / 1e6);
  benchmark::Shutdown();
  return 0;
}
