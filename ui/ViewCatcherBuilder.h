#pragma once
// The full-screen catcher behind every panel: where the pointer meets the 3D view.
namespace engine {
class GameObject;
}

namespace ui {

// Adds the catcher as the first (lowest) child of the canvas.
void BuildViewCatcher(engine::GameObject* canvas);

}  // namespace ui
