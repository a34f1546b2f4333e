#include "app/ScriptTargets.h"

#include <cmath>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Walk.h"

namespace app {

namespace {

// True when the slash-separated names of `chain` end with those of `path`.
bool EndsWith(const std::vector<std::string>& chain, const std::vector<std::string>& path) {
  if (path.empty() || path.size() > chain.size()) return false;
  for (size_t i = 0; i < path.size(); ++i)
    if (chain[chain.size() - path.size() + i] != path[i]) return false;
  return true;
}

std::vector<std::string> Split(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    if (slash > start) parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

engine::Camera* ViewCamera() {
  if (engine::Camera* c = engine::Camera::main()) return c;
  auto all = engine::Camera::allCameras();
  return all.empty() ? nullptr : all.back();
}

}  // namespace

bool FindInterfaceTarget(const std::string& path, float minAlpha, engine::Vector2& centre, bool reachable) {
  const std::vector<std::string> wanted = Split(path);
  bool found = false;
  engine::GameObject* target = nullptr;
  for (engine::ui::Canvas* canvas : engine::ui::Canvas::RootCanvases()) {
    std::vector<std::string> chain;
    engine::ui::WalkCanvas(canvas, [&](const engine::ui::WalkNode& n) {
      if (found) return false;
      chain.resize(static_cast<size_t>(n.depth));
      chain.push_back(n.go->name);
      if (n.rt && n.alpha >= minAlpha && EndsWith(chain, wanted)) {
        const engine::Rect& r = n.canvasRect;
        centre = engine::Vector2{r.x + r.width / 2, r.y + r.height / 2} * canvas->scaleFactor();
        target = n.go;
        found = true;
        return false;
      }
      return true;
    });
    if (found) break;
  }
  if (!found || !reachable) return found;
  const engine::ui::RaycastResult hit = engine::ui::EventSystem::Raycast(centre);
  for (engine::Transform* t = hit.gameObject ? hit.gameObject->transform() : nullptr; t; t = t->parent())
    if (t->gameObject() == target) return true;
  return false;
}

bool FindWorldTarget(const std::string& name, engine::Vector2& screen) {
  engine::GameObject* go = engine::GameObject::Find(name);
  engine::Camera* camera = ViewCamera();
  if (!go || !camera) return false;
  bool any = false;
  engine::Bounds box;
  for (auto* c : go->GetComponentsInChildren<engine::Collider>()) {
    if (!c->enabled()) continue;
    if (!any) box = c->bounds();
    else box.Encapsulate(c->bounds());
    any = true;
  }
  const float w = static_cast<float>(engine::Screen::width), h = static_cast<float>(engine::Screen::height);
  auto onScreen = [&](engine::Vector3 p) { return p.z > 0 && p.x >= 0 && p.y >= 0 && p.x < w && p.y < h; };
  if (!any) {
    const engine::Vector3 p = camera->WorldToScreenPoint(go->transform()->position());
    if (!onScreen(p)) return false;
    screen = {p.x, p.y};
    return true;
  }
  // Points across the object's box, middle first: the first whose ray meets the object before
  // anything else (a car standing in front of it, say) is where a visitor would tap.
  const engine::Transform* self = go->transform();
  for (float ring : {0.0f, 0.25f, 0.5f}) {
    for (int i = 0; i < (ring == 0 ? 1 : 8); ++i) {
      const float angle = static_cast<float>(i) * 3.14159265f / 4;
      const engine::Vector3 offset{box.extents.x * ring * std::cos(angle), box.extents.y * ring * std::sin(angle), 0};
      const engine::Vector3 p = camera->WorldToScreenPoint(box.center + offset);
      if (!onScreen(p)) continue;
      engine::RaycastHit hit;
      if (!engine::Physics::Raycast(camera->ScreenPointToRay(p), hit)) continue;
      for (const engine::Transform* t = hit.transform(); t; t = t->parent()) {
        if (t == self) {
          screen = {p.x, p.y};
          return true;
        }
      }
    }
  }
  return false;
}

}  // namespace app
