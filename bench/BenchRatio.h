#pragma once
// Benchmarks measured against a baseline in the same run. Register pairs with RATIO(name, baseline)
// and call RunWithRatios from main(): after the usual report it prints one line per pair:
//   ratio <name> / <baseline> = 1.23 (goal <= 2.00: met)
// A goal whose benchmarks did not run (skipped, failed, filtered out) is reported as not met.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace benchratio {

// "goal <= 2.00: met" or "... NOT met"; a value that was not measured (or is not a number) never
// meets its goal.
inline std::string Verdict(bool measured, double value, double goal, bool atMost, const char* unit = "") {
  measured = measured && std::isfinite(value);
  const bool met = measured && (atMost ? value <= goal : value >= goal);
  char text[96];
  std::snprintf(text, sizeof text, "goal %s %.2f%s: %s", atMost ? "<=" : ">=", goal, unit,
                met        ? "met"
                : measured ? "NOT met"
                           : "NOT met, not measured");
  return text;
}

struct Pair {
  std::string name, baseline;
  double goal;  // 0 = no goal
  bool atMost;  // true: ratio must stay at or below goal; false: at or above
};

inline std::vector<Pair>& Pairs() {
  static std::vector<Pair> pairs;
  return pairs;
}

inline bool Add(std::string name, std::string baseline, double goal = 0, bool atMost = true) {
  Pairs().push_back({std::move(name), std::move(baseline), goal, atMost});
  return true;
}

// Seconds per iteration of every benchmark that ran without error, by function name.
using Times = std::map<std::string, double>;

class Reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      // In seconds, whatever unit each benchmark reports in.
      if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !r.error_occurred)
        times_[r.run_name.function_name] = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  const Times& times() const { return times_; }

 private:
  Times times_;
};

inline void PrintRatios(const Times& times) {
  for (const auto& p : Pairs()) {
    auto a = times.find(p.name), b = times.find(p.baseline);
    const bool measured = a != times.end() && b != times.end() && b->second > 0;
    const double ratio = measured ? a->second / b->second : 0;
    if (p.goal > 0) {
      std::printf("ratio %s / %s = %.4g (%s)\n", p.name.c_str(), p.baseline.c_str(), ratio,
                  Verdict(measured, ratio, p.goal, p.atMost).c_str());
    } else if (measured) {
      std::printf("ratio %s / %s = %.4g\n", p.name.c_str(), p.baseline.c_str(), ratio);
    }
  }
}

// Returns 0 (always: a benchmark reports, it does not fail the run). `more` prints lines of its
// own from the same times after the ratios.
inline int RunWithRatios(int argc, char** argv, const std::function<void(const Times&)>& more = {}) {
  benchmark::Initialize(&argc, argv);
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintRatios(reporter.times());
  if (more) more(reporter.times());
  benchmark::Shutdown();
  return 0;
}

}  // namespace benchratio

#define BENCH_RATIO_CONCAT2(a, b) a##b
#define BENCH_RATIO_CONCAT(a, b) BENCH_RATIO_CONCAT2(a, b)
// RATIO(BM_Ours, BM_Baseline, goal, atMost)
#define RATIO(...) static bool BENCH_RATIO_CONCAT(benchratio_pair_, __LINE__) = ::benchratio::Add(__VA_ARGS__)
