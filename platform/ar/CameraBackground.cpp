#include "platform/ar/CameraBackground.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/ar/ARSettings.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"

namespace engine::ar {

namespace {

// A unit sphere seen from inside: u runs with the azimuth from behind (0) through ahead (0.5),
// v from straight up (0) to straight down (1), as the panorama's columns and rows.
std::shared_ptr<Mesh> InsideSphere(int segments, int rings) {
  std::vector<Vector3> vertices, normals;
  std::vector<Vector2> uv;
  for (int r = 0; r <= rings; ++r) {
    const float v = static_cast<float>(r) / static_cast<float>(rings);
    const float elevation = (v - 0.5f) * Mathf::PI;
    for (int s = 0; s <= segments; ++s) {
      const float u = static_cast<float>(s) / static_cast<float>(segments);
      const float azimuth = (u - 0.5f) * 2 * Mathf::PI;
      const Vector3 dir{std::sin(azimuth) * std::cos(elevation), std::sin(elevation),
                        std::cos(azimuth) * std::cos(elevation)};
      vertices.push_back(dir);
      normals.push_back(dir * -1.0f);
      uv.push_back({u, 1 - v});
    }
  }
  std::vector<uint32_t> indices;
  const auto row = static_cast<uint32_t>(segments + 1);
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      const uint32_t a = static_cast<uint32_t>(r) * row + static_cast<uint32_t>(s), b = a + row;
      // Clockwise seen from the centre.
      indices.insert(indices.end(), {a, b, b + 1, a, b + 1, a + 1});
    }
  auto mesh = std::make_shared<Mesh>("CameraBackground");
  mesh->SetVertices(std::move(vertices));
  mesh->SetNormals(std::move(normals));
  mesh->SetUVs(std::move(uv));
  mesh->SetTriangles(std::move(indices));
  return mesh;
}

// The camera picture of the settings, or a plain grey backdrop when there is none.
std::shared_ptr<Texture2D> LoadPicture() {
  auto texture = std::make_shared<Texture2D>();
  const std::string& path = SimSettings::cameraPicture;
  if (!path.empty()) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!bytes.empty() && texture->LoadImage(bytes)) return texture;
    Log::Warning("[AR] camera picture " + path + " cannot be read; a plain backdrop is shown");
  }
  texture->SetPixelData(2, 2, std::vector<uint8_t>(16, 96));
  return texture;
}

}  // namespace

void ARCameraBackground::OnEnable() {
  if (!quad_) {
    GameObject* go = GameObject::Create("CameraBackground", transform());
    go->AddComponent<MeshFilter>()->SetSharedMesh(InsideSphere(64, 32));
    if (!picture_) picture_ = LoadPicture();
    auto material = std::make_shared<Material>(Shaders::kUnlit);
    material->name = "CameraBackground";
    material->SetMainTexture(picture_);
    material->SetRenderQueue(RenderQueue::kBackground);
    go->AddComponent<MeshRenderer>()->SetSharedMaterials({material});
    quad_.Reset(go);
  }
  quad_->SetActive(true);
  Fit();
}

void ARCameraBackground::OnDisable() {
  if (GameObject* q = quad_.get()) q->SetActive(false);
}

void ARCameraBackground::LateUpdate() { Fit(); }

void ARCameraBackground::Fit() {
  GameObject* q = quad_.get();
  Camera* cam = GetComponent<Camera>();
  if (!q || !cam) return;
  // Around the camera, turned as the session (the camera's parent), and as large in the world
  // however the rig is scaled.
  Transform* t = q->transform();
  const Transform* session = transform()->parent();
  const float radius = cam->farClipPlane * depthShare;
  const float scale = session ? session->lossyScale().x : 1.0f;
  t->SetLocalPosition(Vector3::zero());
  t->SetRotation(session ? session->rotation() : Quaternion::identity());
  t->SetLocalScale(Vector3::one() * (scale > 1e-6f ? radius / scale : radius));
}

}  // namespace engine::ar
