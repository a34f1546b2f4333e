#pragma once
// One counter that moves whenever anything a renderer mirrors may have changed: a transform, the
// activation or enabling of objects and components, added or destroyed components, and rendering
// data (meshes, materials, textures, renderers). A renderer that saw the same value last frame has
// nothing to look at. Main thread only.
#include <cstdint>

namespace engine {

struct SceneEpoch {
  static inline uint64_t value = 1;
  static void Bump() { ++value; }
};

}  // namespace engine
