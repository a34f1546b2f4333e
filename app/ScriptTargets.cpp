/*
 * Finds an interface object by the end of its path and gives the pixel at its centre. The path is
 * split into names, each root canvas is walked while the chain of names down to the current node
 * is kept, and the first match ends the search. On request, a raycast then confirms that the
 * pointer would land on it.
 */
#include "app/ScriptTargets.h"

#include <vector>

#include "platform/ui/EventSystem.h"
#include "platform/ui/Walk.h"

namespace app {

namespace {

// True when the slash-separated names of `chain` end with those of `path`.
bool EndsWith(const std::vector<std::string>& chain, const std::vector<std::string>& path) {
  // An empty path matches nothing.
  if (path.empty() || path.size() > chain.size()) return false;
  for (size_t i = 0; i < path.size(); ++i)
    if (chain[chain.size() - path.size() + i] != path[i]) return false;
  return true;
}

// Empty pieces are dropped, so "/A//B" gives A and B.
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

}  // namespace

bool FindInterfaceTarget(const std::string& path, float minAlpha, engine::Vector2& centre, bool reachable) {
  const std::vector<std::string> wanted = Split(path);
  bool found = false;
  engine::GameObject* target = nullptr;
  for (engine::ui::Canvas* canvas : engine::ui::Canvas::RootCanvases()) {
    std::vector<std::string> chain;
    engine::ui::WalkCanvas(canvas, [&](const engine::ui::WalkNode& n) {
      if (found) return false;
      // Cutting the chain to the node's depth drops the branch left behind: after A/B/C, a node D
      // at depth 1 gives A/D.
      chain.resize(static_cast<size_t>(n.depth));
      chain.push_back(n.go->name);
      if (n.rt && n.alpha >= minAlpha && EndsWith(chain, wanted)) {
        const engine::Rect& r = n.canvasRect;
        // The canvas rectangle times the scale factor gives pixels: 100, 50 at a scale of 2
        // becomes 200, 100.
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
  // The hit may be a part inside the target, so its parents are searched too.
  for (engine::Transform* t = hit.gameObject ? hit.gameObject->transform() : nullptr; t; t = t->parent())
    if (t->gameObject() == target) return true;
  return false;
}

}  // namespace app
