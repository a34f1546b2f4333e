// Bundle loading against tinygltf's own parse of the same file (goal: at most 1.5 times), and ray
// casts per second against a scene of 20 cars against a loop over every triangle, in one run.
#include <benchmark/benchmark.h>
#include <tiny_gltf.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "platform/bundle/AssetBundle.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Player.h"
#include "platform/physics/Physics.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;

// Times two pairs of benchmarks over generated car bundles and prints how each pair compares. main
// picks or generates the content, stores the path of the biggest car here, and only then runs the
// benchmarks, which all depend on that path. The first pair loads that single file; the second
// shares the scene built by Scene20, so both ray benchmarks see the same rays and triangles.
// RatioReporter collects time per iteration for the first pair and items per second for the
// second, and main reads them by benchmark name.
std::string& LargestCar() {
  static std::string path;
  return path;
}

void BM_BundleFileToObjects(benchmark::State& state) {
  LogCapture quiet;
  size_t objects = 0;
  for (auto _ : state) {
    AssetBundle* bundle = AssetBundle::LoadFromFile(LargestCar());
    GameObject* copy = Object::Instantiate(bundle->mainAsset());
    objects = copy->GetComponentsInChildren<Transform>(true).size();
    // Teardown sits inside the timed loop, so the measured time covers load, copy, count and
    // release.
    bundle->Unload(false);
    Object::DestroyImmediate(copy);
    Resources::UnloadUnusedAssetsNow();
  }
  state.SetLabel(std::to_string(objects) + " objects");
}

void BM_TinygltfParse(benchmark::State& state) {
  for (auto _ : state) {
    tinygltf::TinyGLTF reader;
    tinygltf::Model model;
    std::string err, warn;
    if (!reader.LoadBinaryFromFile(&model, &err, &warn, LargestCar())) {
      state.SkipWithError(err.c_str());
      return;
    }
    benchmark::DoNotOptimize(model.nodes.data());
  }
}

// 20 cars in rows, rays from eye height towards random points among them.
struct Showroom {
  std::vector<Ray> rays;
  std::vector<std::array<Vector3, 3>> triangles;  // every mesh-collider triangle in world space
  std::vector<Bounds> boxes;                      // every box collider in world space
};

// Built once, on the first call, and kept for the rest of the run. The benchmarks fetch it before
// their timing loops, so the set-up cost is not measured. The cars stay in the scene because
// Physics::Raycast needs their colliders, while the brute-force loop uses only the copied
// triangles.
Showroom& Scene20() {
  static Showroom s = [] {
    Showroom out;
    LogCapture quiet;
    std::vector<fs::path> cars;
    for (const auto& e : fs::recursive_directory_iterator(fs::path(LargestCar()).parent_path()))
      if (e.path().filename().string().rfind("car_", 0) == 0) cars.push_back(e.path());
    // Directory iteration order is unspecified; sorting fixes which car lands in which place.
    std::sort(cars.begin(), cars.end());
    std::vector<AssetBundle*> bundles;
    for (const auto& c : cars) bundles.push_back(AssetBundle::LoadFromFile(c.string()));
    for (int i = 0; i < 20; ++i) {
      GameObject* car = Object::Instantiate(bundles[static_cast<size_t>(i) % bundles.size()]->mainAsset());
      // Five cars to a row, 7 apart in x, with rows 9 apart in z: car 7 stands at (14, 0, 9) and
      // car 19 at (28, 0, 27).
      car->transform()->SetPosition({static_cast<float>(i % 5) * 7.0f, 0, static_cast<float>(i / 5) * 9.0f});
      car->transform()->SetRotation(Quaternion::Euler(0, static_cast<float>(i) * 37.0f, 0));
    }
    for (AssetBundle* b : bundles) b->Unload(false);
    for (Collider* c : Collider::All()) {
      if (!c->isActiveAndEnabled()) continue;
      if (auto* m = dynamic_cast<MeshCollider*>(c)) {
        auto mesh = m->effectiveMesh();
        const Matrix4x4 w = m->transform()->localToWorldMatrix();
        const auto& v = mesh->vertices();
        const auto& idx = mesh->indices();
        // The bound drops an incomplete last triangle: 7 indices give two triangles, and the
        // seventh is ignored.
        for (size_t i = 0; i + 2 < idx.size(); i += 3)
          out.triangles.push_back(
              {w.MultiplyPoint3x4(v[idx[i]]), w.MultiplyPoint3x4(v[idx[i + 1]]), w.MultiplyPoint3x4(v[idx[i + 2]])});
      } else {
        out.boxes.push_back(c->bounds());
      }
    }
    // The fixed seed repeats the same rays from run to run, so results stay comparable.
    std::mt19937 rng(3);
    // The x and z ranges reach about 5 past the car positions, which span 0 to 28 and 0 to 27, so
    // some rays pass beside the cars.
    std::uniform_real_distribution<float> x(-5, 33), z(-5, 32), y(0, 1.6f);
    for (int i = 0; i < 4096; ++i) {
      // The eye is at z = -12 and targets start at z = -5, so each direction has a z part of at
      // least 7 and can't be zero.
      Vector3 eye{x(rng), 1.6f, -12};
      Vector3 target{x(rng), y(rng), z(rng)};
      out.rays.emplace_back(eye, target - eye);
    }
    return out;
  }();
  return s;
}

