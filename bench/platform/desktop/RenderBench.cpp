// Offscreen frame rate of an engine scene of 20 boxes drawn through the backend (mirroring,
// views, post-render hooks) against Filament drawing the same 20 boxes directly, in the same run
// on the same engine and swap chain. Prints frames per second of both and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include <filament/Camera.h>
#include <filament/IndexBuffer.h>
#include <filament/Material.h>
#include <filament/MaterialInstance.h>
#include <filament/RenderableManager.h>
#include <filament/Scene.h>
#include <filament/TextureSampler.h>
#include <filament/TransformManager.h>
#include <filament/VertexBuffer.h>
#include <filament/View.h>
#include <filament/Viewport.h>
#include <math/mat4.h>
#include <math/vec4.h>
#include <utils/EntityManager.h>

#include "bench/BenchRatio.h"
#include "platform/backend/desktop/Backend.h"
#include "platform/backend/desktop/Gpu.h"
#include "platform/backend/desktop/Primitives.h"
#include "platform/backend/desktop/SceneRenderer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Player.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace {

using namespace engine;
namespace fl = filament;
namespace fm = filament::math;

// Both paths take the frame size and box count from here, so a change keeps the comparison even.
constexpr int kW = 1280, kH = 720, kBoxes = 20;

Vector3 BoxPosition(int i) {
  return {static_cast<float>(i % 5) * 1.6f - 3.2f, static_cast<float>(i / 5) * 1.4f - 2.1f, 9.0f};
}

// The same boxes made with Filament alone.
struct Direct {
  fl::Scene* scene = nullptr;
  fl::View* view = nullptr;
  utils::Entity cameraEntity;
  std::vector<utils::Entity> boxes;
  fl::VertexBuffer* vb = nullptr;
  fl::IndexBuffer* ib = nullptr;
  fl::MaterialInstance* mi = nullptr;

  // There is no destructor, so the owner must call this while the engine is still alive. It first
  // waits for queued commands, then removes the renderables before the material instance and
  // buffers they refer to. Each entity is released twice over: the engine drops its components,
  // the entity manager gives back its id.
  void Destroy(fl::Engine* e) {
    e->flushAndWait();
    for (utils::Entity ent : boxes) {
      scene->remove(ent);
      e->destroy(ent);
      utils::EntityManager::get().destroy(ent);
    }
    e->destroy(mi);
    e->destroy(vb);
    e->destroy(ib);
    e->destroy(view);
    e->destroyCameraComponent(cameraEntity);
    utils::EntityManager::get().destroy(cameraEntity);
    e->destroy(scene);
  }

