#pragma once
// Benchmarks measured against a baseline in the same run. Register pairs with RATIO(name, baseline)
// and call RunWithRatios from main(): after the usual report it prints one line per pair:
//   ratio <name> / <baseline> = 1.23 (goal <= 2.00)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace benchratio {

struct Pair {
  std::string name, baseline;
  double goal;     // 0 = no goal
  bool atMost;     // true: ratio must stay at or below goal; false: at or above
};

inline std::vector<Pair>& Pairs() {
  static std::vector<Pair> pairs;
  return pairs;
}

inline bool Add(std::string name, std::string baseline, double goal = 0, bool atMost = true) {
  Pairs().push_back({std::move(name), std::move(baseline), goal, atMost});
  return true;
}

class Reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      // In seconds, whatever unit each benchmark reports in.
      if (r.run_type == Run::RT_Iteration && r.iterations > 0)
        times_[r.run_name.function_name] = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  const std::map<std::string, double>& times() const { return times_; }

 private:
  std::map<std::string, double> times_;
};

// Returns 0 (always: a benchmark reports, it does not fail the run).
inline int RunWithRatios(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const auto& p : Pairs()) {
    auto a = reporter.times().find(p.name), b = reporter.times().find(p.baseline);
    if (a == reporter.times().end() || b == reporter.times().end() || b->second <= 0) continue;
    double ratio = a->second / b->second;
    if (p.goal > 0) {
      bool met = p.atMost ? ratio <= p.goal : ratio >= p.goal;
      std::printf("ratio %s / %s = %.4g (goal %s %.2f: %s)\n", p.name.c_str(), p.baseline.c_str(), ratio,
                  p.atMost ? "<=" : ">=", p.goal, met ? "met" : "NOT met");
    } else {
      std::printf("ratio %s / %s = %.4g\n", p.name.c_str(), p.baseline.c_str(), ratio);
    }
  }
  benchmark::Shutdown();
  return 0;
}

}  // namespace benchratio

#define BENCH_RATIO_CONCAT2(a, b) a##b
#define BENCH_RATIO_CONCAT(a, b) BENCH_RATIO_CONCAT2(a, b)
// RATIO(BM_Ours, BM_Baseline, goal, atMost)
#define RATIO(...) \
  static bool BENCH_RATIO_CONCAT(benchratio_pair_, __LINE__) = ::benchratio::Add(__VA_ARGS__)
