// Reading and indexing a large stock document against a bare simdjson DOM parse of the same bytes
// (the baseline, with a parser that has read before, as the reader's thread parser has), with
// nlohmann/json on the same bytes for reference. Prints the ratios, the
// document size and the memory the indexed store keeps.
//
// The goal ratio is also measured in pairs: each round times one bare parse and one read and index
// back to back, so a slower stretch of a shared machine slows both sides of a round alike, and the
// median of the rounds' ratios is printed.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <simdjson.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "catalogue/CarStore.h"
#include "platform/core/Log.h"
#include "platform/json/Json.h"

namespace {

constexpr int kCarsPerGroup = 10;

// Frees the records of the previous run outside the timing. The allocator defers part of the work
// of many small frees to the next large allocation; one large allocation here does it now, so the
// next timed read is not charged for freeing the last one.
void ReleaseOutsideTiming(benchmark::State& state, auto& owner) {
  state.PauseTiming();
  owner.reset();
  free(malloc(size_t(64) << 10));
  state.ResumeTiming();
}

// A stock of `cars` cars in cars / 10 groups, shaped like the provider's documents.
const std::string& StockText(int cars) {
  static std::map<int, std::string> made;
  auto it = made.find(cars);
  if (it != made.end()) return it->second;
  static const char* makes[] = {"Škoda", "BMW", "Audi", "Volkswagen", "Toyota", "Hyundai", "Kia", "Mercedes-Benz"};
  static const char* colours[] = {"WB", "CBM", "RCM", "QBM", "EB", "BBM", "SBM", "GD"};
  std::mt19937 rng(7);
  nlohmann::json groups = nlohmann::json::array();
  int id = 100000;
  for (int g = 0; g < cars / kCarsPerGroup; ++g) {
    std::string make = makes[g % 8];
    std::string model = "Model " + std::to_string(g);
    nlohmann::json list = nlohmann::json::array();
    for (int c = 0; c < kCarsPerGroup; ++c, ++id) {
      std::string carId = std::to_string(id);
      list.push_back({{"car_id", carId},
                      {"date_in", "2021-0" + std::to_string(1 + c % 9) + "-01T00:00:00"},
                      {"price", std::to_string(250000 + rng() % 2000000)},
                      {"engine_volume", std::to_string(999 + rng() % 3000)},
                      {"engine_power", std::to_string(50 + rng() % 300)},
                      {"mileage", std::to_string(rng() % 250000)},
                      {"category", "osobní"},
                      {"kind", "ojeté"},
                      {"color_klic", colours[rng() % 8]},
                      {"fuel_text", "Benzín"},
                      {"body_text", "Kombi"},
                      {"type_info", "TSI"},
                      {"manufacturer", make},
                      {"model", model},
                      {"variant", "Style " + std::to_string(c)},
                      {"shortDescription", "Tažné zařízení, vyhřívaná sedadla, keyless, kamera 360"},
                      {"longDescription",
                       "Záruka 12 měsíců, ADAPTIVNÍ TEMPOMAT, panoramatická střecha, hlídání mrtvého úhlu, "
                       "hlídání jízdního pruhu, EL. OVLÁDANÉ VÍKO KUFRU, klimatizace, ABS, ESP"},
                      {"photos",
                       {{{"ID", carId + "_1"}, {"IsMain", true}, {"LastUpdate", "2023-05-01T10:00:00"}},
                        {{"ID", carId + "_2"}, {"IsMain", false}, {"LastUpdate", "2023-05-01T10:00:00"}},
                        {{"ID", carId + "_3"}, {"IsMain", false}, {"LastUpdate", "2023-05-01T10:00:00"}}}}});
    }
    groups.push_back({{"fullName", make + " " + model}, {"brand", make}, {"Car_Data", std::move(list)}});
  }
  nlohmann::json doc = {{"Car_Group_Data", std::move(groups)}};
  return made.emplace(cars, doc.dump()).first->second;
}

std::string BinderText(int cars) {
  static const char* makes[] = {"Škoda", "BMW", "Audi", "Volkswagen", "Toyota", "Hyundai", "Kia", "Mercedes-Benz"};
  nlohmann::json bundles = nlohmann::json::object();
  for (int g = 0; g < cars / kCarsPerGroup; g += 2) {
    bundles[std::string(makes[g % 8]) + " Model " + std::to_string(g)] = "bundle_" + std::to_string(g);
  }
  return nlohmann::json{
      {"assetBundles", bundles}, {"car360", nlohmann::json::object()}, {"car360Updated", nlohmann::json::object()}}
      .dump();
}

void BareSimdjson(benchmark::State& state) {
  const std::string& text = StockText(static_cast<int>(state.range(0)));
  simdjson::dom::parser parser;
  for (auto _ : state) {
    simdjson::dom::element root;
    if (parser.parse(text.data(), text.size(), true).get(root)) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(root);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// The same parse with a parser made for the document, as the reader does for large documents (it
// does not keep their buffers for the rest of the run).
void BareSimdjsonFreshParser(benchmark::State& state) {
  const std::string& text = StockText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(text.data(), text.size(), true).get(root)) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(root);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void ReadStock(benchmark::State& state) {
  const std::string& text = StockText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto stock = std::make_unique<Client::Models::Data::ShowroomCarData>();
    if (Client::Models::Data::ReadShowroomCarData(text, *stock) != engine::json::Status::Ok)
      state.SkipWithError("read failed");
    benchmark::DoNotOptimize(stock.get());
    ReleaseOutsideTiming(state, stock);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void ReadAndIndexStock(benchmark::State& state) {
  const int cars = static_cast<int>(state.range(0));
  const std::string& text = StockText(cars);
  const std::string binder = BinderText(cars);
  for (auto _ : state) {
    state.PauseTiming();
    auto store = std::make_unique<Client::CarStore>();
    store->ReadBinder(binder);
    state.ResumeTiming();
    if (store->ReadStock(text) != Client::CarStore::StockRead::Indexed) state.SkipWithError("index failed");
    benchmark::DoNotOptimize(store.get());
    ReleaseOutsideTiming(state, store);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void Nlohmann(benchmark::State& state) {
  const std::string& text = StockText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto doc = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(doc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Each is repeated and the ratios use the fastest repetition of each, so a busy machine disturbs
// them less.
BENCHMARK(BareSimdjson)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BareSimdjsonFreshParser)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(ReadStock)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(ReadAndIndexStock)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(Nlohmann)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Repetitions(2);

// Keeps the fastest real time per benchmark name for the ratio lines.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> times;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      const std::string name = r.run_name.function_name + "/" + r.run_name.args;
      auto [it, added] = times.try_emplace(name, r.GetAdjustedRealTime());
      if (!added) it->second = std::min(it->second, r.GetAdjustedRealTime());
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

size_t HeapInUse() {
  struct mallinfo2 mi = mallinfo2();
  return mi.uordblks + mi.hblkhd;
}

// Resident memory of the process (the parser reserves large buffers of which it touches a part).
size_t Resident() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Median over rounds of (read and index) / (bare parse), each round timing both back to back.
double PairedRatio(int cars, int rounds) {
  const std::string& text = StockText(cars);
  const std::string binder = BinderText(cars);
  simdjson::dom::parser parser;
  std::vector<double> ratios;
  for (int round = -3; round < rounds; ++round) {  // the first rounds warm up both sides
    auto store = std::make_unique<Client::CarStore>();
    store->ReadBinder(binder);
    auto start = std::chrono::steady_clock::now();
    simdjson::dom::element root;
    if (parser.parse(text.data(), text.size(), true).get(root)) return 0;
    benchmark::DoNotOptimize(root);
    const double bare = Seconds(start);
    start = std::chrono::steady_clock::now();
    if (store->ReadStock(text) != Client::CarStore::StockRead::Indexed) return 0;
    benchmark::DoNotOptimize(store.get());
    const double read = Seconds(start);
    store.reset();
    free(malloc(size_t(64) << 10));  // as ReleaseOutsideTiming
    if (round >= 0) ratios.push_back(read / bare);
  }
  std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
  return ratios[ratios.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  engine::Log::SetConsole(false);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  for (int cars : {10000, 20000}) {
    const std::string n = "/" + std::to_string(cars);
    auto t = [&](const char* name) {
      auto it = reporter.times.find(name + n);
      return it == reporter.times.end() ? 0.0 : it->second;
    };
    const std::string& text = StockText(cars);
    // Memory the indexed store keeps once the document text and the parser's buffers are released
    // (as the stock manager does after reading), and the resident memory the read adds at its end,
    // the parser's buffers included.
    engine::json::ReleaseParserMemory();
    malloc_trim(0);
    const size_t heapBefore = HeapInUse();
    const size_t residentBefore = Resident();
    auto store = std::make_unique<Client::CarStore>();
    store->ReadBinder(BinderText(cars));
    store->ReadStock(text);
    const size_t reading = Resident() - residentBefore;
    engine::json::ReleaseParserMemory();
    const size_t kept = HeapInUse() - heapBefore;
    std::printf(
        "stock %d cars in %d groups: document %.1f MB, indexed store keeps %.1f MB, "
        "resident memory at the end of the read %.1f MB above the start (parser buffers included)\n",
        cars, cars / kCarsPerGroup, static_cast<double>(text.size()) / 1e6, static_cast<double>(kept) / 1e6,
        static_cast<double>(reading) / 1e6);
    store.reset();
    if (t("BareSimdjson") > 0) {
      std::printf("  read / bare simdjson parse: %.2f\n", t("ReadStock") / t("BareSimdjson"));
      std::printf("  read and index / bare simdjson parse, fastest repetitions: %.2f\n",
                  t("ReadAndIndexStock") / t("BareSimdjson"));
      const double paired = PairedRatio(cars, 41);
      std::printf("  read and index / bare simdjson parse, median of 41 paired rounds: %.2f (goal at most 2.00: %s)\n",
                  paired, paired > 0 && paired <= 2.0 ? "met" : "NOT met");
      std::printf("  read and index / bare simdjson parse with a fresh parser: %.2f\n",
                  t("ReadAndIndexStock") / t("BareSimdjsonFreshParser"));
      std::printf("  nlohmann/json parse / bare simdjson parse: %.2f (for reference)\n",
                  t("Nlohmann") / t("BareSimdjson"));
    }
  }
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak resident set of the run: %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1e3);
  benchmark::Shutdown();
  return 0;
}