  // Builds the scene, view, camera, one mesh and one material instance, then the boxes that share
  // them. The light, skybox, textures and material are borrowed from the Gpu, which is why Destroy
  // leaves them alone.
  explicit Direct(desktop::Gpu& gpu) {
    fl::Engine* e = gpu.engine();
    scene = e->createScene();
    scene->setIndirectLight(gpu.indirectLight());
    scene->setSkybox(gpu.skybox());
    view = e->createView();
    cameraEntity = utils::EntityManager::get().create();
    fl::Camera* cam = e->createCamera(cameraEntity);
    cam->setExposure(16.0f, 1.0f / 125.0f, 100.0f);
    // The cast comes before the division: 1280 / 720 in integers would be 1 and stretch the
    // picture, instead of about 1.78.
    cam->setProjection(60.0, static_cast<double>(kW) / kH, 0.3, 1000.0, fl::Camera::Fov::VERTICAL);
    view->setScene(scene);
    view->setCamera(cam);
    view->setViewport(fl::Viewport(0, 0, kW, kH));
    view->setAntiAliasing(fl::View::AntiAliasing::FXAA);

    auto mesh = desktop::MakeBox(Vector3::one());
    size_t n = static_cast<size_t>(mesh->vertexCount());
    // The vertex and index data live on the heap because Filament reads them after setBufferAt and
    // setBuffer have returned. Local vectors would be gone by then.
    auto* pos = new std::vector<fm::float3>(n);
    // As normalized shorts, 32767 reads as 1, so each vertex carries the identity quaternion (0,
    // 0, 0, 1) as its tangent frame.
    auto* quats = new std::vector<fm::short4>(n, fm::short4{0, 0, 0, 32767});
    auto* uvs = new std::vector<fm::float2>(n);
    for (size_t i = 0; i < n; ++i) {
      // Negating z converts from the engine's axes to Filament's, whose camera looks down -z: a
      // corner at z = 0.5 goes to -0.5.
      Vector3 p = mesh->vertices()[i];
      (*pos)[i] = {p.x, p.y, -p.z};
      (*uvs)[i] = {mesh->uv()[i].x, mesh->uv()[i].y};
    }
    auto* idx = new std::vector<uint32_t>(mesh->indices());
    // Mirroring z turns the triangles inside out, so the last two indices of each are swapped: (0,
    // 1, 2) becomes (0, 2, 1). Without this the outer faces would count as back faces.
    for (size_t i = 0; i + 2 < idx->size(); i += 3) std::swap((*idx)[i + 1], (*idx)[i + 2]);
    // Release callbacks ignore the data pointer and size, and delete the whole vector passed as
    // user pointer. Each cast has to match the type of the vector given to that buffer.
    auto free3 = [](void*, size_t, void* u) { delete static_cast<std::vector<fm::float3>*>(u); };
    auto freeQ = [](void*, size_t, void* u) { delete static_cast<std::vector<fm::short4>*>(u); };
    auto free2 = [](void*, size_t, void* u) { delete static_cast<std::vector<fm::float2>*>(u); };
    auto freeI = [](void*, size_t, void* u) { delete static_cast<std::vector<uint32_t>*>(u); };
    vb = fl::VertexBuffer::Builder()
             .vertexCount(static_cast<uint32_t>(n))
             .bufferCount(3)
             .attribute(fl::VertexAttribute::POSITION, 0, fl::VertexBuffer::AttributeType::FLOAT3)
             .attribute(fl::VertexAttribute::TANGENTS, 1, fl::VertexBuffer::AttributeType::SHORT4)
             .normalized(fl::VertexAttribute::TANGENTS)
             .attribute(fl::VertexAttribute::UV0, 2, fl::VertexBuffer::AttributeType::FLOAT2)
             .build(*e);
    vb->setBufferAt(*e, 0, fl::VertexBuffer::BufferDescriptor(pos->data(), n * sizeof(fm::float3), free3, pos));
    vb->setBufferAt(*e, 1, fl::VertexBuffer::BufferDescriptor(quats->data(), n * sizeof(fm::short4), freeQ, quats));
    vb->setBufferAt(*e, 2, fl::VertexBuffer::BufferDescriptor(uvs->data(), n * sizeof(fm::float2), free2, uvs));
    ib = fl::IndexBuffer::Builder()
             .indexCount(static_cast<uint32_t>(idx->size()))
             .bufferType(fl::IndexBuffer::IndexType::UINT)
             .build(*e);
    // The size is in bytes: four for each 32-bit index, matching the UINT type above.
    ib->setBuffer(*e, fl::IndexBuffer::BufferDescriptor(idx->data(), idx->size() * 4, freeI, idx));
    // One instance serves all boxes, as the engine side shares one Material among its own.
    mi = gpu.material("lit")->createInstance();
    mi->setParameter("baseColor", fl::RgbaType::LINEAR, fm::float4{0.8f, 0.1f, 0.1f, 1});
    mi->setParameter("baseColorMap", gpu.whiteTexture(), fl::TextureSampler());
    mi->setParameter("normalMap", gpu.flatNormalTexture(), fl::TextureSampler());
    mi->setParameter("uvScale", fm::float2{1, 1});
    mi->setParameter("uvOffset", fm::float2{0, 0});
    mi->setParameter("metallic", 0.0f);
    mi->setParameter("roughness", 0.5f);
    mi->setParameter("normalScale", 1.0f);
    mi->setParameter("emissive", fm::float3{0, 0, 0});
    mi->setParameter("clearCoat", 0.0f);
    mi->setParameter("clearCoatRoughness", 0.1f);
    mi->setParameter("overlayColor", fm::float4{0, 0, 0, 0});
    auto& tm = e->getTransformManager();
    for (int i = 0; i < kBoxes; ++i) {
      utils::Entity ent = utils::EntityManager::get().create();
      fl::RenderableManager::Builder(1)
          .boundingBox({{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}})
          .geometry(0, fl::RenderableManager::PrimitiveType::TRIANGLES, vb, ib)
          .material(0, mi)
          .build(*e, ent);
      tm.create(ent);
      // The position gets the same z flip as the vertices, so box 7 lands at (0, -0.7, -9), in
      // front of the camera.
      Vector3 p = BoxPosition(i);
      tm.setTransform(tm.getInstance(ent), fm::mat4f::translation(fm::float3{p.x, p.y, -p.z}));
      scene->addEntity(ent);
      boxes.push_back(ent);
    }
  }
};

