// Loading a Draco-compressed car (the file read into objects, the copy in the scene made; taking it
// down again is not timed): against the same car uncompressed, and against the glTF reader's parse of
// the uncompressed file plus the decoder's own time for every compressed primitive (goal: at most
// 1.5 times). The compressed twin is made here from the generator's largest car.
//
// Measured in paired rounds: each round times the four steps (the two loads, the parse, the
// decoding) back to back, in an order that turns from round to round, so a slower stretch of a
// shared machine slows every side of a round alike. The medians of the rounds' ratios are printed,
// from the thread's processor time (what the work costs, however busy the machine is; the goal is
// judged on it) and from the clock on the wall.
//
//   bench_platform_bundle_draco [--rounds=N]       (default 61)
//   bench_platform_bundle_draco --profile=STEP     runs one step (draco, plain, parse, decode) over
//                                                  and over for 20 seconds, for a profiler
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>
#include <draco/compression/decode.h>
#include <draco/compression/encode.h>
#include <draco/mesh/triangle_soup_mesh_builder.h>
#include <tiny_gltf.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "platform/bundle/AssetBundle.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/Renderer.h"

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

// The buffer rebuilt from the views something still reads (accessors, images, compressed
// primitives), as an exporter writes a compressed file: without the uncompressed bytes.
void DropUnusedViews(tinygltf::Model& m) {
  std::vector<int> remap(m.bufferViews.size(), -1);
  std::vector<int*> users;
  for (auto& a : m.accessors)
    if (a.bufferView >= 0) users.push_back(&a.bufferView);
  for (auto& i : m.images)
    if (i.bufferView >= 0) users.push_back(&i.bufferView);
  std::vector<tinygltf::Value*> packed;
  for (auto& mesh : m.meshes)
    for (auto& prim : mesh.primitives)
      if (auto it = prim.extensions.find("KHR_draco_mesh_compression"); it != prim.extensions.end())
        packed.push_back(&it->second);
  std::vector<int> order;
  auto keep = [&](int view) {
    if (remap[static_cast<size_t>(view)] < 0) {
      remap[static_cast<size_t>(view)] = static_cast<int>(order.size());
      order.push_back(view);
    }
    return remap[static_cast<size_t>(view)];
  };
  for (int* u : users) keep(*u);
  for (tinygltf::Value* v : packed) keep(v->Get("bufferView").GetNumberAsInt());
  std::vector<unsigned char> data;
  std::vector<tinygltf::BufferView> views;
  for (int old : order) {
    tinygltf::BufferView v = m.bufferViews[static_cast<size_t>(old)];
    const auto& from = m.buffers[static_cast<size_t>(v.buffer)].data;
    while (data.size() % 4) data.push_back(0);
    const size_t at = data.size();
    data.insert(data.end(), from.begin() + static_cast<long>(v.byteOffset),
                from.begin() + static_cast<long>(v.byteOffset + v.byteLength));
    v.buffer = 0;
    v.byteOffset = at;
    views.push_back(v);
  }
  for (int* u : users) *u = remap[static_cast<size_t>(*u)];
  for (tinygltf::Value* v : packed) {
    tinygltf::Value::Object ext = v->Get<tinygltf::Value::Object>();
    ext["bufferView"] = tinygltf::Value(remap[static_cast<size_t>(ext["bufferView"].GetNumberAsInt())]);
    *v = tinygltf::Value(ext);
  }
  m.bufferViews = std::move(views);
  m.buffers.resize(1);
  m.buffers[0].data = std::move(data);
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
  DropUnusedViews(m);
  return io.WriteGltfSceneToFile(&m, to, true, true, false, true);
}

// The file read into objects and the copy made, timed by the caller; the copy and the bundle are
// taken down afterwards, outside the time. False when the bundle did not load.
bool LoadStep(const std::string& path, const std::function<void()>& stop) {
  AssetBundle* bundle = AssetBundle::LoadFromFile(path);
  GameObject* copy = bundle->mainAsset() ? Object::Instantiate(bundle->mainAsset()) : nullptr;
  stop();
  bundle->Unload(false);
  if (copy) Object::DestroyImmediate(copy);
  Resources::UnloadUnusedAssetsNow();
  // The allocator defers part of the frees to the next large allocation: done here instead.
  free(malloc(size_t(64) << 10));
  return copy != nullptr;
}

bool ParseStep(const std::function<void()>& stop) {
  tinygltf::TinyGLTF reader;
  tinygltf::Model model;
  std::string err, warn;
  const bool ok = reader.LoadBinaryFromFile(&model, &err, &warn, plainCar);
  benchmark::DoNotOptimize(model.nodes.data());
  stop();
  return ok;
}

bool DecodeStep(const std::function<void()>& stop) {
  bool ok = true;
  {
    std::vector<std::unique_ptr<draco::Mesh>> meshes;
    for (const std::string& c : compressed) {
      draco::DecoderBuffer buffer;
      buffer.Init(c.data(), c.size());
      draco::Decoder decoder;
      auto mesh = decoder.DecodeMeshFromBuffer(&buffer);
      ok = ok && mesh.ok();
      if (mesh.ok()) meshes.push_back(std::move(mesh).value());
    }
    benchmark::DoNotOptimize(meshes.data());
    stop();
  }
  return ok;
}

