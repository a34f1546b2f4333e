// Loading a Draco-compressed car (the file read into objects, the copy in the scene made; taking it
// down again is not timed): against the same car uncompressed, and against the glTF reader's parse of
// the uncompressed file plus the decoder's own time for every compressed primitive (goal: at most
// 1.5 times). The compressed twin is made here from the generator's largest car.
#include <benchmark/benchmark.h>
#include <draco/compression/decode.h>
#include <draco/compression/encode.h>
#include <draco/mesh/triangle_soup_mesh_builder.h>
#include <tiny_gltf.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "platform/bundle/AssetBundle.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;

std::string plainCar, dracoCar;
std::vector<std::string> compressed;  // every encoded primitive, for the decoder's own time

// Float values of an accessor, tightly packed.
std::vector<float> Floats(const tinygltf::Model& m, int index, int& comps) {
  const auto& a = m.accessors[static_cast<size_t>(index)];
  const auto& v = m.bufferViews[static_cast<size_t>(a.bufferView)];
  comps = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
  const size_t stride = v.byteStride ? v.byteStride : static_cast<size_t>(comps) * 4;
  const uint8_t* base = m.buffers[static_cast<size_t>(v.buffer)].data.data() + v.byteOffset + a.byteOffset;
  std::vector<float> out(a.count * static_cast<size_t>(comps));
  for (size_t i = 0; i < a.count; ++i)
    std::memcpy(&out[i * static_cast<size_t>(comps)], base + i * stride, static_cast<size_t>(comps) * 4);
  return out;
}

std::vector<uint32_t> Indices(const tinygltf::Model& m, int index) {
  const auto& a = m.accessors[static_cast<size_t>(index)];
  const auto& v = m.bufferViews[static_cast<size_t>(a.bufferView)];
  const int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
  const uint8_t* base = m.buffers[static_cast<size_t>(v.buffer)].data.data() + v.byteOffset + a.byteOffset;
  std::vector<uint32_t> out(a.count);
  for (size_t i = 0; i < a.count; ++i) {
    uint32_t x = 0;
    std::memcpy(&x, base + i * static_cast<size_t>(size), static_cast<size_t>(size));
    out[i] = x;
  }
  return out;
}

// Writes the car with every triangle primitive's positions, normals, coordinates and indices
// Draco-compressed. False when the car cannot be read or written.
bool MakeDracoTwin(const std::string& from, const std::string& to) {
  tinygltf::TinyGLTF io;
  tinygltf::Model m;
  std::string err, warn;
  if (!io.LoadBinaryFromFile(&m, &err, &warn, from)) return false;
  const draco::GeometryAttribute::Type kinds[] = {draco::GeometryAttribute::POSITION, draco::GeometryAttribute::NORMAL,
                                                  draco::GeometryAttribute::TEX_COORD};
  const char* names[] = {"POSITION", "NORMAL", "TEXCOORD_0"};
  for (auto& mesh : m.meshes) {
    for (auto& prim : mesh.primitives) {
      if ((prim.mode != -1 && prim.mode != TINYGLTF_MODE_TRIANGLES) || prim.indices < 0) continue;
      const std::vector<uint32_t> idx = Indices(m, prim.indices);
      draco::TriangleSoupMeshBuilder builder;
      builder.Start(static_cast<int>(idx.size() / 3));
      tinygltf::Value::Object ids;
      std::vector<std::pair<int, int>> built;  // builder attribute, accessor
      for (int k = 0; k < 3; ++k) {
        auto it = prim.attributes.find(names[k]);
        if (it == prim.attributes.end()) continue;
        int comps = 0;
        const std::vector<float> values = Floats(m, it->second, comps);
        const int att = builder.AddAttribute(kinds[k], static_cast<int8_t>(comps), draco::DT_FLOAT32);
        for (size_t f = 0; f + 2 < idx.size(); f += 3)
          builder.SetAttributeValuesForFace(att, draco::FaceIndex(static_cast<uint32_t>(f / 3)),
                                            &values[idx[f] * comps], &values[idx[f + 1] * comps],
                                            &values[idx[f + 2] * comps]);
        built.emplace_back(att, it->second);
      }
      std::unique_ptr<draco::Mesh> dm = builder.Finalize();
      if (!dm) return false;
      draco::Encoder encoder;
      encoder.SetAttributeQuantization(draco::GeometryAttribute::POSITION, 14);
      encoder.SetAttributeQuantization(draco::GeometryAttribute::NORMAL, 10);
      encoder.SetAttributeQuantization(draco::GeometryAttribute::TEX_COORD, 12);
      draco::EncoderBuffer buffer;
      if (!encoder.EncodeMeshToBuffer(*dm, &buffer).ok()) return false;
      compressed.emplace_back(buffer.data(), buffer.size());
      auto& data = m.buffers[0].data;
      while (data.size() % 4) data.push_back(0);
      tinygltf::BufferView view;
      view.buffer = 0;
      view.byteOffset = data.size();
      view.byteLength = buffer.size();
      data.insert(data.end(), buffer.data(), buffer.data() + buffer.size());
      m.bufferViews.push_back(view);
      for (auto [att, accessor] : built) {
        for (const auto& [name, index] : prim.attributes)
          if (index == accessor) ids[name] = tinygltf::Value(static_cast<int>(dm->attribute(att)->unique_id()));
        // The point count the decoder gives.
        tinygltf::Accessor& a = m.accessors[static_cast<size_t>(accessor)];
        a.bufferView = -1;
        a.byteOffset = 0;
        a.count = dm->num_points();
      }
      m.accessors[static_cast<size_t>(prim.indices)].bufferView = -1;
      tinygltf::Value::Object ext;
      ext["bufferView"] = tinygltf::Value(static_cast<int>(m.bufferViews.size()) - 1);
      ext["attributes"] = tinygltf::Value(ids);
      prim.extensions["KHR_draco_mesh_compression"] = tinygltf::Value(ext);
      // Other attributes (tangents, colours) are left out of the twin.
      for (auto it = prim.attributes.begin(); it != prim.attributes.end();)
        it = ids.count(it->first) ? std::next(it) : prim.attributes.erase(it);
    }
  }
  m.extensionsUsed.push_back("KHR_draco_mesh_compression");
  m.extensionsRequired.push_back("KHR_draco_mesh_compression");
  return io.WriteGltfSceneToFile(&m, to, true, true, false, true);
}

