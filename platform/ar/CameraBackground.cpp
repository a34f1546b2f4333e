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

std::shared_ptr<Mesh> UnitQuad() {
  auto mesh = std::make_shared<Mesh>("CameraBackground");
  mesh->SetVertices({{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}});
  mesh->SetNormals({Vector3::back(), Vector3::back(), Vector3::back(), Vector3::back()});
  mesh->SetUVs({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  mesh->SetTriangles({0, 1, 2, 0, 2, 3});  // clockwise seen from the camera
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
    go->AddComponent<MeshFilter>()->SetSharedMesh(UnitQuad());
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
  const float distance = cam->farClipPlane * depthShare;
  const float viewH = 2 * distance * std::tan(cam->fieldOfView * 0.5f * Mathf::Deg2Rad);
  const float viewW = viewH * cam->aspect();
  const float pictureAspect = picture_ && picture_->height() > 0
                                  ? static_cast<float>(picture_->width()) / static_cast<float>(picture_->height())
                                  : 1.0f;
  // Cover the view: the picture keeps its proportions and its overflow is cut off.
  float h = viewH, w = viewH * pictureAspect;
  if (w < viewW) {
    w = viewW;
    h = viewW / pictureAspect;
  }
  q->transform()->SetLocalPosition({0, 0, distance});
  q->transform()->SetLocalRotation(Quaternion::identity());
  q->transform()->SetLocalScale({w, h, 1});
}

}  // namespace engine::ar