// The triangles a loaded bundle's copy draws (0 when it does not load): the twins must agree.
size_t Triangles(const std::string& path) {
  AssetBundle* bundle = AssetBundle::LoadFromFile(path);
  size_t triangles = 0;
  if (GameObject* copy = bundle->mainAsset() ? Object::Instantiate(bundle->mainAsset()) : nullptr) {
    for (MeshFilter* f : copy->GetComponentsInChildren<MeshFilter>(true))
      if (f->sharedMesh()) triangles += f->sharedMesh()->indices().size() / 3;
    Object::DestroyImmediate(copy);
  }
  bundle->Unload(false);
  Resources::UnloadUnusedAssetsNow();
  return triangles;
}

enum Step { kDraco, kPlain, kParse, kDecode, kSteps };
const char* const kStepNames[kSteps] = {"draco", "plain", "parse", "decode"};

struct Times {
  double cpu = 0, wall = 0;
};

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One step, timed from its start to its `stop` call. False when it failed.
bool Run(Step step, Times& out) {
  const double cpu = ThreadSeconds();
  const auto wall = std::chrono::steady_clock::now();
  auto stop = [&] {
    out.cpu = ThreadSeconds() - cpu;
    out.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
  };
  switch (step) {
    case kDraco: return LoadStep(dracoCar, stop);
    case kPlain: return LoadStep(plainCar, stop);
    case kParse: return ParseStep(stop);
    default: return DecodeStep(stop);
  }
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 61;
  std::string profile;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--rounds=", 0) == 0) rounds = std::max(1, std::atoi(arg.c_str() + 9));
    else if (arg.rfind("--profile=", 0) == 0) profile = arg.substr(10);
  }
  Log::SetConsole(false);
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
  auto cleanUp = [&] {
    std::error_code ec;
    fs::remove_all(content, ec);
  };
  if (plainCar.empty() || !MakeDracoTwin(plainCar, dracoCar)) {
    std::fprintf(stderr, "no Draco twin of a car could be made in %s\n", content.string().c_str());
    cleanUp();
    return 1;
  }

  const size_t triangles = Triangles(plainCar);
  if (triangles == 0 || Triangles(dracoCar) != triangles) {
    std::fprintf(stderr, "the Draco twin does not draw the car's %zu triangles\n", triangles);
    cleanUp();
    return 1;
  }

  if (!profile.empty()) {
    const auto at = std::find(std::begin(kStepNames), std::end(kStepNames), profile);
    if (at == std::end(kStepNames)) {
      std::fprintf(stderr, "unknown step '%s' (draco, plain, parse or decode)\n", profile.c_str());
      cleanUp();
      return 1;
    }
    const Step step = static_cast<Step>(at - std::begin(kStepNames));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    size_t runs = 0;
    Times t;
    while (std::chrono::steady_clock::now() < until && Run(step, t)) ++runs;
    std::printf("%zu runs of %s\n", runs, profile.c_str());
    cleanUp();
    return 0;
  }

  std::vector<double> times[kSteps][2];                  // per step: processor, wall
  std::vector<double> toPlain[2], toBase[2], plainToParse[2];  // ratios per round
  bool failed = false;
  for (int round = -3; round < rounds && !failed; ++round) {  // the first rounds warm every step up
    Times t[kSteps];
    const int turn = (round + 3) % kSteps;
    for (int k = 0; k < kSteps; ++k) {
      // Forwards from a turning start on even rounds, backwards on odd ones.
      const int i = (round + 3) % 2 == 0 ? (turn + k) % kSteps : (turn + kSteps - k) % kSteps;
      failed = failed || !Run(static_cast<Step>(i), t[i]);
    }
    if (round < 0) continue;
    for (int clock = 0; clock < 2; ++clock) {
      auto of = [&](Step s) { return clock == 0 ? t[s].cpu : t[s].wall; };
      for (int s = 0; s < kSteps; ++s) times[s][clock].push_back(of(static_cast<Step>(s)));
      toPlain[clock].push_back(of(kDraco) / of(kPlain));
      toBase[clock].push_back(of(kDraco) / (of(kParse) + of(kDecode)));
      plainToParse[clock].push_back(of(kPlain) / of(kParse));
    }
  }
  const bool measured = !failed;
  std::printf(
      "%s (%.1f kB, %zu triangles) and its Draco twin (%.1f kB, %zu primitives compressed), median of %d paired "
      "rounds:\n",
      fs::path(plainCar).filename().c_str(), static_cast<double>(fs::file_size(plainCar)) / 1e3, triangles,
      static_cast<double>(fs::file_size(dracoCar)) / 1e3, compressed.size(), rounds);
  const char* const labels[kSteps] = {"Draco car to objects", "same car uncompressed to objects",
                                      "tinygltf parse of the uncompressed car", "Draco decode of every primitive"};
  for (int s = 0; s < kSteps; ++s)
    std::printf("  %-40s %7.3f ms processor, %7.3f ms wall\n", labels[s], Median(times[s][0]) * 1e3,
                Median(times[s][1]) * 1e3);
  if (failed) std::printf("  a step failed: a bundle did not load or the parse or decoding failed\n");
  const double base = Median(toBase[0]);
  std::printf("Draco car to objects / same car uncompressed: %.2f (wall clock %.2f)\n", Median(toPlain[0]),
              Median(toPlain[1]));
  std::printf("Uncompressed car to objects / tinygltf parse: %.2f (wall clock %.2f)\n", Median(plainToParse[0]),
              Median(plainToParse[1]));
  std::printf("Draco car to objects / tinygltf parse + Draco decode: %.2f (wall clock %.2f) (%s)\n", base,
              Median(toBase[1]), benchratio::Verdict(measured && base > 0, base, 1.5, true).c_str());
  cleanUp();
  return 0;
}