void Load(benchmark::State& state, const std::string& path) {
  LogCapture quiet;
  size_t objects = 0;
  for (auto _ : state) {
    AssetBundle* bundle = AssetBundle::LoadFromFile(path);
    if (!bundle->mainAsset()) {
      state.SkipWithError(("the bundle did not load: " + bundle->error()).c_str());
      return;
    }
    GameObject* copy = Object::Instantiate(bundle->mainAsset());
    // Taking the car down again is no part of loading it.
    state.PauseTiming();
    objects = copy->GetComponentsInChildren<Transform>(true).size();
    bundle->Unload(false);
    Object::DestroyImmediate(copy);
    Resources::UnloadUnusedAssetsNow();
    state.ResumeTiming();
  }
  state.SetLabel(std::to_string(objects) + " objects");
}

void BM_DracoCarFileToObjects(benchmark::State& state) { Load(state, dracoCar); }
void BM_PlainCarFileToObjects(benchmark::State& state) { Load(state, plainCar); }

// The reader's parse of the uncompressed car and the decoder on every compressed primitive.
void BM_ParseAndDecode(benchmark::State& state) {
  for (auto _ : state) {
    tinygltf::TinyGLTF reader;
    tinygltf::Model model;
    std::string err, warn;
    if (!reader.LoadBinaryFromFile(&model, &err, &warn, plainCar)) {
      state.SkipWithError(err.c_str());
      return;
    }
    for (const std::string& c : compressed) {
      draco::DecoderBuffer buffer;
      buffer.Init(c.data(), c.size());
      draco::Decoder decoder;
      auto mesh = decoder.DecodeMeshFromBuffer(&buffer);
      benchmark::DoNotOptimize(mesh.ok());
    }
    benchmark::DoNotOptimize(model.nodes.data());
  }
}

BENCHMARK(BM_DracoCarFileToObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCarFileToObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAndDecode)->Unit(benchmark::kMillisecond);

class TimeReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        seconds[run.run_name.function_name] =
            run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
  }
  std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  const fs::path content = fs::temp_directory_path() / ("vellmora-draco-bench-" + std::to_string(::getpid()));
  const std::string cmd = std::string("'") + CONTENTGEN_EXE + "' '" + content.string() + "' > /dev/null";
  if (std::system(cmd.c_str()) != 0) {
    std::fprintf(stderr, "vellmora-contentgen failed\n");
    return 1;
  }
  uintmax_t largest = 0;
  for (const auto& e : fs::recursive_directory_iterator(content))
    if (e.path().filename().string().rfind("car_", 0) == 0 && e.file_size() > largest) {
      largest = e.file_size();
      plainCar = e.path().string();
    }
  dracoCar = (content / "draco_twin.glb").string();
  if (plainCar.empty() || !MakeDracoTwin(plainCar, dracoCar)) {
    std::fprintf(stderr, "no Draco twin of a car could be made in %s\n", content.string().c_str());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  TimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double packed = reporter.seconds["BM_DracoCarFileToObjects"],
               plain = reporter.seconds["BM_PlainCarFileToObjects"], base = reporter.seconds["BM_ParseAndDecode"];
  const bool measured = packed > 0 && base > 0;
  std::printf("Draco car to objects / same car uncompressed: %.2f\n", plain > 0 ? packed / plain : 0.0);
  std::printf("Draco car to objects / tinygltf parse + Draco decode (%s, %zu primitives): %.2f (%s)\n",
              fs::path(plainCar).filename().c_str(), compressed.size(), measured ? packed / base : 0.0,
              benchratio::Verdict(measured, measured ? packed / base : 0.0, 1.5, true).c_str());
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(content, ec);
  return 0;
}