void BM_RaycastTwentyCars(benchmark::State& state) {
  const Showroom& s = Scene20();
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    RaycastHit hit;
    // The index wraps after 4096 casts, so long runs go through the same rays again.
    if (Physics::Raycast(s.rays[i++ % s.rays.size()], hit, 200.0f, Physics::kAllLayers)) ++hits;
    benchmark::DoNotOptimize(hit);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.SetLabel(std::to_string(s.triangles.size()) + " mesh triangles");
}

// Every triangle of the scene, every ray: what the hierarchy saves.
void BM_RaycastBruteForce(benchmark::State& state) {
  const Showroom& s = Scene20();
  size_t i = 0;
  for (auto _ : state) {
    const Ray& r = s.rays[i++ % s.rays.size()];
    // Starts at the same 200 limit that the physics cast gets; d below is counted in lengths of
    // r.direction.
    float best = 200.0f;
    for (const auto& t : s.triangles) {
      Vector3 e1 = t[1] - t[0], e2 = t[2] - t[0];
      Vector3 p = Vector3::Cross(r.direction, e2);
      float det = Vector3::Dot(e1, p);
      // Skips triangles parallel to the ray and those seen from behind, whose determinant is
      // negative. With e1 = (1,0,0) and e2 = (0,1,0), a ray along (0,0,-1) gives det 1, and one
      // along (0,0,1) gives -1.
      if (det < 1e-12f) continue;
      Vector3 sv = r.origin - t[0];
      float u = Vector3::Dot(sv, p) / det;
      if (u < 0 || u > 1) continue;
      Vector3 q = Vector3::Cross(sv, e1);
      float v = Vector3::Dot(r.direction, q) / det;
      // u and v are the hit's weights along e1 and e2; a sum above 1 lies beyond the edge opposite
      // t[0]. For the triangle above at the origin, a ray from (0.25, 0.25, 5) gives u = v = 0.25
      // and d = 5.
      if (v < 0 || u + v > 1) continue;
      float d = Vector3::Dot(e2, q) / det;
      if (d >= 0 && d < best) best = d;
    }
    benchmark::DoNotOptimize(best);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

BENCHMARK(BM_BundleFileToObjects)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_TinygltfParse)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RaycastTwentyCars)->MinTime(1.0);
BENCHMARK(BM_RaycastBruteForce)->MinTime(1.0);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        // The adjusted time is per iteration in the benchmark's own unit, so 12 ms is divided by
        // 1000 and stored as 0.012. Aggregate rows are skipped, and a repeated benchmark keeps its
        // last value.
        seconds[run.run_name.function_name] =
            run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        auto it = run.counters.find("items_per_second");
        if (it != run.counters.end()) rates[run.run_name.function_name] = it->second;
      }
  }
  std::map<std::string, double> seconds, rates;
};

}  // namespace

int main(int argc, char** argv) {
  const char* given = std::getenv("VELLMORA_BENCH_CONTENT");
  fs::path content;
  if (given && *given) {
    content = given;
  } else {
    // The process id keeps runs at the same time from sharing a directory.
    content = fs::temp_directory_path() / ("vellmora-bundle-bench-" + std::to_string(::getpid()));
    const std::string cmd = std::string("'") + CONTENTGEN_EXE + "' '" + content.string() + "' > /dev/null";
    if (std::system(cmd.c_str()) != 0) {
      std::fprintf(stderr, "vellmora-contentgen failed\n");
      return 1;
    }
  }
  uintmax_t largest = 0;
  for (const auto& e : fs::recursive_directory_iterator(content))
    if (e.path().filename().string().rfind("car_", 0) == 0 && e.file_size() > largest) {
      largest = e.file_size();
      LargestCar() = e.path().string();
    }
  if (LargestCar().empty()) {
    std::fprintf(stderr, "no car bundle in %s\n", content.string().c_str());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // These are times, so lower is better; a benchmark that didn't run reads as 0 and leaves the
  // ratio unmeasured.
  const double ours = reporter.seconds["BM_BundleFileToObjects"], theirs = reporter.seconds["BM_TinygltfParse"];
  const bool measured = ours > 0 && theirs > 0;
  const double ratio = measured ? ours / theirs : 0;
  std::printf("bundle file to objects / tinygltf parse (%s, %ju bytes): %.2f (%s)\n",
              fs::path(LargestCar()).filename().c_str(), largest, ratio,
              benchratio::Verdict(measured, ratio, 1.5, true).c_str());
  const double casts = reporter.rates["BM_RaycastTwentyCars"], brute = reporter.rates["BM_RaycastBruteForce"];
  if (casts > 0 && brute > 0)
    std::printf("ray casts per second against 20 cars: %.0f; %.1f times a loop over every triangle (%.0f/s)\n", casts,
                casts / brute, brute);
  benchmark::Shutdown();
  // Only the generated directory is deleted; content named by the environment variable belongs to
  // the caller.
  if (!given || !*given) fs::remove_all(content);
  return 0;
}
