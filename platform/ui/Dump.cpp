/*
 * Turns the live canvases into indented text, adding one line for each object the walk visits. The
 * callback collects a line piece by piece before appending it, and its return value decides
 * whether the children follow. Num and Escape keep figures short and each text on a single line.
 */
#include "platform/ui/Dump.h"

#include <fmt/format.h>

#include "platform/ui/Text.h"
#include "platform/ui/Walk.h"

namespace engine::ui {

namespace {
// Rounds to two decimals, so 0.333 prints as 0.33 and 12 as plain 12.
std::string Num(float v) {
  float r = std::round(v * 100.0f) / 100.0f;
  if (r == 0) r = 0;  // no "-0"
  return fmt::format("{}", r);
}

std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') out += "\\n";
    else if (c == '"') out += "\\\"";
    else if (c == '\\') out += "\\\\";
    else out += c;
  }
  return out;
}
}  // namespace

std::string DumpTree() {
  std::string out;
  for (Canvas* canvas : Canvas::RootCanvases()) {
    WalkCanvas(
        canvas,
        [&](const WalkNode& n) {
          std::string line(static_cast<size_t>(n.depth) * 2, ' ');
          line += n.go->name;
          std::string kinds;
          for (const auto& c : n.go->components()) {
            std::string t = c->TypeName();
            if (t == "Transform" || t == "RectTransform") continue;
            kinds += (kinds.empty() ? "" : " ") + t;
          }
          if (!kinds.empty()) line += " [" + kinds + "]";
          // Leaves before rectangle, alpha and text are added, so an inactive object shows just
          // its name and kinds.
          if (!n.go->activeSelf()) {
            out += line + " inactive\n";
            return false;
          }
          if (n.rt) {
            const Rect& r = n.canvasRect;
            line += " rect=(" + Num(r.x) + ", " + Num(r.y) + ", " + Num(r.width) + ", " + Num(r.height) + ")";
          }
          line += " alpha=" + Num(n.alpha);
          if (auto* t = n.go->GetComponent<Text>(); t && t->enabled())
            line += " text=\"" + Escape(t->plainText()) + "\"";
          out += line + "\n";
          return true;
        },
        true);
  }
  return out;
}

}  // namespace engine::ui