// Draws both versions in turn within each iteration, so that changes in machine load during the
// run fall on both alike. The two are timed separately with a clock of their own.
void BM_OffscreenBoxes(benchmark::State& state) {
  desktop::BackendOptions o;
  o.offscreen = true;
  o.width = kW;
  o.height = kH;
  auto backend = desktop::Backend::Create(o);
  if (!backend) {
    state.SkipWithError("no display or GLX context for offscreen rendering");
    return;
  }
  // The direct view enables no bloom, so the engine side must not pay for it either.
  backend->options().bloom = false;
  GameObject* camGo = GameObject::Create("Camera");
  camGo->tag = "MainCamera";
  camGo->AddComponent<Camera>();
  auto paint = std::make_shared<Material>(Shaders::kStandard);
  paint->SetColor(Color(0.8f, 0.1f, 0.1f));
  auto box = desktop::MakeBox(Vector3::one());
  for (int i = 0; i < kBoxes; ++i) {
    GameObject* go = GameObject::Create("Box");
    go->transform()->SetPosition(BoxPosition(i));
    go->AddComponent<MeshFilter>()->SetSharedMesh(box);
    go->AddComponent<MeshRenderer>()->SetSharedMaterial(paint);
  }
  Direct direct(backend->gpu());
  // Warm up both paths (shader compilation).
  for (int i = 0; i < 5; ++i) {
    Player::Step();
    backend->gpu().RenderViews({direct.view});
  }
  // Leaves no warm-up drawing pending when the first timed frame starts.
  backend->gpu().Finish();

  using Clock = std::chrono::steady_clock;
  double engineSeconds = 0, directSeconds = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    Player::Step();
    // The wait belongs inside the timed span. Without it the GPU work of the engine frame would be
    // charged to the direct frame that follows.
    backend->gpu().Finish();
    auto t1 = Clock::now();
    backend->gpu().RenderViews({direct.view});
    backend->gpu().Finish();
    auto t2 = Clock::now();
    engineSeconds += std::chrono::duration<double>(t1 - t0).count();
    directSeconds += std::chrono::duration<double>(t2 - t1).count();
    ++frames;
  }
  // Frames over summed seconds: 100 frames in 0.5 s are 200 fps. The frame count cancels out of
  // the ratio, which is direct time over engine time, so a value below 1 means the engine path is
  // slower.
  double engineFps = frames / engineSeconds, directFps = frames / directSeconds;
  state.counters["engine_fps"] = engineFps;
  state.counters["filament_fps"] = directFps;
  state.counters["ratio"] = engineFps / directFps;
  std::printf("offscreen %dx%d, %d boxes: engine scene %.1f fps, Filament direct %.1f fps, ratio %.3f\n", kW, kH,
              kBoxes, engineFps, directFps, engineFps / directFps);
  // Must come before the function returns, since the backend that holds the engine is released
  // there.
  direct.Destroy(backend->gpu().engine());
  Player::Reset();
}
// The time the library reports per iteration covers both paths together; the counters hold the
// separate results.
BENCHMARK(BM_OffscreenBoxes)->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace

int main(int argc, char** argv) { return benchratio::RunWithRatios(argc, argv); }
